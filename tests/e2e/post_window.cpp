// SPDX-License-Identifier: MIT
// A window whose events come from another thread, through the toolkit's
// posts: a user event (an element's postUserEvent), then the quit request
// (pushEventAndWake). The window has kessolo-plain's size, so the harness
// finds it as that one.
//
// Whether a post wakes the sleeping loop is read off the loop's own
// deadline, not off a clock: a timer runs every 700 ms, less than the
// loop's longest sleep, and the poster posts 100 ms after one of its runs.
// A post that wakes the loop is taken long before the next run; one that
// does not waits in the queue until that run wakes the loop. A run that
// finds a post waiting for 300 ms or more writes "late <what>"; one that
// finds a younger post (the poster was held up until just before the
// deadline) writes "undecided <what>". Each post that is taken writes
// "taken <what>". The lines go to standard output, with the toolkit's own.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "eventwait.h"
#include "screen.h"
#include "timer.h"

namespace {

constexpr Uint32 kPeriodMs = 700;
constexpr Uint32 kAfterDeadlineMs = 100;
constexpr Uint32 kLateMs = 300;
constexpr int kUserCode = 77;

void say(const char* line) {
    const std::size_t n = std::strlen(line);
    if (write(STDOUT_FILENO, line, n) != static_cast<ssize_t>(n)) std::_Exit(3);
}

// What the poster has posted and the loop has not taken yet: the name and
// the time of the post on the timers' clock.
std::mutex gLock;
std::condition_variable gDeadlinePassed;
unsigned gDeadlines = 0;
const char* gWaiting = nullptr;
Uint32 gPostedAt = 0;

Uint32 deadline(Uint32) {
    {
        std::lock_guard<std::mutex> lock(gLock);
        if (gWaiting) {
            char line[64];
            std::snprintf(line, sizeof line, "%s %s\n",
                          timerClockMs() - gPostedAt >= kLateMs ? "late" : "undecided", gWaiting);
            say(line);
        }
        ++gDeadlines;
    }
    gDeadlinePassed.notify_all();
    armTimer(TimerSlot::Countdown, kPeriodMs, deadline);
    return 0;
}

// Posts with `post` 100 ms after the next run of the deadline.
template <class Post>
void postAfterADeadline(const char* what, Post post) {
    std::unique_lock<std::mutex> lock(gLock);
    const unsigned seen = gDeadlines;
    gDeadlinePassed.wait(lock, [&] { return gDeadlines != seen; });
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(kAfterDeadlineMs));
    lock.lock();
    gWaiting = what;
    gPostedAt = timerClockMs();
    lock.unlock();
    post();
}

class PostWindow : public Screen {
public:
    void OnClick(const int code) override {
        if (code != kUserCode) return;
        taken("user");
    }
    static void taken(const char* what) {
        std::lock_guard<std::mutex> lock(gLock);
        gWaiting = nullptr;
        char line[64];
        std::snprintf(line, sizeof line, "taken %s\n", what);
        say(line);
    }
};

}  // namespace

int main() {
    setRevision(Revision::Plain);
    PostWindow win;
    if (!win.init(220, 110, 0, SDL_HWSURFACE | SDL_HWPALETTE)) return 1;
    win.setText("post");
    win.setColor(222, 222, 222);
    win.paintall();

    BasicView element;  // the element whose post the other thread makes
    std::thread poster([&] {
        postAfterADeadline("user", [&] { element.postUserEvent(kUserCode); });
        postAfterADeadline("quit", [] {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            pushEventAndWake(&quit);
        });
    });
    armTimer(TimerSlot::Countdown, kPeriodMs, deadline);
    win.Run();
    PostWindow::taken("quit");
    poster.join();
    std::exit(0);
}

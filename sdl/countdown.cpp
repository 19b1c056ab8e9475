// SPDX-License-Identifier: MIT
#include "countdown.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "alarm.h"
#include "desktop.h"
#include "timer.h"
#include "view.h"
#include "window.h"

const char* const kSteepingLabels[19] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0",
                                         "5.5", "6.0", "6.5", "7.0", "7.5", "8.0", "8.5", "9.0", "9.5"};

int ticks = -1;
int Zges = 99;
bool schuess = false;

namespace {
CountdownWindow gAlarmWindow{};
CountdownClock gClock = timerClockMs;

[[noreturn]] void endProcess(int status) { endProcessAfterAlarm(status); }
CountdownEnd gEnd = endProcess;

// The schedule: caption k is due k seconds after caption 0; the end is due
// three seconds after the alarm was shown.
bool gScheduled = false;
Uint32 gDue = 0;

// Arms the next run for `due`, at least 1 ms from now. The timers keep to
// the same clock, so the run comes at that millisecond.
void armFor(Uint32 due) {
    const auto left = static_cast<Sint32>(due - gClock());
    armTimer(TimerSlot::Countdown, left < 1 ? 1u : static_cast<Uint32>(left), Uhrtick);
}

// Shows the alarm; returns when the red was shown (by the countdown's
// clock), for the end to come three seconds after that, whatever the steps
// after the red take.
Uint32 showAlarm() {
    // Setting the mode again may hand back a new surface with undefined
    // pixels, so everything is taken from the surface it returns.
    if (SDL_Surface* s =
            remakeWindowWithoutFocus(gAlarmWindow.width, gAlarmWindow.height, 0, kWindowVideoFlags))
        BasicView::BV_screen = s;
    if (SDL_Surface* screen = BasicView::BV_screen) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 250, 0, 0));
        SDL_Flip(screen);
    }
    const Uint32 shown = gClock();
    // The caption right after the red, as the programs set it: the chime,
    // the notification and the desktop's attention come after.
    const std::string alarmText = gAlarmWindow.alarmText ? *gAlarmWindow.alarmText : kAlarmText;
    setWindowCaption(alarmText.c_str());
    const std::string readyText = gAlarmWindow.readyText ? *gAlarmWindow.readyText : kReadyText;
    startAlarmExtras({alarmText, fillReadyText(readyText, clockText(std::time(nullptr)), minutesText(Zges))});
    askForAttention();
    return shown;
}
}  // namespace

void setCountdownWindow(const CountdownWindow& w) { gAlarmWindow = w; }

void setWindowLookAtStart(Screen& window) {
    SDL_WarpMouse(111, 55);
    window.setColor(222, 222, 222);
}

void addSteepingTimes(Screen& window, Box& box, RadBottGrup& knobs, const char* title) {
    window.add(&box);
    box.add(&knobs);
    box.set(5, 5, 210, 100, 1);
    knobs.set(title, 5, 5, 6, 2, 5, 55);
    for (const char* label : kSteepingLabels) knobs.add(label);
}

void restartCountdownForTesting(CountdownClock clock, CountdownEnd end) {
    gClock = clock ? clock : timerClockMs;
    gEnd = end ? end : endProcess;
    ticks = -1;
    Zges = 99;
    schuess = false;
    gScheduled = false;
    gDue = 0;
}

Uint32 Uhrtick(Uint32) {
    int seconds = 1;  // how far the count moves on
    if (gScheduled) {
        const auto late = static_cast<Sint32>(gClock() - gDue);
        if (late < 0) {
            // Woken before its time: ask again and do nothing else.
            armFor(gDue);
            return 0;
        }
        // A stall (the process stopped, a busy machine) moves the count on
        // by every whole second that has passed, not by one.
        seconds += late / 1000;
    }
    if (schuess) {
        gEnd(0);
        return 0;  // only a test's end returns; nothing is armed again
    }
    if (!gScheduled) {
        gScheduled = true;
        gDue = gClock();
    }
    ticks += seconds;
    if (ticks >= Zges) {
        const Uint32 shown = showAlarm();
        schuess = true;
        // The red stays three seconds from the moment it was shown, however
        // late this run came.
        gDue = shown + 3000;
        armFor(gDue);
        return 0;
    }
    char caption[24];  // room for two ints of any value
    std::snprintf(caption, sizeof caption, "%d/%d", ticks, Zges);
    setWindowCaption(caption);
    gDue += 1000u * static_cast<Uint32>(seconds);
    armFor(gDue);
    return 0;
}

int labelToSeconds(const std::string& label, int current) {
    float minutes = 0;
    if (std::sscanf(label.c_str(), "%f", &minutes) != 1) return current;
    const double seconds = std::trunc(minutes * 60.0);
    // Out of the range of int (or not a number) keeps the total as it was.
    if (!(seconds >= std::numeric_limits<int>::min() && seconds <= std::numeric_limits<int>::max()))
        return current;
    return static_cast<int>(seconds);
}

// SPDX-License-Identifier: MIT
#include "alarm.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "chime.h"
#include "notify.h"
#include "view.h"

namespace {

std::atomic<bool> gEnabled{true};
std::atomic<bool> gStarted{false};
std::atomic<int> gBusy{0};  // helpers still at work

// Runs `work` on a thread the process never waits for.
template <class Work>
void runOnDetachedThread(Work work) {
    gBusy.fetch_add(1);
    try {
        std::thread([work = std::move(work)]() mutable {
            work();
            gBusy.fetch_sub(1, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        gBusy.fetch_sub(1);  // no thread: this part of the alarm is left out
    }
}

}  // namespace

std::string readyPattern(const std::string& alarmKey) {
    if (BasicView::hasLanText(kReadyText)) return BasicView::getLanText(kReadyText);
    if (BasicView::hasLanText(alarmKey)) return kNeutralReadyText;
    return kReadyText;
}

std::string fillReadyText(const std::string& pattern, const std::string& clock, const std::string& minutes) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && (next == '1' || next == '2' || next == '%')) {
            out += next == '1' ? clock : next == '2' ? minutes : std::string("%");
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string clockText(std::time_t when) {
    std::tm local{};
    char text[16] = "";
    if (localtime_r(&when, &local)) std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

std::string minutesText(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds / 60.0);
    return text;
}

void startAlarmExtras(const AlarmNotice& notice) {
    if (!gEnabled.load() || gStarted.exchange(true)) return;
    // The device closed before the end three seconds after the red, so that
    // the process ends through exit() when nothing hangs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2800);
    runOnDetachedThread([until] { playChime(until); });
    runOnDetachedThread([notice] { sendNotification(notice); });
}

bool alarmExtrasIdle() { return gBusy.load(std::memory_order_acquire) == 0; }

void endProcessAfterAlarm(int status) {
    if (!alarmExtrasIdle()) {
        std::fflush(nullptr);
        _exit(status);
    }
    std::exit(status);
}

void setAlarmExtrasEnabled(bool enabled) { gEnabled.store(enabled); }

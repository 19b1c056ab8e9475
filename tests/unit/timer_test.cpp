// SPDX-License-Identifier: MIT
// Main-thread timers: deadlines on the monotonic clock, one per slot, run
// by runDueTimers once each when due. No SDL is needed for them: they keep
// no SDL timer and post no event.
#include "timer.h"

#include <gtest/gtest.h>
#include <time.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

std::vector<std::string> gLog;

Uint32 logCountdown(Uint32 interval) {
    gLog.push_back("countdown " + std::to_string(interval));
    return 0;
}
Uint32 logCursor(Uint32 interval) {
    gLog.push_back("cursor " + std::to_string(interval));
    return 0;
}
// Re-arms itself with 1 ms, the way Curs and Uhrtick go on.
Uint32 rearmCountdown(Uint32 interval) {
    gLog.push_back("rearm " + std::to_string(interval));
    armTimer(TimerSlot::Countdown, 1, rearmCountdown);
    return 0;
}
// Arms the other slot, due at once.
Uint32 armTheOther(Uint32) {
    gLog.push_back("cursor arms countdown");
    armTimer(TimerSlot::Countdown, 1, logCountdown);
    return 0;
}
// Disarms the other slot, which was due as well.
Uint32 disarmTheOther(Uint32) {
    gLog.push_back("cursor disarms countdown");
    disarmTimer(TimerSlot::Countdown);
    return 0;
}

void sleepMs(long ms) {
    const timespec ts{0, ms * 1000000L};
    nanosleep(&ts, nullptr);
}

// Waits (in real time, as long as it takes) until a pending timer is due.
void waitUntilDue() {
    while (nsUntilNextTimer() != 0) sleepMs(1);
}

class Timers : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        gLog.clear();
    }
    void TearDown() override {
        gLog.clear();
        ToolkitTest::TearDown();
    }
};

TEST_F(Timers, NothingPendingNothingRuns) {
    EXPECT_EQ(nsUntilNextTimer(), -1);
    runDueTimers();
    EXPECT_TRUE(gLog.empty());
}

TEST_F(Timers, RunsOnceWhenDueAndNotBefore) {
    armTimer(TimerSlot::Countdown, 60000, logCountdown);
    runDueTimers();
    EXPECT_TRUE(gLog.empty()) << "a minute early";
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Countdown).pending);
    const long long left = nsUntilNextTimer();
    EXPECT_GT(left, 59000LL * 1000000LL);
    EXPECT_LE(left, 60000LL * 1000000LL);

    armTimer(TimerSlot::Countdown, 3, logCountdown);
    waitUntilDue();
    runDueTimers();
    runDueTimers();
    EXPECT_EQ(gLog, std::vector<std::string>{"countdown 3"});
    EXPECT_FALSE(timerStateForTesting(TimerSlot::Countdown).pending);
    EXPECT_EQ(nsUntilNextTimer(), -1);
}

// The deadline lies on a whole millisecond of the clock that timerClockMs
// reads: a run asked for k ms at clock value c comes when the clock turns
// c + k, not a fraction of a millisecond after it, which would make every
// caption late by that fraction.
TEST_F(Timers, DeadlineLiesOnAWholeMillisecond) {
    int onTheMillisecond = 0;
    for (int i = 0; i < 20; ++i) {
        armTimer(TimerSlot::Countdown, 2, logCountdown);
        timespec ts{};
        clock_gettime(kTimerClock, &ts);
        const long long now = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
        const long long left = nsUntilNextTimer();
        ASSERT_GT(left, 0);
        ASSERT_LE(left, 2000000LL);
        // now + left is the deadline less the few microseconds between the
        // two readings of the clock.
        const long long fraction = (now + left) % 1000000LL;
        if (fraction == 0 || fraction > 800000LL) ++onTheMillisecond;
        sleepMs(1);
    }
    EXPECT_GE(onTheMillisecond, 15) << "deadlines between whole milliseconds";
}

TEST_F(Timers, ZeroIsTakenAsOneMillisecond) {
    armTimer(TimerSlot::Cursor, 0, logCursor);
    EXPECT_EQ(timerStateForTesting(TimerSlot::Cursor).interval, 1u);
    EXPECT_LE(nsUntilNextTimer(), 1000000LL);
    waitUntilDue();
    runDueTimers();
    EXPECT_EQ(gLog, std::vector<std::string>{"cursor 1"});
}

TEST_F(Timers, ArmingReplacesAndDisarmingCancels) {
    armTimer(TimerSlot::Countdown, 1, logCountdown);
    armTimer(TimerSlot::Countdown, 60000, logCursor);  // replaces the first
    armTimer(TimerSlot::Cursor, 1, logCursor);
    disarmTimer(TimerSlot::Cursor);
    sleepMs(3);
    runDueTimers();
    EXPECT_TRUE(gLog.empty());
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Countdown).pending);
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 60000u);
    EXPECT_FALSE(timerStateForTesting(TimerSlot::Cursor).pending);
}

TEST_F(Timers, SlotsAreIndependentAndTheNearestDeadlineCounts) {
    armTimer(TimerSlot::Countdown, 60000, logCountdown);
    armTimer(TimerSlot::Cursor, 500, logCursor);
    EXPECT_LE(nsUntilNextTimer(), 500LL * 1000000LL);
    disarmTimer(TimerSlot::Cursor);
    EXPECT_GT(nsUntilNextTimer(), 59000LL * 1000000LL) << "the countdown's deadline is left";
    armTimer(TimerSlot::Cursor, 2, logCursor);
    waitUntilDue();
    runDueTimers();
    EXPECT_EQ(gLog, std::vector<std::string>{"cursor 2"});
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Countdown).pending);
}

// What a timer function arms during a run waits for the next run of the
// due timers, even when it is due at once: a timer that re-arms itself can
// never hold the loop in one call.
struct InRunCase {
    const char* name;
    TimerFunction cursorFn;  // runs first (slot order)
    bool countdownDueToo;    // the countdown was due in the same call
    std::vector<std::string> firstRun, secondRun;
};

void PrintTo(const InRunCase& c, std::ostream* os) { *os << c.name; }

class TimersArmedInARun : public Timers, public ::testing::WithParamInterface<InRunCase> {};

TEST_P(TimersArmedInARun, WaitForTheNextCall) {
    const InRunCase& c = GetParam();
    if (c.cursorFn) armTimer(TimerSlot::Cursor, 1, c.cursorFn);
    if (c.countdownDueToo) armTimer(TimerSlot::Countdown, 1, rearmCountdown);
    sleepMs(3);
    runDueTimers();
    EXPECT_EQ(gLog, c.firstRun);
    gLog.clear();
    sleepMs(3);
    runDueTimers();
    EXPECT_EQ(gLog, c.secondRun);
}

const InRunCase kInRunCases[] = {
    {"ReArmsItself", nullptr, true, {"rearm 1"}, {"rearm 1"}},
    {"ArmsTheOtherSlot", armTheOther, false, {"cursor arms countdown"}, {"countdown 1"}},
    {"ReArmsTheOtherSlotThatWasDue", armTheOther, true, {"cursor arms countdown"}, {"countdown 1"}},
    {"DisarmsTheOtherSlotThatWasDue", disarmTheOther, true, {"cursor disarms countdown"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TimersArmedInARun, ::testing::ValuesIn(kInRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

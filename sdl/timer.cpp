// SPDX-License-Identifier: MIT
#include "timer.h"

namespace {
struct Slot {
    bool pending = false;  // armed and its function not yet run
    long long due = 0;     // deadline, ns of timerClockNs()
    Uint32 interval = 0;   // delay asked for by the last arm
    TimerFunction fn = nullptr;
};

Slot gSlots[2];

Slot& slotOf(TimerSlot s) { return gSlots[static_cast<int>(s)]; }
}  // namespace

long long timerClockNs() {
    timespec ts{};
    clock_gettime(kTimerClock, &ts);
    return static_cast<long long>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

Uint32 timerClockMs() { return static_cast<Uint32>(timerClockNs() / kNsPerMs); }

void armTimer(TimerSlot s, Uint32 ms, TimerFunction fn) {
    Slot& slot = slotOf(s);
    slot.pending = true;
    slot.interval = ms == 0 ? 1 : ms;
    slot.fn = fn;
    slot.due = (timerClockNs() / kNsPerMs + slot.interval) * kNsPerMs;
}

void disarmTimer(TimerSlot s) { slotOf(s).pending = false; }

void runDueTimers() {
    // Due means due at the call's start: a function that re-arms its own
    // slot (or arms the other) sets a deadline after `now`, so nothing runs
    // twice in one call. An earlier function may also have disarmed a slot.
    const long long now = timerClockNs();
    for (Slot& slot : gSlots) {
        if (!slot.pending || slot.due > now) continue;
        slot.pending = false;
        slot.fn(slot.interval);
    }
}

long long nsUntilNextTimer() {
    long long next = -1;
    const long long now = timerClockNs();
    for (const Slot& slot : gSlots) {
        if (!slot.pending) continue;
        const long long left = slot.due > now ? slot.due - now : 0;
        if (next < 0 || left < next) next = left;
    }
    return next;
}

TimerState timerStateForTesting(TimerSlot s) { return {slotOf(s).pending, slotOf(s).interval}; }

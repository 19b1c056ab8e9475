#include "timer.h"

#include <time.h>

namespace {
struct Slot {
    bool pending = false;  // armed and its function not yet run
    long long due = 0;     // deadline, ns of timerClock()
    Uint32 interval = 0;   // delay asked for by the last arm
    TimerFunction fn = nullptr;
};

Slot gSlots[2];

Slot& slotOf(TimerSlot s) { return gSlots[static_cast<int>(s)]; }

long long nowNs() {
    timespec ts{};
    clock_gettime(timerClock(), &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

clockid_t timerClock() {
    // The boot-time clock goes on while the machine is suspended, where the
    // monotonic clock stands still: a tea steeps while a laptop sleeps.
    static const clockid_t clock = [] {
        timespec ts{};
        return clock_gettime(CLOCK_BOOTTIME, &ts) == 0 ? CLOCK_BOOTTIME : CLOCK_MONOTONIC;
    }();
    return clock;
}

Uint32 timerClockMs() { return static_cast<Uint32>(nowNs() / 1000000LL); }

void armTimer(TimerSlot s, Uint32 ms, TimerFunction fn) {
    Slot& slot = slotOf(s);
    slot.pending = true;
    slot.interval = ms == 0 ? 1 : ms;
    slot.fn = fn;
    slot.due = (nowNs() / 1000000LL + slot.interval) * 1000000LL;
}

void disarmTimer(TimerSlot s) { slotOf(s).pending = false; }

void runDueTimers() {
    // Which are due is decided first: a function that re-arms its own slot
    // (or arms the other) never runs twice in one call.
    const long long now = nowNs();
    bool due[2];
    for (int i = 0; i < 2; ++i) due[i] = gSlots[i].pending && gSlots[i].due <= now;
    for (int i = 0; i < 2; ++i) {
        Slot& slot = gSlots[i];
        // An earlier function of this call may have disarmed or re-armed it.
        if (!due[i] || !slot.pending || slot.due > now) continue;
        slot.pending = false;
        slot.fn(slot.interval);
    }
}

long long nsUntilNextTimer() {
    long long next = -1;
    const long long now = nowNs();
    for (const Slot& slot : gSlots) {
        if (!slot.pending) continue;
        const long long left = slot.due > now ? slot.due - now : 0;
        if (next < 0 || left < next) next = left;
    }
    return next;
}

TimerState timerStateForTesting(TimerSlot s) { return {slotOf(s).pending, slotOf(s).interval}; }

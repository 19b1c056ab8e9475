// SPDX-License-Identifier: MIT
// Timers whose functions run on the main thread.
//
// A timer is a deadline on the timers' clock (kTimerClock), kept in a slot of its own;
// nothing runs on another thread. The event loop sleeps until an event comes
// or the nearest deadline, and then runs what is due (runDueTimers). Each
// slot holds at most one pending timer: arming a slot replaces what was
// pending there, so the text cursor and the countdown never disturb each
// other.
#ifndef KESSOLO_TIMER_H
#define KESSOLO_TIMER_H

#include <SDL.h>
#include <time.h>

enum class TimerSlot { Cursor = 0, Countdown = 1 };

// A timer function; like an SDL timer callback it takes the interval and
// returns a value that is ignored (it re-arms itself if it wants to go on).
using TimerFunction = Uint32 (*)(Uint32 interval);

// Arms `slot` to run `fn` once, `ms` milliseconds from now (0 is taken as 1).
// The deadline lies on the whole millisecond of timerClockMs(), so a caller
// that counts in that clock gets its run at the millisecond it asked for.
// Call from the main thread only.
void armTimer(TimerSlot slot, Uint32 ms, TimerFunction fn);

// Cancels the slot's pending timer, if any.
void disarmTimer(TimerSlot slot);

// Runs every pending timer that is due, each once, on the calling thread;
// a timer armed by a function that runs here waits for the next call.
void runDueTimers();

// Nanoseconds until the nearest pending timer is due: 0 when one is due,
// -1 when none is pending.
long long nsUntilNextTimer();

// The clock the deadlines keep to. Everything that sleeps until a deadline
// (the event loop's timerfd) must count in the same clock. The boot-time
// clock goes on while the machine is suspended, where the monotonic clock
// stands still: a tea steeps while a laptop sleeps, and a deadline that
// passed meanwhile is due at once on waking.
inline constexpr clockid_t kTimerClock = CLOCK_BOOTTIME;

// Nanoseconds of kTimerClock.
long long timerClockNs();

// Nanoseconds in a millisecond and in a second, and a time in nanoseconds
// (not negative) as the system's calls take it.
inline constexpr long long kNsPerMs = 1000000LL;
inline constexpr long long kNsPerSecond = 1000000000LL;
inline timespec timespecOfNs(long long ns) {
    return {static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

// Milliseconds of kTimerClock (it wraps after 49 days, as SDL_GetTicks
// does; compare by difference).
Uint32 timerClockMs();

// What a test may look at: whether `slot` has a timer pending and the
// delay its last arm asked for.
struct TimerState {
    bool pending;
    Uint32 interval;
};
TimerState timerStateForTesting(TimerSlot slot);

#endif

// Timers whose functions run on the main thread.
//
// The SDL timer callback only posts an event of type kTimerEvent that names
// the function to run; Screen::Run calls it. Each slot holds at most one
// pending timer: arming a slot replaces what was pending there, so the text
// cursor and the countdown never disturb each other.
#ifndef KESSOLO_TIMER_H
#define KESSOLO_TIMER_H

#include <SDL.h>

enum class TimerSlot { Cursor = 0, Countdown = 1 };

// A timer function; like an SDL timer callback it takes the interval and
// returns a value that is ignored (it re-arms itself if it wants to go on).
using TimerFunction = Uint32 (*)(Uint32 interval);

// The event type our timers post: a user type above SDL_USEREVENT, which
// carries the widgets' click and cursor codes.
constexpr Uint8 kTimerEvent = SDL_USEREVENT + 1;

// Arms `slot` to run `fn` once, `ms` milliseconds from now (0 is taken as 1).
// Call from the main thread only.
void armTimer(TimerSlot slot, Uint32 ms, TimerFunction fn);

// Cancels the slot's pending timer, if any; an event it already posted is
// then ignored.
void disarmTimer(TimerSlot slot);

// True while `slot` has a timer pending (armed and not yet run).
bool timerPending(TimerSlot slot);

// The delay the last arm of `slot` asked for.
Uint32 timerInterval(TimerSlot slot);

// Runs the function that a kTimerEvent names, unless the slot has been
// re-armed or disarmed since the event was posted.
void runTimerEvent(const SDL_Event& ev);

#endif

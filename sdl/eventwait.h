// SPDX-License-Identifier: MIT
// The event loop's sleep: until SDL has an event queued or the nearest
// timer is due, with no wake-up in between.
//
// Both SDL 1.2 libraries implement SDL_WaitEvent as "pump, look, sleep
// 10 ms", which wakes a hundred times a second and takes an event up to
// 10 ms late. On X11 the loop instead pumps, looks, and then sleeps in
// ppoll() on the display connection and on a wake-up fd, to the next
// deadline; SDL_WaitEvent then finds the event at its first look. Without
// an X11 connection (the dummy driver, Wayland) it falls back to SDL's own
// way of waiting: pump, look, sleep up to 10 ms.
#ifndef KESSOLO_EVENTWAIT_H
#define KESSOLO_EVENTWAIT_H

#include <SDL.h>

// Sleeps until an event is queued (true: SDL_WaitEvent takes it at once; also
// when SDL reports an error, which SDL_WaitEvent then reports), or until a
// timer may be due or something else wants a pump (false: run the due
// timers and call again). Main thread only.
bool waitForEventOrTimer();

// SIGINT and SIGTERM end the program at every point of its life. Installed
// at the start of main, before SDL, which then leaves them to us. While the
// event loop runs (between the two calls below) a signal asks the loop to
// end, as a quit event does, and wakes it; at any other time (the start,
// SDL's own waits inside it, the end) it ends the process at once with
// status 0, the status of every ending.
void endOnQuitSignals();
void eventLoopRunning(bool running);
// True once a quit signal came while the event loop ran.
bool quitSignalled();

// Posts an event from any thread and wakes the sleeping loop for it;
// returns what SDL_PushEvent returns.
int pushEventAndWake(SDL_Event* ev);

#endif

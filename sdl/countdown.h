// SPDX-License-Identifier: MIT
// The tea countdown shared by both programs: one tick a second in the window
// caption, then the red alarm, then the end of the process.
#ifndef KESSOLO_COUNTDOWN_H
#define KESSOLO_COUNTDOWN_H

#include <SDL.h>

#include <string>

#include "radbott.h"
#include "screen.h"

extern int ticks;     // seconds elapsed; -1 before the first tick
extern int Zges;      // total steeping time in seconds
extern bool schuess;  // the alarm has been shown; the next tick ends the process

// The alarm caption as written, before any translation.
inline constexpr char kAlarmText[] = "Tee fertig";

// What differs between the programs: the window size, which the alarm sets
// again, the alarm caption and the notification's body pattern (see
// kReadyText in alarm.h), both read at the alarm (null: the text as
// written). Each program sets it before the countdown starts.
struct CountdownWindow {
    int width;
    int height;
    const std::string* alarmText;
    const std::string* readyText;
};
void setCountdownWindow(const CountdownWindow& w);

// For tests: puts ticks, Zges, schuess and the schedule back to their start
// values, makes the schedule keep to `clock` (in milliseconds), or to the
// timers' own clock when it is null, and ends the countdown through `end`
// instead of ending the process, or through endProcessAfterAlarm (alarm.h)
// when it is null. A test's `end` records the status and returns; the
// countdown then stops.
using CountdownClock = Uint32 (*)();
using CountdownEnd = void (*)(int status);
void restartCountdownForTesting(CountdownClock clock, CountdownEnd end);

// The timer function: caption "%d/%d" each second, the alarm when the time is
// up (with the chime and the notification of alarm.h), the end (status 0)
// three seconds after the alarm was shown. Arms itself on the countdown timer
// slot. After a stall the caption jumps to the seconds that have really
// passed.
Uint32 Uhrtick(Uint32 interval);

// The steeping times offered, in minutes, in the order the knobs show them.
extern const char* const kSteepingLabels[19];

// What both programs' windows share. The video flags of the mode, at start
// and at the alarm:
inline constexpr Uint32 kWindowVideoFlags = SDL_HWSURFACE | SDL_HWPALETTE;
// The window's grey, and the pointer moved into the window (under a window
// manager whose focus follows the mouse, the window then has the keyboard).
void setWindowLookAtStart(Screen& window);
// The framed box at the window's top left with the knobs of the steeping
// times under `title`, added to the window.
void addSteepingTimes(Screen& window, Box& box, RadBottGrup& knobs, const char* title);

// Seconds for a steeping-time label in minutes ("3.5" gives 210); `current`
// when the text does not start with a number.
int labelToSeconds(const std::string& label, int current);

#endif

// SPDX-License-Identifier: MIT
// What the alarm does beyond the window: a short chime through SDL's audio
// (chime.h) and one freedesktop notification on the session bus, which
// stays on the desktop after the program has ended (notify.h). This unit
// runs them and the end of the process.
//
// Both start at the alarm, each on a helper thread of its own, so that
// neither the red nor the end three seconds later waits for an audio server
// or a bus that is slow or hangs. Nothing of either is touched before the
// alarm: no audio subsystem, no bus connection. Where there is no sound or
// no bus, nothing happens and nothing is printed.
#ifndef KESSOLO_ALARM_H
#define KESSOLO_ALARM_H

#include <ctime>
#include <string>

#include "notify.h"

// The body as written, before any translation: %1 stands for the clock time
// of the alarm, %2 for the steeping time in minutes.
inline constexpr char kReadyText[] = "Fertig seit %1 Uhr, nach %2 Minuten Ziehzeit";

// The body where a language file translates the alarm text but not the
// body: the clock time and the minutes with the unit's symbol, which read
// alike in every language, rather than German beside the user's own
// language ("18:05 · 3.0 min").
inline constexpr char kNeutralReadyText[] = "%1 \xC2\xB7 %2 min";

// The body pattern a program with a language file sends, whose alarm text
// is looked up by `alarmKey`: the file's translation of kReadyText;
// kNeutralReadyText where the file translates the alarm text but not the
// body (a file made before the body existed); kReadyText as written where
// neither is translated.
std::string readyPattern(const std::string& alarmKey);

// `pattern` with %1 replaced by `clock`, %2 by `minutes` and %% by one %;
// any other character, % included, stays as it is. A translation is the
// user's text: it is never handed to printf.
std::string fillReadyText(const std::string& pattern, const std::string& clock, const std::string& minutes);

// The clock time of `when` in local time, "18:05".
std::string clockText(std::time_t when);

// A steeping time in seconds as the knobs write it in minutes: 30 gives
// "0.5", 180 gives "3.0".
std::string minutesText(int seconds);

// Starts the chime and sends the notification, on helper threads; returns at
// once. Once per process: later calls do nothing.
void startAlarmExtras(const AlarmNotice& notice);

// True when no helper thread is inside SDL's audio or libdbus any more (or
// none was started), so the process may end through exit() and its handlers.
bool alarmExtrasIdle();

// Ends the process with `status`: through exit() when alarmExtrasIdle(),
// otherwise (an audio server or a bus that hangs, or a quit during the red)
// through _exit after flushing the standard streams, so that SDL_Quit at
// exit never meets a helper inside SDL's audio.
[[noreturn]] void endProcessAfterAlarm(int status);

// For tests that run the countdown in-process: with false, the alarm plays
// and sends nothing. On by default.
void setAlarmExtrasEnabled(bool enabled);

#endif

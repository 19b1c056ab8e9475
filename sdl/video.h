// SPDX-License-Identifier: MIT
// SDL's video: how it is started (the settings the program gives SDL, which
// drivers count), and how the display surface is presented.
#ifndef KESSOLO_VIDEO_H
#define KESSOLO_VIDEO_H

#include <SDL.h>

#include <string>

// True for the classic SDL 1.2 library (1.2.15 and before); false for
// sdl12-compat, which counts on from 1.2.50.
bool isClassicSdl();

enum class VideoStart { Started, Failed, NoDisplay };

// Why SDL could not show a window on the screen it opened, when the screen
// is the cause (too few colours for the library), in words for the set-up
// line; empty otherwise.
std::string screenDepthTrouble();

// Registered with atexit in place of SDL_Quit: SDL's teardown, except where
// it would crash (SDL2 under sdl12-compat with no display left, every output
// switched off or the screen shrunk away; the process ends anyway, and the
// server closes the window with the connection).
void quitVideoAtExit();

// Starts SDL's video. First gives SDL the program's settings (each only
// when the user has not set it): a plain framebuffer instead of an OpenGL
// renderer, presses kept to the window, the desktop's scale. A driver the
// user named is used as named; otherwise only drivers that show the window
// count, and NoDisplay says that none of them could start. SDL's timer
// subsystem is left stopped: the toolkit's timers are the event loop's own.
VideoStart startVideo();

// Gives the window the program's teacup icon (built into the binary). Call
// after SDL_Init and before the first SDL_SetVideoMode: both libraries hand
// the icon to the window when they make it. Works without X11 too.
void setWindowIcon();

// On a screen of 256 colours, gives the display surface a palette that
// holds the colours the windows are drawn in, so that the grey face stays
// grey; does nothing on other screens.
void setPaletteForTheWindow(SDL_Surface* screen);

// Shows the display surface again as it stands, after the window's contents
// were lost (uncovered, restored from an icon); nothing is repainted.
void presentAgain(SDL_Surface* screen);

// SDL_UpdateRect of the part of the rectangle that lies inside the surface;
// nothing when no part does.
void updateRectClipped(SDL_Surface* s, int x, int y, int w, int h);

// When the last partial update was made (timerClockNs()), or 0 when none is
// waiting to be shown. sdl12-compat shows a partial update only on a later
// pump, so the event loop pumps soon after one.
long long partialUpdatePendingSince();
// Forgets the last partial update: the event loop has pumped long enough
// after it for it to be shown.
void clearPendingPartialUpdate();

#endif

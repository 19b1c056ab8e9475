// SPDX-License-Identifier: MIT
// The program's window on the platform: the order of the calls that open it
// at start and make it again at the alarm, each written once (the rules of
// desktop.h and video.h say why each step comes where it does).
#ifndef KESSOLO_WINDOW_H
#define KESSOLO_WINDOW_H

#include <SDL.h>

// Opens the window of `w` x `h` pixels: SDL's teardown registered for the
// exit, enough file descriptors, a lost display made the end of the
// program, the video started, the icon given, the mode set, the desktop
// attached and the window placed by the window manager. Returns the display
// surface, or null after one line on standard output saying what failed.
SDL_Surface* openWindow(int w, int h, int bpp, Uint32 flags);

// At the alarm: sets the video mode again without the window taking the
// keyboard focus (the focus is refused before and returned after, should a
// window manager move it), and attaches the desktop to the window the mode
// left. Returns the new display surface, or null when the mode could not be
// set. The caller then paints; askForAttention() (desktop.h) comes last.
SDL_Surface* remakeWindowWithoutFocus(int w, int h, int bpp, Uint32 flags);

#endif

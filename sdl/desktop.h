// SPDX-License-Identifier: MIT
// What the program needs of the X11 desktop that the SDL 1.2 interface does
// not offer. All of Xlib stays inside the desktop units, desktop_*.cpp (its
// `Screen` would clash with ours). Without X11 (the dummy driver, Wayland) there is no desktop
// window, and every function here falls back to doing nothing.
#ifndef KESSOLO_DESKTOP_H
#define KESSOLO_DESKTOP_H

#include <string>

// From now on, a lost connection to the X11 display ends the program at
// once with one line on standard error, whichever connection it is. Call
// before SDL_Init: SDL2 under sdl12-compat opens its own connection there,
// and Xlib keeps one such handler for the whole process.
void endOnLostDisplay();

// Why no connection to the X11 display that DISPLAY names can be opened
// ("no X server at :1", "the X server at :1 refused the connection", ...);
// empty when one can, or when DISPLAY is not set.
std::string whyNoX11Display();

// Looks the X11 window up again from SDL; call after every SDL_SetVideoMode.
// It also stops the window's property-change events: neither the program
// nor what it uses of SDL needs them, and each caption would otherwise come
// back as two or three of them, every one a wake-up of the event loop.
void attachDesktop();

// Sets the window caption to `text`, UTF-8 (text that is not valid UTF-8 is
// taken as Latin-1), and the icon title, the name of the minimised window,
// to the empty string, as the programs define it (window managers then show
// the caption for it: openbox's window list, icewm's task bar and fluxbox's
// icon bar all do). On X11 the properties are written directly and flushed,
// without waiting for the server: _NET_WM_NAME in UTF-8, WM_NAME in Latin-1
// (STRING) where every character has one, else as COMPOUND_TEXT;
// _NET_WM_ICON_NAME and WM_ICON_NAME empty. Without X11 it goes through
// SDL_WM_SetCaption, so that SDL_WM_GetCaption reads it back; on X11 SDL
// keeps no copy.
void setWindowCaption(const char* text);

// The file descriptor of the X11 display connection, or -1 without one.
// The event loop sleeps on it.
int desktopConnectionFd();

// True when Xlib holds events in its own queue (after flushing what we sent
// and reading what has arrived): a poll on the connection's fd cannot see
// those, so they must be pumped before the loop sleeps.
bool desktopEventsQueued();

// Lets the window manager choose where the window goes, unless the user
// asked for a place (SDL_VIDEO_WINDOW_POS, SDL_VIDEO_CENTERED). SDL2 under
// sdl12-compat marks the window's centred position as chosen by the user, so
// every instance would open on the same spot; the window is then withdrawn
// and mapped again without that mark. Call once, right after the first
// attachDesktop() and before the first picture is drawn.
void letWindowManagerPlace();

// At the alarm, before the video mode is set again: the window will not
// take the keyboard focus from now on (SDL2 asks the window manager to
// activate it inside SDL_SetVideoMode). The program ends soon after.
void refuseFocus();

// Gives the keyboard focus back to the window that had it before
// refuseFocus(), should a window manager have moved it within `ms`
// milliseconds (one that acts on SDL2's activation focuses a window of its
// own when ours refuses the focus). Called at once after the video mode is
// set and by askForAttention().
void returnFocus(int ms);

// At the alarm: brings the window back if it is minimised and raises it
// (it asks for no keyboard focus), sets the urgency hint and asks the
// window manager for attention, and rings the display's bell once.
void askForAttention();

#endif

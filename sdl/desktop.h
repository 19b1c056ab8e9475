// What the program needs of the X11 desktop that the SDL 1.2 interface does
// not offer. All of Xlib stays inside desktop.cpp (its `Screen` would clash
// with ours). Without X11 (the dummy driver, Wayland) there is no desktop
// window, and every function here falls back to doing nothing.
#ifndef KESSOLO_DESKTOP_H
#define KESSOLO_DESKTOP_H

// Looks the X11 window up again from SDL; call after every SDL_SetVideoMode.
void attachDesktop();

// True when the last attachDesktop() found an X11 display and window.
bool hasDesktop();

// The file descriptor of the X11 display connection, or -1 without one.
// The event loop sleeps on it.
int desktopConnectionFd();

// True when Xlib holds events in its own queue (after flushing what we sent
// and reading what has arrived): a poll on the connection's fd cannot see
// those, so they must be pumped before the loop sleeps.
bool desktopEventsQueued();

#endif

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

#endif

#include "desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {
// SDL's own connection and the top-level window the window manager sees;
// neither is ever closed or destroyed here.
Display* gDisplay = nullptr;
Window gWindow = 0;
}  // namespace

void attachDesktop() {
    gDisplay = nullptr;
    gWindow = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
    gDisplay = info.info.x11.display;
    // Classic SDL draws into a child of the managed window; sdl12-compat
    // hands the same window for both.
    gWindow = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
}

bool hasDesktop() { return gDisplay != nullptr && gWindow != 0; }

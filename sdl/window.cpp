// SPDX-License-Identifier: MIT
#include "window.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop.h"
#include "streams.h"
#include "video.h"

namespace {
// One of the two set-up errors, with SDL's reason, on standard output. When
// the X11 display could not be opened, Xlib's side of it is added: SDL
// reports the driver as missing, or settles on one that shows nothing.
void reportSetupError(const char* what) {
    std::string line = std::string(what) + SDL_GetError();
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") == 0) {
        const std::string why = whyNoX11Display();
        if (!why.empty()) line += " (" + why + ")";
    }
    trace(line.c_str());
}
}  // namespace

SDL_Surface* openWindow(int w, int h, int bpp, Uint32 flags) {
    static const bool quitRegistered = std::atexit(quitVideoAtExit) == 0;
    (void)quitRegistered;
    // With fewer descriptors the window would open but, with sdl12-compat,
    // never show its caption: Xlib could not open its locale tables.
    const long descriptors = allowDescriptors();
    if (descriptors < kMinDescriptors) {
        const std::string line = "Kann SDL nicht initialisieren: too few file descriptors (ulimit -n " +
                                 std::to_string(descriptors) + ", at least " +
                                 std::to_string(kMinDescriptors) + " needed)";
        trace(line.c_str());
        return nullptr;
    }
    // A display lost while SDL opens it, too, ends the program at once.
    endOnLostDisplay();
    switch (startVideo()) {
        case VideoStart::Started: break;
        case VideoStart::Failed: reportSetupError("Kann SDL nicht initialisieren: "); return nullptr;
        case VideoStart::NoDisplay:
            SDL_SetError("no display found");
            reportSetupError("Kann Videomodus nicht setzen:");
            return nullptr;
    }
    setWindowIcon();
    SDL_Surface* screen = SDL_SetVideoMode(w, h, bpp, flags);
    if (!screen) {
        reportSetupError("Kann Videomodus nicht setzen:");
        return nullptr;
    }
    attachDesktop();
    letWindowManagerPlace();
    return screen;
}

SDL_Surface* remakeWindowWithoutFocus(int w, int h, int bpp, Uint32 flags) {
    refuseFocus();
    SDL_Surface* screen = SDL_SetVideoMode(w, h, bpp, flags);
    returnFocus(20);
    attachDesktop();
    return screen;
}

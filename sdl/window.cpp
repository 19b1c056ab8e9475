// SPDX-License-Identifier: MIT
#include "window.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop.h"
#include "mapwatch.h"
#include "streams.h"
#include "video.h"

namespace {
// One of the two set-up errors, with SDL's reason, on standard output. When
// no thread could be started, that is added; otherwise, when the X11
// display could not be opened, Xlib's side of it: SDL reports the driver as
// missing, or settles on one that shows nothing.
void reportSetupError(const char* what) {
    std::string line = std::string(what) + SDL_GetError();
    if (const std::string shortage = threadShortage(); !shortage.empty()) {
        trace((line + " (" + shortage + ")").c_str());
        return;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") == 0) {
        const std::string why = whyNoX11Display();
        if (!why.empty()) line += " (" + why + ")";
    }
    trace(line.c_str());
}
// SDL_SetVideoMode with the wait for the window's map bounded (a window
// manager that lost the request is asked again), and on a screen of 256
// colours the palette the windows are drawn in.
SDL_Surface* setModeBounded(int w, int h, int bpp, Uint32 flags) {
    SDL_Surface* screen = nullptr;
    {
        const MapWatch bounded;
        screen = SDL_SetVideoMode(w, h, bpp, flags);
    }
    setPaletteForTheWindow(screen);
    return screen;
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
            // Without a thread to spare every driver fails to start, which
            // is no missing display.
            if (const std::string shortage = threadShortage(); !shortage.empty()) {
                trace(("Kann SDL nicht initialisieren: " + shortage).c_str());
                return nullptr;
            }
            SDL_SetError("no display found");
            reportSetupError("Kann Videomodus nicht setzen:");
            return nullptr;
    }
    setWindowIcon();
    SDL_Surface* screen = setModeBounded(w, h, bpp, flags);
    if (!screen) {
        if (const std::string trouble = screenDepthTrouble(); !trouble.empty()) {
            trace(("Kann Videomodus nicht setzen:" + std::string(SDL_GetError()) + " (" + trouble + ")")
                      .c_str());
            return nullptr;
        }
        reportSetupError("Kann Videomodus nicht setzen:");
        return nullptr;
    }
    attachDesktop();
    letWindowManagerPlace();
    return screen;
}

SDL_Surface* remakeWindowWithoutFocus(int w, int h, int bpp, Uint32 flags) {
    refuseFocus();
    SDL_Surface* screen = setModeBounded(w, h, bpp, flags);
    returnFocus(20);
    attachDesktop();
    return screen;
}

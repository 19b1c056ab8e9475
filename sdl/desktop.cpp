#include "desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <cstring>

#include "view.h"

namespace {
// SDL's own connection and the top-level window the window manager sees;
// neither is ever closed or destroyed here.
Display* gDisplay = nullptr;
Window gWindow = 0;

// Xlib calls this when the connection to the display is gone (the server
// ended, the network went down). Returning would make Xlib call exit(), and
// the exit handlers would then run SDL's teardown against the dead
// connection, which with SDL2 under SDL 1.2 can spin for ever. The program
// says so in one line and ends at once instead.
int onDisplayLost(Display*) {
    static const char kMessage[] = "Verbindung zum Display verloren";
    writeLineIfRoom(STDERR_FILENO, kMessage, std::strlen(kMessage));
    _exit(1);
}

// Xlib keeps one I/O-error handler for the whole process; setting it after
// SDL's own (classic SDL sets one when it opens the display) puts it last.
void endOnLostDisplay() { XSetIOErrorHandler(onDisplayLost); }
}  // namespace

void attachDesktop() {
    gDisplay = nullptr;
    gWindow = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
    gDisplay = info.info.x11.display;
    endOnLostDisplay();
    // Classic SDL draws into a child of the managed window; sdl12-compat
    // hands the same window for both.
    gWindow = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
}

bool hasDesktop() { return gDisplay != nullptr && gWindow != 0; }

int desktopConnectionFd() { return gDisplay ? ConnectionNumber(gDisplay) : -1; }

bool desktopEventsQueued() { return gDisplay && XEventsQueued(gDisplay, QueuedAfterFlush) > 0; }

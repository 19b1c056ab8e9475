// SPDX-License-Identifier: MIT
#include "desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "icon.h"
#include "streams.h"
#include "video.h"

namespace {
// SDL's own connection and the top-level window the window manager sees;
// neither is ever closed or destroyed here.
Display* gDisplay = nullptr;
Window gTopLevel = 0;

// True when the last attachDesktop() found an X11 display and window.
bool hasDesktop() { return gDisplay != nullptr && gTopLevel != 0; }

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

// The ICCCM state the window manager keeps in WM_STATE: WithdrawnState (0)
// when there is none, NormalState (1) or IconicState (3).
long wmState() {
    const Atom wmStateAtom = XInternAtom(gDisplay, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = WithdrawnState;
    if (XGetWindowProperty(gDisplay, gTopLevel, wmStateAtom, 0, 2, False, wmStateAtom, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count >= 1)
        state = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return state;
}

bool isViewable() {
    XWindowAttributes attrs;
    return XGetWindowAttributes(gDisplay, gTopLevel, &attrs) && attrs.map_state == IsViewable;
}

// Asks the server every 2 ms, for at most `ms` milliseconds, until `done`
// holds; returns whether it did.
template <class Condition>
bool waitFor(Condition done, int ms) {
    const timespec pause{0, 2000000};
    for (int waited = 0; !done(); waited += 2) {
        if (waited >= ms) return false;
        nanosleep(&pause, nullptr);
    }
    return true;
}
}  // namespace

void attachDesktop() {
    gDisplay = nullptr;
    gTopLevel = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
    gDisplay = info.info.x11.display;
    endOnLostDisplay();
    // Classic SDL draws into a child of the managed window; sdl12-compat
    // hands the same window for both.
    gTopLevel = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
}

int desktopConnectionFd() { return gDisplay ? ConnectionNumber(gDisplay) : -1; }

bool desktopEventsQueued() { return gDisplay && XEventsQueued(gDisplay, QueuedAfterFlush) > 0; }

void setWindowIcon() {
    // Made once and kept: sdl12-compat may refer to the surface until it
    // makes the window.
    static SDL_Surface* icon = nullptr;
    static Uint8 mask[kIconBytes];
    if (!icon) {
        // The table is red, green, blue, alpha in memory order, whatever the
        // byte order of the machine.
        const bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
        icon = SDL_CreateRGBSurfaceFrom(const_cast<unsigned char*>(kIconRGBA), kIconSize, kIconSize, 32,
                                        kIconSize * 4, big ? 0xFF000000 : 0x000000FF,
                                        big ? 0x00FF0000 : 0x0000FF00, big ? 0x0000FF00 : 0x00FF0000,
                                        big ? 0x000000FF : 0xFF000000);
        if (!icon) return;
        // One bit per pixel, most significant first, rows padded to bytes:
        // the pixels that are at least half opaque.
        const int rowBytes = (kIconSize + 7) / 8;
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x)
                if (kIconRGBA[(y * kIconSize + x) * 4 + 3] >= 128)
                    mask[y * rowBytes + x / 8] |= static_cast<Uint8>(0x80 >> (x % 8));
    }
    // sdl12-compat hands the
    // pixels with their alpha to SDL2, which writes them to _NET_WM_ICON;
    // a mask would replace that alpha by all or nothing. Classic SDL makes
    // an X11 icon pixmap, which has no alpha: it takes the mask, and the
    // colours are copied rather than blended over black.
    if (!isClassicSdl()) {
        SDL_WM_SetIcon(icon, nullptr);
    } else {
        SDL_SetAlpha(icon, 0, SDL_ALPHA_OPAQUE);
        SDL_WM_SetIcon(icon, mask);
    }
}

void letWindowManagerPlace() {
    if (!hasDesktop()) return;
    if (std::getenv("SDL_VIDEO_WINDOW_POS") || std::getenv("SDL_VIDEO_CENTERED")) return;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(gDisplay, gTopLevel, &attrs)) return;
    const int screen = XScreenNumberOfScreen(attrs.screen);
    // Without a window manager (which owns the screen's WM_S selection)
    // there is nobody to place the window, and mapping it again would only
    // take away the keyboard focus SDL2 gives it in that case.
    const std::string manager = "WM_S" + std::to_string(screen);
    if (XGetSelectionOwner(gDisplay, XInternAtom(gDisplay, manager.c_str(), False)) == None) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    // Classic SDL leaves the position to the window manager already.
    if (!XGetWMNormalHints(gDisplay, gTopLevel, hints, &supplied) ||
        !(hints->flags & (USPosition | PPosition))) {
        XFree(hints);
        return;
    }
    // A window manager places a window when it is mapped from the withdrawn
    // state. The window is still empty (nothing is drawn before this call),
    // so the user sees at most a blank frame for a moment.
    XWithdrawWindow(gDisplay, gTopLevel, screen);
    waitFor([] { return wmState() == WithdrawnState; }, 1000);
    hints->flags &= ~(USPosition | PPosition);
    XSetWMNormalHints(gDisplay, gTopLevel, hints);
    XFree(hints);
    XMapWindow(gDisplay, gTopLevel);
    // The first picture is drawn right after this; drawn into a window not
    // yet shown again, it would be lost.
    waitFor(isViewable, 1000);
}

void askForAttention() {
    if (!hasDesktop()) return;
    // Mapping a minimised window asks the window manager to show it again
    // (ICCCM); a raise request puts it above the others.
    if (wmState() == IconicState) XMapWindow(gDisplay, gTopLevel);
    XRaiseWindow(gDisplay, gTopLevel);

    // The urgency hint, keeping the hints the library set.
    XWMHints* hints = XGetWMHints(gDisplay, gTopLevel);
    XWMHints none{};
    XWMHints* h = hints ? hints : &none;
    h->flags |= XUrgencyHint;
    XSetWMHints(gDisplay, gTopLevel, h);
    if (hints) XFree(hints);

    // The EWMH request: add _NET_WM_STATE_DEMANDS_ATTENTION, sent to the
    // window's root on behalf of an application (source indication 1).
    XWindowAttributes attrs;
    const Window root =
        XGetWindowAttributes(gDisplay, gTopLevel, &attrs) ? attrs.root : DefaultRootWindow(gDisplay);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = gTopLevel;
    ev.xclient.message_type = XInternAtom(gDisplay, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(gDisplay, "_NET_WM_STATE_DEMANDS_ATTENTION", False));
    ev.xclient.data.l[2] = 0;
    ev.xclient.data.l[3] = 1;
    XSendEvent(gDisplay, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);

    XBell(gDisplay, 0);
    XFlush(gDisplay);
}

// SPDX-License-Identifier: MIT
// The connection: finding SDL's display and window, what ends the program
// when the display is lost, the errors let pass, and the helpers the other
// desktop units share.
#include "desktop_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <cstring>

#include "desktop.h"
#include "streams.h"

namespace x11 {
State gState;
}  // namespace x11

using namespace x11;

namespace {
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

// The error handler that was in place before ours (Xlib's own, which
// prints the error and ends the process, or the library's). Xlib keeps one
// error handler for the whole process, so this outlives any display.
XErrorHandler gEarlierErrorHandler = nullptr;

// A request about a window that no longer exists fails with BadWindow. That
// is no fault of the program's: when a window manager ends or another takes
// over, its frames go away, and SDL2 may still ask where our window lies in
// the frame it has just been taken out of. Such an error is let pass; every
// other one goes to the handler that was there before.
int onXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return gEarlierErrorHandler ? gEarlierErrorHandler(display, error) : 0;
}

// Puts onXError in place, in front of whatever handler is there (once: the
// handler it passes the other errors to is never itself).
void letBadWindowErrorsPass() {
    const XErrorHandler earlier = XSetErrorHandler(onXError);
    if (earlier != onXError) gEarlierErrorHandler = earlier;
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Both libraries select PropertyChangeMask on their windows. Every caption
// then comes back as PropertyNotify events, our own writes and, a moment
// later, the window manager's (_NET_WM_VISIBLE_NAME and the like), each
// waking the event loop. What SDL reads from them it also learns otherwise:
// SDL2 takes minimising and restoring from the UnmapNotify and MapNotify a
// window manager causes, which StructureNotifyMask still brings; classic
// SDL does nothing with them. Returns the window's attributes, or false
// when the server knows no such window.
bool ignorePropertyChanges(Window w, XWindowAttributes& attrs) {
    if (!w || !XGetWindowAttributes(gState.display, w, &attrs)) return false;
    if (attrs.your_event_mask & PropertyChangeMask)
        XSelectInput(gState.display, w, attrs.your_event_mask & ~PropertyChangeMask);
    return true;
}
}  // namespace

namespace x11 {
const Atoms& atoms() {
    if (!gState.atomsInterned) {
        char* names[] = {
            const_cast<char*>("WM_STATE"),
            const_cast<char*>("WM_CHANGE_STATE"),
            const_cast<char*>("WM_TAKE_FOCUS"),
            const_cast<char*>("UTF8_STRING"),
            const_cast<char*>("COMPOUND_TEXT"),
            const_cast<char*>("_NET_WM_NAME"),
            const_cast<char*>("_NET_WM_ICON_NAME"),
            const_cast<char*>("_NET_SUPPORTED"),
            const_cast<char*>("_NET_SUPPORTING_WM_CHECK"),
            const_cast<char*>("_NET_CLIENT_LIST_STACKING"),
            const_cast<char*>("_NET_ACTIVE_WINDOW"),
            const_cast<char*>("_NET_RESTACK_WINDOW"),
            const_cast<char*>("_NET_WM_STATE"),
            const_cast<char*>("_NET_WM_STATE_HIDDEN"),
            const_cast<char*>("_NET_WM_STATE_SHADED"),
            const_cast<char*>("_NET_WM_STATE_DEMANDS_ATTENTION"),
            const_cast<char*>("_NET_WM_USER_TIME"),
        };
        constexpr int kCount = sizeof names / sizeof names[0];
        static_assert(kCount * sizeof(Atom) == sizeof(Atoms), "one name for every atom of the table");
        Atom got[kCount] = {};
        XInternAtoms(gState.display, names, kCount, False, got);
        Atoms& a = gState.atoms;
        a = {got[0], got[1],  got[2],  got[3],  got[4],  got[5],  got[6],  got[7], got[8],
             got[9], got[10], got[11], got[12], got[13], got[14], got[15], got[16]};
        gState.atomsInterned = true;
    }
    return gState.atoms;
}

std::vector<long> readProperty32(Window w, Atom property, Atom type, long most) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(gState.display, w, property, 0, most, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const long* values = reinterpret_cast<long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool listHoldsAtom(Window w, Atom list, Atom wanted, long most) {
    for (const long atom : readProperty32(w, list, XA_ATOM, most))
        if (static_cast<Atom>(atom) == wanted) return true;
    return false;
}

long wmState() {
    const std::vector<long> state = readProperty32(gState.topLevel, atoms().wmState, atoms().wmState, 2);
    return state.empty() ? WithdrawnState : state[0];
}

bool isViewable() {
    XWindowAttributes attrs;
    return XGetWindowAttributes(gState.display, gState.topLevel, &attrs) && attrs.map_state == IsViewable;
}

Ancestry ancestry(Window w) {
    Ancestry up;
    for (int depth = 0; w != None && depth < 8; ++depth) {
        up.windows.push_back(w);
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(gState.display, w, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == None) {
            up.reachesRoot = true;
            break;
        }
        w = parent;
    }
    return up;
}

void tellWindowManager(Atom type, long l0, long l1, long l2, long l3) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = gState.topLevel;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    XSendEvent(gState.display, gState.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void withErrorsIgnoredImpl(void (*run)(void*), void* context) {
    XSync(gState.display, False);
    const XErrorHandler previous = XSetErrorHandler(ignoreXError);
    run(context);
    XSync(gState.display, False);
    XSetErrorHandler(previous);
}

// The time stamp of the PropertyNotify that an empty append to a property
// of our window causes. The window's property events, otherwise off
// (ignorePropertyChanges), are on for that one change, and only its event
// is taken out of the queue.
Time serverTime() {
    const Atom marker = atoms().netWmUserTime;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(gState.display, gState.topLevel, &attrs)) return CurrentTime;
    const long mask = attrs.your_event_mask;
    if (!(mask & PropertyChangeMask))
        XSelectInput(gState.display, gState.topLevel, mask | PropertyChangeMask);
    XChangeProperty(gState.display, gState.topLevel, marker, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    if (!(mask & PropertyChangeMask)) XSelectInput(gState.display, gState.topLevel, mask);
    XSync(gState.display, False);
    const auto isMarker = [](Display*, XEvent* ev, XPointer atom) -> Bool {
        return ev->type == PropertyNotify && ev->xproperty.window == gState.topLevel &&
               ev->xproperty.atom == *reinterpret_cast<const Atom*>(atom);
    };
    XEvent ev;
    Time found = CurrentTime;
    waitFor(
        [&] {
            if (XCheckIfEvent(gState.display, &ev, isMarker,
                              reinterpret_cast<XPointer>(const_cast<Atom*>(&marker))))
                found = ev.xproperty.time;
            return found != CurrentTime;
        },
        50);
    return found;
}
}  // namespace x11

// Xlib keeps one I/O-error handler for the whole process; setting it after
// SDL's own (classic SDL sets one when it opens the display, and calls the
// one it found there) puts it last.
void endOnLostDisplay() { XSetIOErrorHandler(onDisplayLost); }

void attachDesktop() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display = nullptr;
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) display = info.info.x11.display;
    if (display != gState.display) gState = State{};
    gState.display = display;
    gState.topLevel = 0;
    if (!display) return;
    endOnLostDisplay();
    letBadWindowErrorsPass();
    // Classic SDL draws into a child of the managed window; sdl12-compat
    // hands the same window for both.
    gState.topLevel = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    XWindowAttributes attrs;
    if (ignorePropertyChanges(gState.topLevel, attrs)) {
        gState.root = attrs.root;
        gState.screen = XScreenNumberOfScreen(attrs.screen);
    } else {
        gState.root = DefaultRootWindow(display);
        gState.screen = -1;
    }
    if (info.info.x11.window != gState.topLevel) ignorePropertyChanges(info.info.x11.window, attrs);
}

int desktopConnectionFd() { return gState.display ? ConnectionNumber(gState.display) : -1; }

bool desktopEventsQueued() { return gState.display && XEventsQueued(gState.display, QueuedAfterFlush) > 0; }

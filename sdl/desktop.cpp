// SPDX-License-Identifier: MIT
#include "desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "icon.h"
#include "outtext.h"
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

// The error handler that was in place before ours (Xlib's own, which
// prints the error and ends the process, or the library's).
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

void passGoneWindows() {
    const XErrorHandler earlier = XSetErrorHandler(onXError);
    if (earlier != onXError) gEarlierErrorHandler = earlier;
}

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

// A client message about our window to the window manager, sent to the
// root window as EWMH and ICCCM ask.
void tellWindowManager(const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0) {
    XWindowAttributes attrs;
    const Window root =
        XGetWindowAttributes(gDisplay, gTopLevel, &attrs) ? attrs.root : DefaultRootWindow(gDisplay);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = gTopLevel;
    ev.xclient.message_type = XInternAtom(gDisplay, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    XSendEvent(gDisplay, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// True when the atom list in property `list` of window `w` holds the atom
// named (at most `most` of the list read).
bool listHoldsAtom(Window w, const char* list, const char* name, long most) {
    const Atom wanted = XInternAtom(gDisplay, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(gDisplay, w, XInternAtom(gDisplay, list, False), 0, most, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* atoms = reinterpret_cast<long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = static_cast<Atom>(atoms[i]) == wanted;
    }
    if (data) XFree(data);
    return found;
}

// True when the window manager announces support for the EWMH atom.
bool managerSupports(const char* name) {
    XWindowAttributes attrs;
    const Window root =
        XGetWindowAttributes(gDisplay, gTopLevel, &attrs) ? attrs.root : DefaultRootWindow(gDisplay);
    return listHoldsAtom(root, "_NET_SUPPORTED", name, 4096);
}

// The managed windows, bottom to top (the root's _NET_CLIENT_LIST_STACKING).
std::vector<Window> stackingOrder() {
    XWindowAttributes attrs;
    const Window root =
        XGetWindowAttributes(gDisplay, gTopLevel, &attrs) ? attrs.root : DefaultRootWindow(gDisplay);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> order;
    if (XGetWindowProperty(gDisplay, root, XInternAtom(gDisplay, "_NET_CLIENT_LIST_STACKING", False), 0, 4096,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* windows = reinterpret_cast<long*>(data);
        for (unsigned long i = 0; i < count; ++i) order.push_back(static_cast<Window>(windows[i]));
    }
    if (data) XFree(data);
    return order;
}

// The topmost managed window other than ours, or None.
Window topmostOtherClient() {
    const std::vector<Window> order = stackingOrder();
    for (auto w = order.rbegin(); w != order.rend(); ++w)
        if (*w != gTopLevel) return *w;
    return None;
}

// The parent of `w`, and whether that parent is the root; false when the
// server knows no such window.
bool parentOf(Window w, Window& parent, bool& atRoot) {
    Window root = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(gDisplay, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    atRoot = parent == root;
    return true;
}

// The child of the root that holds `w` (its frame under a window
// manager), or None.
Window frameOf(Window w) {
    for (int depth = 0; w != None && depth < 8; ++depth) {
        Window parent = None;
        bool atRoot = false;
        if (!parentOf(w, parent, atRoot)) return None;
        if (atRoot) return w;
        w = parent;
    }
    return None;
}

// True when our window's frame is stacked above the frame of `other` (the
// server's own order: not every window manager keeps its stacking list up
// to date).
bool stackedAbove(Window other) {
    const Window ours = frameOf(gTopLevel), theirs = frameOf(other);
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (ours == None || theirs == None ||
        !XQueryTree(gDisplay, DefaultRootWindow(gDisplay), &root, &parent, &children, &count))
        return false;
    int ourIndex = -1, theirIndex = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == ours) ourIndex = static_cast<int>(i);
        if (children[i] == theirs) theirIndex = static_cast<int>(i);
    }
    if (children) XFree(children);
    return ourIndex > theirIndex && theirIndex >= 0;
}

// The window that had the keyboard focus before the alarm, when it was
// not ours (None otherwise).
Window gFocusBefore = None;

Window currentFocus() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(gDisplay, &focus, &revert);
    return focus;
}

// True when `w` is our window or inside it.
bool isOurs(Window w) {
    for (int depth = 0; w != None && depth < 8; ++depth) {
        if (w == gTopLevel) return true;
        Window parent = None;
        bool atRoot = false;
        if (!parentOf(w, parent, atRoot) || atRoot) return false;
        w = parent;
    }
    return false;
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window a property of `w` names (format 32, type WINDOW), or None;
// a window that no longer exists names none.
Window windowNamedBy(Window w, Atom property) {
    XSync(gDisplay, False);
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(gDisplay, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        named = static_cast<Window>(reinterpret_cast<long*>(data)[0]);
    if (data) XFree(data);
    XSync(gDisplay, False);
    XSetErrorHandler(previous);
    return named;
}

// A window manager runs on the screen when it owns the screen's WM_S
// selection (ICCCM) or announces itself the EWMH way: the root's
// _NET_SUPPORTING_WM_CHECK names a window whose own property names itself
// (a window manager that ended leaves a stale root property behind).
// Some, such as fluxbox, only do the latter.
bool windowManagerRuns(Window root, int screen) {
    const std::string selection = "WM_S" + std::to_string(screen);
    if (XGetSelectionOwner(gDisplay, XInternAtom(gDisplay, selection.c_str(), False)) != None) return true;
    const Atom check = XInternAtom(gDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    const Window announced = windowNamedBy(root, check);
    return announced != None && windowNamedBy(announced, check) == announced;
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
// The X server's present time (CurrentTime, 0, when it cannot be had in
// 50 ms): the time stamp of the PropertyNotify that an empty append to a
// property of our window causes. The window's property events, otherwise
// off (ignorePropertyChanges), are on for that one change, and only its
// event is taken out of the queue.
Time serverTime() {
    static Atom marker = XInternAtom(gDisplay, "_NET_WM_USER_TIME", False);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(gDisplay, gTopLevel, &attrs)) return CurrentTime;
    const long mask = attrs.your_event_mask;
    if (!(mask & PropertyChangeMask)) XSelectInput(gDisplay, gTopLevel, mask | PropertyChangeMask);
    XChangeProperty(gDisplay, gTopLevel, marker, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    if (!(mask & PropertyChangeMask)) XSelectInput(gDisplay, gTopLevel, mask);
    XSync(gDisplay, False);
    const auto isMarker = [](Display*, XEvent* ev, XPointer) -> Bool {
        return ev->type == PropertyNotify && ev->xproperty.window == gTopLevel &&
               ev->xproperty.atom == marker;
    };
    XEvent ev;
    Time found = CurrentTime;
    waitFor(
        [&] {
            if (XCheckIfEvent(gDisplay, &ev, isMarker, nullptr)) found = ev.xproperty.time;
            return found != CurrentTime;
        },
        50);
    return found;
}

// The window as the screen shows it: the window manager's frame around it,
// or the window itself without one (the child of the root it lies in).
Window outermost(Window w) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(gDisplay, w, &root, &parent, &children, &count)) return w;
        if (children) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// True when the window manager's frame around our window (if any) is at
// least as wide and as high as the window itself.
bool frameHoldsWindow() {
    XWindowAttributes frame, window;
    return XGetWindowAttributes(gDisplay, outermost(gTopLevel), &frame) &&
           XGetWindowAttributes(gDisplay, gTopLevel, &window) && frame.width >= window.width &&
           frame.height >= window.height;
}

// True when our window's _NET_WM_STATE holds the state named.
bool hasNetWmState(const char* name) { return listHoldsAtom(gTopLevel, "_NET_WM_STATE", name, 64); }

// A window that lies outside the screen, wholly or in part (placed there,
// moved away, or left there by a screen that shrank), is moved the least
// way that shows all of it, frame and all; one that shows whole stays where
// it is. The screen is the root window's area. A move request places the
// frame's top-left corner (the default gravity), or the window's own
// without a frame.
void bringIntoView() {
    // A frame smaller than the window it holds is not yet where the window
    // manager keeps it: openbox, showing a minimised window again, grows the
    // frame from the screen's bottom edge for about 150 ms (and the mode
    // call may have started that before we get here). Measured then, the
    // window would be moved to where the frame passes by, and left partly
    // off the screen. The place is taken once the frame holds the window
    // again; a shaded window's frame never does, and is measured as it is.
    if (!hasNetWmState("_NET_WM_STATE_SHADED")) waitFor(frameHoldsWindow, 500);
    XWindowAttributes frame, root;
    if (!XGetWindowAttributes(gDisplay, outermost(gTopLevel), &frame) ||
        !XGetWindowAttributes(gDisplay, frame.root, &root))
        return;
    const int w = frame.width + 2 * frame.border_width, h = frame.height + 2 * frame.border_width;
    const int x = std::clamp(frame.x, 0, std::max(0, root.width - w));
    const int y = std::clamp(frame.y, 0, std::max(0, root.height - h));
    if (x != frame.x || y != frame.y) XMoveWindow(gDisplay, gTopLevel, x, y);
}

// Both libraries select PropertyChangeMask on their windows. Every caption
// then comes back as PropertyNotify events, our own writes and, a moment
// later, the window manager's (_NET_WM_VISIBLE_NAME and the like), each
// waking the event loop. What SDL reads from them it also learns otherwise:
// SDL2 takes minimising and restoring from the UnmapNotify and MapNotify a
// window manager causes, which StructureNotifyMask still brings; classic
// SDL does nothing with them.
void ignorePropertyChanges(Window w) {
    XWindowAttributes attrs;
    if (!w || !XGetWindowAttributes(gDisplay, w, &attrs)) return;
    if (attrs.your_event_mask & PropertyChangeMask)
        XSelectInput(gDisplay, w, attrs.your_event_mask & ~PropertyChangeMask);
}

// The atoms a caption needs, asked for together (one round trip) on the
// first caption and kept for the display.
struct CaptionAtoms {
    Atom utf8String, netWmName, netWmIconName;
};
CaptionAtoms captionAtoms() {
    static Display* interned = nullptr;
    static CaptionAtoms atoms{};
    if (interned != gDisplay) {
        char* names[] = {const_cast<char*>("UTF8_STRING"), const_cast<char*>("_NET_WM_NAME"),
                         const_cast<char*>("_NET_WM_ICON_NAME")};
        Atom got[3] = {};
        XInternAtoms(gDisplay, names, 3, False, got);
        atoms = {got[0], got[1], got[2]};
        interned = gDisplay;
    }
    return atoms;
}

void writeTextProperty(Atom property, Atom type, const std::string& bytes) {
    XChangeProperty(gDisplay, gTopLevel, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// WM_NAME's and WM_ICON_NAME's text in an encoding the ICCCM allows, and
// its type: STRING (Latin-1) when the text has one, otherwise
// COMPOUND_TEXT; should Xlib find no converter for that, a STRING with '?'
// for every character it lacks.
std::string icccmName(const std::string& utf8, const std::string& latin1, bool isLatin1, Atom& type) {
    type = XA_STRING;
    if (isLatin1) return latin1;
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty prop{};
    if (Xutf8TextListToTextProperty(gDisplay, list, 1, XCompoundTextStyle, &prop) >= Success && prop.value) {
        type = prop.encoding;
        std::string bytes(reinterpret_cast<const char*>(prop.value), prop.nitems);
        XFree(prop.value);
        return bytes;
    }
    std::string fallback;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        unsigned long cp = 0;
        const int len = utf8Sequence(s + i, utf8.size() - i, cp);
        fallback += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += static_cast<size_t>(len ? len : 1);
    }
    return fallback;
}
}  // namespace

// Xlib keeps one I/O-error handler for the whole process; setting it after
// SDL's own (classic SDL sets one when it opens the display, and calls the
// one it found there) puts it last.
void endOnLostDisplay() { XSetIOErrorHandler(onDisplayLost); }

void attachDesktop() {
    gDisplay = nullptr;
    gTopLevel = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
    gDisplay = info.info.x11.display;
    endOnLostDisplay();
    passGoneWindows();
    // Classic SDL draws into a child of the managed window; sdl12-compat
    // hands the same window for both.
    gTopLevel = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    ignorePropertyChanges(gTopLevel);
    if (info.info.x11.window != gTopLevel) ignorePropertyChanges(info.info.x11.window);
}

void setWindowCaption(const char* text) {
    if (!hasDesktop()) {
        SDL_WM_SetCaption(text, "");
        return;
    }
    const std::string utf8 = textToUtf8(text ? text : "");
    std::string latin1;
    const bool isLatin1 = utf8ToLatin1(utf8, latin1);
    const CaptionAtoms atoms = captionAtoms();
    // The ICCCM encoding first: Xlib asks the server for the COMPOUND_TEXT
    // atom as it converts, a round trip that would send the names written
    // before it on their own. Then the four names go out together, so that
    // nobody reads some of them new and others old.
    Atom icccmType = XA_STRING;
    const std::string icccm = icccmName(utf8, latin1, isLatin1, icccmType);
    writeTextProperty(atoms.netWmName, atoms.utf8String, utf8);
    writeTextProperty(atoms.netWmIconName, atoms.utf8String, utf8);
    writeTextProperty(XA_WM_NAME, icccmType, icccm);
    writeTextProperty(XA_WM_ICON_NAME, icccmType, icccm);
    // Sent on its way; nothing is waited for.
    XFlush(gDisplay);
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
    // Without a window manager there is nobody to place the window, and
    // mapping it again would only take away the keyboard focus SDL2 gives
    // it in that case.
    if (!windowManagerRuns(attrs.root, screen)) return;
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
    // A window manager frames and maps the window some milliseconds before
    // it writes WM_STATE (fluxbox does, on a busy machine). A window
    // withdrawn in between looks withdrawn at once, since it has no
    // WM_STATE yet; mapped again then, the window manager may take the new
    // map request before the withdrawal, carry out the withdrawal last and
    // leave the window unmapped for good. So the window manager first takes
    // the window, and the withdrawal is complete once it has taken away the
    // state it wrote.
    waitFor([] { return wmState() != WithdrawnState; }, 1000);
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

void refuseFocus() {
    if (!hasDesktop()) return;
    // No input hint and no WM_TAKE_FOCUS (which SDL2 offers): a window
    // manager then never gives the window the keyboard focus, neither for
    // the activation SDL2 asks for inside SDL_SetVideoMode nor when it
    // shows the window again or raises it.
    XWMHints* hints = XGetWMHints(gDisplay, gTopLevel);
    XWMHints none{};
    XWMHints* h = hints ? hints : &none;
    h->flags |= InputHint;
    h->input = False;
    XSetWMHints(gDisplay, gTopLevel, h);
    if (hints) XFree(hints);

    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(gDisplay, gTopLevel, &protocols, &count)) {
        const Atom takeFocus = XInternAtom(gDisplay, "WM_TAKE_FOCUS", False);
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (protocols[i] != takeFocus) protocols[kept++] = protocols[i];
        if (kept != count) XSetWMProtocols(gDisplay, gTopLevel, protocols, kept);
        XFree(protocols);
    }

    const Window focus = currentFocus();
    gFocusBefore = (focus == None || focus == PointerRoot || isOurs(focus)) ? None : focus;

    // The user time: 0 while the window is minimised, so that it is not
    // focused when it is shown again. Shown, it is in the way of SDL2's
    // activation instead, which carries the time of the last click into our
    // window: window managers with focus-stealing prevention (metacity)
    // refuse an activation older than the latest user time they have seen,
    // so the window's user time becomes the present server time. (Setting
    // both one after the other would not do: a window manager reads the
    // property when it gets to the change, by then the second value.)
    const long userTime = wmState() == IconicState ? 0 : static_cast<long>(serverTime());
    XChangeProperty(gDisplay, gTopLevel, XInternAtom(gDisplay, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&userTime), 1);
    // The requests go out before the library's own (same connection), so
    // the window manager knows all this when SDL2's activation arrives.
    XFlush(gDisplay);
}

void returnFocus(int ms) {
    if (!hasDesktop() || gFocusBefore == None) return;
    XSync(gDisplay, False);
    if (!waitFor([] { return currentFocus() != gFocusBefore; }, ms)) return;
    // The window may be gone or unmapped meanwhile: that error is ignored.
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    XSetInputFocus(gDisplay, gFocusBefore, RevertToPointerRoot, CurrentTime);
    XSync(gDisplay, False);
    XSetErrorHandler(previous);
}

void askForAttention() {
    if (!hasDesktop()) return;
    // Its place is looked at first: once a minimised window is being shown
    // again, a window manager may animate its frame.
    bringIntoView();
    if (wmState() == IconicState) {
        XWindowAttributes attrs;
        const bool mapped =
            XGetWindowAttributes(gDisplay, gTopLevel, &attrs) && attrs.map_state != IsUnmapped;
        // Mapping a minimised window asks the window manager to show it
        // again (ICCCM).
        XMapWindow(gDisplay, gTopLevel);
        // A window manager that took over from another may keep a
        // minimised window mapped inside its hidden frame; the map request
        // then never reaches it. Asked the EWMH way, some show it again
        // when _NET_WM_STATE_HIDDEN is taken away, others at a change to
        // NormalState, the rest only on activation (which cannot give the
        // focus to a window that refuses it).
        if (mapped) {
            tellWindowManager("_NET_WM_STATE", 0 /* remove */,
                              static_cast<long>(XInternAtom(gDisplay, "_NET_WM_STATE_HIDDEN", False)), 0, 1);
            tellWindowManager("WM_CHANGE_STATE", NormalState);
            XFlush(gDisplay);
            if (!waitFor([] { return wmState() != IconicState; }, 200))
                tellWindowManager("_NET_ACTIVE_WINDOW", 1, 0 /* CurrentTime */);
        }
    }
    // Puts it above the others: a raise request, which some window managers
    // refuse from a client, and where supported a restack request on the
    // window's behalf (source indication 2, as a pager sends it), which
    // raises it and nothing else.
    XRaiseWindow(gDisplay, gTopLevel);
    const Window top = topmostOtherClient();
    if (managerSupports("_NET_RESTACK_WINDOW")) tellWindowManager("_NET_RESTACK_WINDOW", 2, None, Above);
    // Others (fluxbox) raise a window only when they activate it, which
    // cannot give it the focus now; should one move the focus all the
    // same, returnFocus() below hands it back.
    if (top != None && !waitFor([top] { return stackedAbove(top); }, 100))
        tellWindowManager("_NET_ACTIVE_WINDOW", 1, 0 /* CurrentTime */);

    // The urgency hint, keeping the hints the library set.
    XWMHints* hints = XGetWMHints(gDisplay, gTopLevel);
    XWMHints none{};
    XWMHints* h = hints ? hints : &none;
    h->flags |= XUrgencyHint;
    XSetWMHints(gDisplay, gTopLevel, h);
    if (hints) XFree(hints);

    // The EWMH request: add _NET_WM_STATE_DEMANDS_ATTENTION, on behalf of
    // an application (source indication 1).
    tellWindowManager("_NET_WM_STATE", 1 /* add */,
                      static_cast<long>(XInternAtom(gDisplay, "_NET_WM_STATE_DEMANDS_ATTENTION", False)), 0,
                      1);

    XBell(gDisplay, 0);
    XFlush(gDisplay);

    returnFocus(100);
}

namespace {
// The display number of a local display name (":1", ":1.0", "unix:1"), or -1
// for a remote or malformed one.
int localDisplayNumber(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return -1;
    const std::string host = name.substr(0, colon);
    if (!host.empty() && host != "unix") return -1;
    int number = 0;
    std::size_t i = colon + 1;
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return -1;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 100000; ++i)
        number = number * 10 + (name[i] - '0');
    return i == name.size() || name[i] == '.' ? number : -1;
}

// Connects to a local X server's socket, the abstract one first, as Xlib
// does. Returns 0 when something listens there, else the errno.
int probeLocalServer(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    int error = 0;
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return errno;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;  // the abstract name starts with a NUL
        std::memcpy(addr.sun_path + offset, path.c_str(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const int connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), length);
        error = connected == 0 ? 0 : errno;
        close(fd);
        if (connected == 0) return 0;
    }
    return error;
}
}  // namespace

std::string whyNoX11Display() {
    const char* env = std::getenv("DISPLAY");
    if (!env || !*env) return std::string();
    const std::string name = env;
    const int number = localDisplayNumber(name);
    if (number >= 0) {
        const int error = probeLocalServer(number);
        if (error == EMFILE || error == ENFILE)
            return "cannot connect to " + name + ": " + std::strerror(error);
        if (error != 0) return "no X server at " + name;
    }
    // Something listens there (or the display is remote): Xlib's own try
    // tells whether the server lets the program in.
    errno = 0;
    if (Display* display = XOpenDisplay(nullptr)) {
        XCloseDisplay(display);
        return std::string();
    }
    if (number >= 0) return "the X server at " + name + " refused the connection";
    const int error = errno;
    return "cannot connect to " + name + (error ? std::string(": ") + std::strerror(error) : std::string());
}

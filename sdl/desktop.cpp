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

// A window that lies outside the screen, wholly or in part (placed there,
// moved away, or left there by a screen that shrank), is moved the least
// way that shows all of it, frame and all; one that shows whole stays where
// it is. The screen is the root window's area. A move request places the
// frame's top-left corner (the default gravity), or the window's own
// without a frame.
void bringIntoView() {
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

// Decodes one UTF-8 sequence at `s`; returns its length and sets `cp`, or
// returns 0 when the bytes there are not well-formed UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included).
int utf8Sequence(const unsigned char* s, unsigned long& cp) {
    const unsigned char c = s[0];
    int len = 0;
    unsigned long min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;  // the terminating zero stops here too
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// The caption as UTF-8 and, when every character is in Latin-1, as Latin-1
// (`latin1` is left empty and `isLatin1` false otherwise). A language file
// written in Latin-1 is not valid UTF-8; its bytes are taken as Latin-1.
void encodeCaption(const char* text, std::string& utf8, std::string& latin1, bool& isLatin1) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    utf8.clear();
    latin1.clear();
    isLatin1 = true;
    bool valid = true;
    for (size_t i = 0; s[i];) {
        unsigned long cp = 0;
        const int len = utf8Sequence(s + i, cp);
        if (!len) {
            valid = false;
            break;
        }
        if (cp > 0xFF) isLatin1 = false;
        if (isLatin1) latin1 += static_cast<char>(cp);
        i += static_cast<size_t>(len);
    }
    if (valid) {
        utf8 = text;
    } else {
        isLatin1 = true;
        latin1 = text;
        for (const unsigned char c : latin1) {
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    if (!isLatin1) latin1.clear();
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

// WM_NAME or WM_ICON_NAME in an encoding the ICCCM allows: STRING (Latin-1)
// when the text has one, otherwise COMPOUND_TEXT; should Xlib find no
// converter for that, a STRING with '?' for every character it lacks.
void writeIcccmName(Atom property, const std::string& utf8, const std::string& latin1, bool isLatin1) {
    if (isLatin1) {
        writeTextProperty(property, XA_STRING, latin1);
        return;
    }
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty prop{};
    if (Xutf8TextListToTextProperty(gDisplay, list, 1, XCompoundTextStyle, &prop) >= Success && prop.value) {
        XSetTextProperty(gDisplay, gTopLevel, &prop, property);
        XFree(prop.value);
        return;
    }
    std::string fallback;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.c_str());
    for (size_t i = 0; s[i];) {
        unsigned long cp = 0;
        const int len = utf8Sequence(s + i, cp);
        fallback += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += static_cast<size_t>(len ? len : 1);
    }
    writeTextProperty(property, XA_STRING, fallback);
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
    std::string utf8, latin1;
    bool isLatin1 = false;
    encodeCaption(text ? text : "", utf8, latin1, isLatin1);
    const CaptionAtoms atoms = captionAtoms();
    writeTextProperty(atoms.netWmName, atoms.utf8String, utf8);
    writeTextProperty(atoms.netWmIconName, atoms.utf8String, utf8);
    writeIcccmName(XA_WM_NAME, utf8, latin1, isLatin1);
    writeIcccmName(XA_WM_ICON_NAME, utf8, latin1, isLatin1);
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
    // Its place is looked at first: once a minimised window is being shown
    // again, a window manager may animate its frame.
    bringIntoView();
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

// SPDX-License-Identifier: MIT
// The X11 connection behind the desktop units (desktop_*.cpp), shared by
// them and by nothing else: the connection's one state, the atoms, one
// property reader, one walk up the window tree and the waits. Xlib's
// `Screen` clashes with the toolkit's, so no unit that includes this header
// may include screen.h.
#ifndef KESSOLO_DESKTOP_X11_H
#define KESSOLO_DESKTOP_X11_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "timer.h"

namespace x11 {

// The atoms the desktop units use, interned together (one round trip) the
// first time one is needed on a display.
struct Atoms {
    Atom wmState, wmChangeState, wmTakeFocus;
    Atom utf8String, compoundText, netWmName, netWmIconName;
    Atom netSupported, netSupportingWmCheck, netClientListStacking, netActiveWindow, netRestackWindow;
    Atom netWmState, netWmStateHidden, netWmStateShaded, netWmStateDemandsAttention, netWmUserTime;
};

// The EWMH client messages' fields.
constexpr long kNetWmStateRemove = 0;
constexpr long kNetWmStateAdd = 1;
// Source indication: on behalf of an application, or as a pager asks.
constexpr long kSourceApplication = 1;
constexpr long kSourcePager = 2;

// Everything the desktop knows of the display. attachDesktop() sets the
// connection and the window anew each time; when it finds a display other
// than the one held (or none), all the rest starts afresh too, as nothing
// learnt about one display holds for another. SDL's connection and window
// are never closed or destroyed here.
struct State {
    Display* display = nullptr;
    // The top-level window the window manager sees, its root and the
    // number of its screen (-1 when the server could not tell).
    Window topLevel = 0;
    Window root = 0;
    int screen = -1;
    // The window that had the keyboard focus before the alarm, when it was
    // not ours (None otherwise).
    Window focusBefore = None;
    bool atomsInterned = false;
    Atoms atoms{};
};
extern State gState;

// True when the last attachDesktop() found an X11 display and window.
inline bool hasDesktop() { return gState.display != nullptr && gState.topLevel != 0; }

// The atom table of the present display.
const Atoms& atoms();

// The 32-bit items of property `property` of window `w` when it has type
// `type` (at most `most` of them); empty when it is missing, has another
// type or format, or the window is gone.
std::vector<long> readProperty32(Window w, Atom property, Atom type, long most);

// True when the atom list in property `list` of `w` holds `wanted` (at most
// `most` of the list read).
bool listHoldsAtom(Window w, Atom list, Atom wanted, long most);

// The ICCCM state the window manager keeps in WM_STATE: WithdrawnState (0)
// when there is none, NormalState (1) or IconicState (3).
long wmState();

bool isViewable();

// The windows from `w` up towards the root, `w` first, at most eight: up to
// the child of the root that holds `w` (its frame under a window manager,
// or `w` itself without one), or to the window the server knew nothing
// about. `reachesRoot` tells which.
struct Ancestry {
    std::vector<Window> windows;
    bool reachesRoot = false;
};
Ancestry ancestry(Window w);

// A client message about our window to the window manager, sent to the
// root window as EWMH and ICCCM ask.
void tellWindowManager(Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0);

// Changes our window's WM hints by `change`, keeping those the library set.
template <class Change>
void changeWmHints(Change change) {
    XWMHints* hints = XGetWMHints(gState.display, gState.topLevel);
    XWMHints none{};
    XWMHints* h = hints ? hints : &none;
    change(*h);
    XSetWMHints(gState.display, gState.topLevel, h);
    if (hints) XFree(hints);
}

// Runs the requests `requests` makes with every X error they cause ignored
// (a window may be gone meanwhile): the requests before are answered first,
// so that their errors still reach the handler in place.
void withErrorsIgnoredImpl(void (*run)(void*), void* context);
template <class Requests>
void withErrorsIgnored(Requests requests) {
    withErrorsIgnoredImpl([](void* c) { (*static_cast<Requests*>(c))(); }, &requests);
}

// Asks the server every 2 ms, for at most `ms` milliseconds, until `done`
// holds; returns whether it did.
template <class Condition>
bool waitFor(Condition done, int ms) {
    const timespec pause = timespecOfNs(2 * kNsPerMs);
    for (int waited = 0; !done(); waited += 2) {
        if (waited >= ms) return false;
        nanosleep(&pause, nullptr);
    }
    return true;
}

// The X server's present time (CurrentTime, 0, when it cannot be had in
// 50 ms).
Time serverTime();

}  // namespace x11

#endif

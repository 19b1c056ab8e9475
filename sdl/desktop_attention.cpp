// SPDX-License-Identifier: MIT
// The alarm on the desktop: the focus refused and returned, the window
// shown again, brought into view and raised, and the attention asked for.
#include <algorithm>
#include <vector>

#include "desktop.h"
#include "desktop_x11.h"
#include "monitors.h"

using namespace x11;

namespace {
// The child of the root that holds `w` (its frame under a window manager),
// or None.
Window frameOf(Window w) {
    const Ancestry up = ancestry(w);
    return up.reachesRoot ? up.windows.back() : None;
}

// The window as the screen shows it: the window manager's frame around it,
// or the window itself without one; as far up as the server could tell.
Window outermost(Window w) {
    const Ancestry up = ancestry(w);
    return up.windows.empty() ? w : up.windows.back();
}

// True when `w` is our window or inside it.
bool isOurs(Window w) {
    const std::vector<Window> up = ancestry(w).windows;
    return std::find(up.begin(), up.end(), gState.topLevel) != up.end();
}

// The topmost managed window other than ours, or None (the root's
// _NET_CLIENT_LIST_STACKING lists them bottom to top).
Window topmostOtherClient() {
    const std::vector<long> order =
        readProperty32(gState.root, atoms().netClientListStacking, XA_WINDOW, 4096);
    for (auto w = order.rbegin(); w != order.rend(); ++w)
        if (static_cast<Window>(*w) != gState.topLevel) return static_cast<Window>(*w);
    return None;
}

// True when our window's frame is stacked above the frame of `other` (the
// server's own order: not every window manager keeps its stacking list up
// to date).
bool stackedAbove(Window other) {
    const Window ours = frameOf(gState.topLevel), theirs = frameOf(other);
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (ours == None || theirs == None ||
        !XQueryTree(gState.display, gState.root, &root, &parent, &children, &count))
        return false;
    int ourIndex = -1, theirIndex = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == ours) ourIndex = static_cast<int>(i);
        if (children[i] == theirs) theirIndex = static_cast<int>(i);
    }
    if (children) XFree(children);
    return ourIndex > theirIndex && theirIndex >= 0;
}

Window currentFocus() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(gState.display, &focus, &revert);
    return focus;
}

// True when the window manager announces support for the EWMH atom.
bool managerSupports(Atom feature) { return listHoldsAtom(gState.root, atoms().netSupported, feature, 4096); }

// True when the window manager's frame around our window (if any) is at
// least as wide and as high as the window itself.
bool frameHoldsWindow() {
    XWindowAttributes frame, window;
    return XGetWindowAttributes(gState.display, outermost(gState.topLevel), &frame) &&
           XGetWindowAttributes(gState.display, gState.topLevel, &window) && frame.width >= window.width &&
           frame.height >= window.height;
}

// True when our window's _NET_WM_STATE holds the state.
bool hasNetWmState(Atom state) { return listHoldsAtom(gState.topLevel, atoms().netWmState, state, 64); }

// A window that lies on no monitor, or partly outside every monitor (placed
// there, moved away, left there by a screen that shrank or a monitor that
// went), is moved the least way that shows all of it, frame and all, on one
// monitor; one that shows whole on a monitor stays where it is. A move
// request places the frame's top-left corner (the default gravity), or the
// window's own without a frame.
void bringIntoView() {
    // A frame smaller than the window it holds is not yet where the window
    // manager keeps it: openbox, showing a minimised window again, grows the
    // frame from the screen's bottom edge for about 150 ms (and the mode
    // call may have started that before we get here). Measured then, the
    // window would be moved to where the frame passes by, and left partly
    // off the screen. The place is taken once the frame holds the window
    // again; a shaded window's frame never does, and is measured as it is.
    if (!hasNetWmState(atoms().netWmStateShaded)) waitFor(frameHoldsWindow, 500);
    XWindowAttributes frame;
    if (!XGetWindowAttributes(gState.display, outermost(gState.topLevel), &frame)) return;
    const Area at{frame.x, frame.y, frame.width + 2 * frame.border_width,
                  frame.height + 2 * frame.border_width};
    const Spot to = leastMoveOnto(at, monitorAreas(gState.display, frame.root));
    if (to.x != frame.x || to.y != frame.y) XMoveWindow(gState.display, gState.topLevel, to.x, to.y);
}

// A minimised window is shown again.
void restoreFromIcon() {
    XWindowAttributes attrs;
    const bool mapped =
        XGetWindowAttributes(gState.display, gState.topLevel, &attrs) && attrs.map_state != IsUnmapped;
    // Mapping a minimised window asks the window manager to show it
    // again (ICCCM).
    XMapWindow(gState.display, gState.topLevel);
    // A window manager that took over from another may keep a minimised
    // window mapped inside its hidden frame; the map request then never
    // reaches it. Asked the EWMH way, some show it again when
    // _NET_WM_STATE_HIDDEN is taken away, others at a change to
    // NormalState, the rest only on activation (which cannot give the focus
    // to a window that refuses it).
    if (!mapped) return;
    tellWindowManager(atoms().netWmState, kNetWmStateRemove, static_cast<long>(atoms().netWmStateHidden), 0,
                      kSourceApplication);
    tellWindowManager(atoms().wmChangeState, NormalState);
    XFlush(gState.display);
    if (!waitFor([] { return wmState() != IconicState; }, 200))
        tellWindowManager(atoms().netActiveWindow, kSourceApplication, CurrentTime);
}
}  // namespace

void refuseFocus() {
    if (!hasDesktop()) return;
    // No input hint and no WM_TAKE_FOCUS (which SDL2 offers): a window
    // manager then never gives the window the keyboard focus, neither for
    // the activation SDL2 asks for inside SDL_SetVideoMode nor when it
    // shows the window again or raises it.
    changeWmHints([](XWMHints& h) {
        h.flags |= InputHint;
        h.input = False;
    });

    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(gState.display, gState.topLevel, &protocols, &count)) {
        const Atom takeFocus = atoms().wmTakeFocus;
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (protocols[i] != takeFocus) protocols[kept++] = protocols[i];
        if (kept != count) XSetWMProtocols(gState.display, gState.topLevel, protocols, kept);
        XFree(protocols);
    }

    const Window focus = currentFocus();
    gState.focusBefore = (focus == None || focus == PointerRoot || isOurs(focus)) ? None : focus;

    // The user time: 0 while the window is minimised, so that it is not
    // focused when it is shown again. Shown, it is in the way of SDL2's
    // activation instead, which carries the time of the last click into our
    // window: window managers with focus-stealing prevention (metacity)
    // refuse an activation older than the latest user time they have seen,
    // so the window's user time becomes the present server time. (Setting
    // both one after the other would not do: a window manager reads the
    // property when it gets to the change, by then the second value.)
    const long userTime = wmState() == IconicState ? 0 : static_cast<long>(serverTime());
    XChangeProperty(gState.display, gState.topLevel, atoms().netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&userTime), 1);
    // The requests go out before the library's own (same connection), so
    // the window manager knows all this when SDL2's activation arrives.
    XFlush(gState.display);
}

void returnFocus(int ms) {
    if (!hasDesktop() || gState.focusBefore == None) return;
    XSync(gState.display, False);
    if (!waitFor([] { return currentFocus() != gState.focusBefore; }, ms)) return;
    // The window may be gone or unmapped meanwhile: that error is ignored.
    withErrorsIgnored(
        [] { XSetInputFocus(gState.display, gState.focusBefore, RevertToPointerRoot, CurrentTime); });
}

void askForAttention() {
    if (!hasDesktop()) return;
    // Its place is looked at first: once a minimised window is being shown
    // again, a window manager may animate its frame.
    bringIntoView();
    if (wmState() == IconicState) restoreFromIcon();
    // Puts it above the others: a raise request, which some window managers
    // refuse from a client, and where supported a restack request on the
    // window's behalf (as a pager sends it), which raises it and nothing
    // else.
    XRaiseWindow(gState.display, gState.topLevel);
    const Window top = topmostOtherClient();
    if (managerSupports(atoms().netRestackWindow))
        tellWindowManager(atoms().netRestackWindow, kSourcePager, None, Above);
    // Others (fluxbox) raise a window only when they activate it, which
    // cannot give it the focus now; should one move the focus all the
    // same, returnFocus() below hands it back.
    if (top != None && !waitFor([top] { return stackedAbove(top); }, 100))
        tellWindowManager(atoms().netActiveWindow, kSourceApplication, CurrentTime);

    // The urgency hint, keeping the hints the library set.
    changeWmHints([](XWMHints& h) { h.flags |= XUrgencyHint; });

    // The EWMH request: add _NET_WM_STATE_DEMANDS_ATTENTION, on behalf of
    // an application.
    tellWindowManager(atoms().netWmState, kNetWmStateAdd,
                      static_cast<long>(atoms().netWmStateDemandsAttention), 0, kSourceApplication);

    XBell(gState.display, 0);
    XFlush(gState.display);

    returnFocus(100);
}

// SPDX-License-Identifier: MIT
// Placement: the window manager, where one runs, chooses where the window
// goes.
#include <cstdlib>
#include <string>

#include "desktop.h"
#include "desktop_x11.h"

using namespace x11;

namespace {
// The window a property of `w` names (type WINDOW), or None; a window that
// no longer exists names none.
Window windowNamedBy(Window w, Atom property) {
    Window named = None;
    withErrorsIgnored([&] {
        const std::vector<long> value = readProperty32(w, property, XA_WINDOW, 1);
        if (!value.empty()) named = static_cast<Window>(value[0]);
    });
    return named;
}

// A window manager runs on the screen when it owns the screen's WM_S
// selection (ICCCM) or announces itself the EWMH way: the root's
// _NET_SUPPORTING_WM_CHECK names a window whose own property names itself
// (a window manager that ended leaves a stale root property behind).
// Some, such as fluxbox, only do the latter.
bool windowManagerRuns() {
    const std::string selection = "WM_S" + std::to_string(gState.screen);
    if (XGetSelectionOwner(gState.display, XInternAtom(gState.display, selection.c_str(), False)) != None)
        return true;
    const Atom check = atoms().netSupportingWmCheck;
    const Window announced = windowNamedBy(gState.root, check);
    return announced != None && windowNamedBy(announced, check) == announced;
}
}  // namespace

void letWindowManagerPlace() {
    if (!hasDesktop() || gState.screen < 0) return;
    if (std::getenv("SDL_VIDEO_WINDOW_POS") || std::getenv("SDL_VIDEO_CENTERED")) return;
    // Without a window manager there is nobody to place the window, and
    // mapping it again would only take away the keyboard focus SDL2 gives
    // it in that case.
    if (!windowManagerRuns()) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    // Classic SDL leaves the position to the window manager already.
    if (!XGetWMNormalHints(gState.display, gState.topLevel, hints, &supplied) ||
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
    XWithdrawWindow(gState.display, gState.topLevel, gState.screen);
    waitFor([] { return wmState() == WithdrawnState; }, 1000);
    hints->flags &= ~(USPosition | PPosition);
    XSetWMNormalHints(gState.display, gState.topLevel, hints);
    XFree(hints);
    XMapWindow(gState.display, gState.topLevel);
    // The first picture is drawn right after this; drawn into a window not
    // yet shown again, it would be lost.
    waitFor(isViewable, 1000);
}

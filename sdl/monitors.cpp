// SPDX-License-Identifier: MIT
#include "monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <limits>

namespace {
// Finds the areas of the X screen that monitors show and works out the shortest shift that puts a
// window onto one of them. monitorAreas tries RandR, then Xinerama, then the root window, going on
// whenever a source yields an empty list. leastMoveOnto only does arithmetic on such a list and
// asks the server nothing.
std::vector<Area> randrMonitors(Display* display, Window root) {
    std::vector<Area> found;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5, so a server with 1.4 gets the empty list, which sends
    // monitorAreas on to Xinerama.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5) || major < 1)
        return found;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; monitors && i < count; ++i)
        if (monitors[i].width > 0 && monitors[i].height > 0)
            found.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
    if (monitors) XRRFreeMonitors(monitors);
    return found;
}

std::vector<Area> xineramaScreens(Display* display) {
    std::vector<Area> found;
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) return found;
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
    for (int i = 0; screens && i < count; ++i)
        if (screens[i].width > 0 && screens[i].height > 0)
            found.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    if (screens) XFree(screens);
    return found;
}
}  // namespace

std::vector<Area> monitorAreas(Display* display, Window root) {
    std::vector<Area> found = randrMonitors(display, root);
    if (found.empty()) found = xineramaScreens(display);
    if (found.empty()) {
        XWindowAttributes whole;
        if (XGetWindowAttributes(display, root, &whole)) found.push_back({0, 0, whole.width, whole.height});
    }
    return found;
}

Spot leastMoveOnto(const Area& at, const std::vector<Area>& monitors) {
    Spot best{at.x, at.y};
    long long shortest = std::numeric_limits<long long>::max();
    for (const Area& m : monitors) {
        // The inner max keeps clamp's upper bound from falling below its lower one, which would be
        // undefined. With m.x 0, m.w 800 and at.w 1000 the bound is 0 instead of -200, so the left
        // edges line up.
        const int x = std::clamp(at.x, m.x, std::max(m.x, m.x + m.w - at.w));
        const int y = std::clamp(at.y, m.y, std::max(m.y, m.y + m.h - at.h));
        const long long dx = x - at.x, dy = y - at.y;
        // Strictly less: of two equally near monitors the earlier one in the list wins.
        if (dx * dx + dy * dy < shortest) {
            shortest = dx * dx + dy * dy;
            best = {x, y};
        }
    }
    return best;
}

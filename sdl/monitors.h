// SPDX-License-Identifier: MIT
// The monitors of the X screen, and the least move that shows a window
// whole on one of them.
#ifndef KESSOLO_MONITORS_H
#define KESSOLO_MONITORS_H

#include <vector>

// Xlib's display, declared here without Xlib's macros (None, Bool, Status),
// which clash with the names of other headers.
struct _XDisplay;

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Spot {
    int x = 0, y = 0;
};

// The areas of the screen that monitors show: RandR's monitors where the
// server has RandR 1.5, else Xinerama's screens, else the root window's
// whole area. Never empty.
std::vector<Area> monitorAreas(_XDisplay* display, unsigned long root);

// Where the window `at` goes so that all of it shows on one monitor, moved
// as short a way as possible (the straight distance); its own place when it
// shows whole on one already. A window larger than a monitor keeps its
// top-left part on it.
Spot leastMoveOnto(const Area& at, const std::vector<Area>& monitors);

#endif

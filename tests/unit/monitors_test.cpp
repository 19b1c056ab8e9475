// SPDX-License-Identifier: MIT
// Where the alarm moves a window so that all of it shows on one monitor:
// the shortest straight move, onto whichever monitor that is.
#include "monitors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two monitors side by side on a 2048x768 screen, the right one lower and
// smaller; and one 1024-wide monitor on a 1440-wide screen.
const std::vector<Area> kSideBySide = {{0, 0, 1024, 768}, {1024, 100, 800, 600}};
const std::vector<Area> kNarrowMonitor = {{0, 0, 1024, 768}};

TEST(LeastMoveOnto, ShowsTheWindowWholeOnTheNearestMonitor) {
    const struct {
        const char* name;
        std::vector<Area> monitors;
        Area window;
        Spot expected;
    } cases[] = {
        {"whole on the left monitor: stays", kSideBySide, {100, 200, 229, 119}, {100, 200}},
        {"whole on the right monitor: stays", kSideBySide, {1500, 500, 229, 119}, {1500, 500}},
        {"on the last pixel column of the left monitor: stays",
         kSideBySide,
         {795, 649, 229, 119},
         {795, 649}},
        {"across the seam, mostly left: onto the left", kSideBySide, {900, 300, 229, 119}, {795, 300}},
        {"across the seam, mostly right: onto the right", kSideBySide, {1000, 300, 229, 119}, {1024, 300}},
        {"right of the screen: onto the right monitor's edge",
         kSideBySide,
         {3000, 300, 229, 119},
         {1595, 300}},
        {"below the right monitor, nearer to it", kSideBySide, {1300, 750, 229, 119}, {1300, 581}},
        {"in the gap above the right monitor", kSideBySide, {1500, 20, 229, 60}, {1500, 100}},
        {"left of and above everything: the top-left corner", kSideBySide, {-500, -300, 229, 119}, {0, 0}},
        {"on no monitor of a wider screen (x = 1150)", kNarrowMonitor, {1150, 300, 229, 119}, {795, 300}},
        {"partly on the narrow monitor", kNarrowMonitor, {900, 700, 229, 119}, {795, 649}},
        {"larger than the monitor: its top-left part shows", kNarrowMonitor, {-40, 100, 1200, 900}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Spot got = leastMoveOnto(c.window, c.monitors);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
}

}  // namespace

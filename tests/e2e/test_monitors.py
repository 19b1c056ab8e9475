# SPDX-License-Identifier: MIT
"""At the alarm a window that lies on no monitor, or partly outside every
monitor, is moved the least way that shows all of it on one; a window
whole on a monitor stays. In Xvnc, whose RandR sets the monitors (xrandr):

test_narrow_monitor: a 1440x900 screen whose one output shows 1024x768 of it;
  the window at x = 1150 lies on no monitor and is moved left until its
  right edge meets the monitor's.
test_two_monitors: two monitors on the 1440x900 screen (RandR's --setmonitor):
  the output's 1024x768 at the left and a second one beside it, 1024..1440
  by 600: the window at x = 1150 is whole on the second and stays; one
  across the seam, mostly on the second, moves onto the second.

Each without and under openbox. The window is moved after "0.5" is chosen;
where it is when the red shows is checked.

Usage: test_monitors.py --kessolo EXE --plain EXE --source-dir DIR
                        --program kessolo|plain [TEST NAMES]
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

SCREEN = (1440, 900)
OUTPUT_MONITOR = (0, 0, 1024, 768)
SECOND_MONITOR = (1024, 0, 416, 600)


def xrandr(env, *words):
    return subprocess.run(["xrandr"] + list(words), env=env, check=True,
                          stdout=subprocess.PIPE).stdout.decode()


class MonitorTest(unittest.TestCase):
    def setUp(self):
        for tool, package in (("Xvnc", "tigervnc-standalone-server"), ("xrandr", "x11-xserver-utils")):
            xs.need(self, shutil.which(tool), "%s (Debian package %s)" % (tool, package))

    def set_up_monitors(self, env, case):
        output = [line.split()[0] for line in xrandr(env).splitlines()
                  if " connected" in line][0]
        if case == "narrow":
            xrandr(env, "--fb", "%dx%d" % SCREEN, "--output", output, "--mode", "1024x768",
                   "--pos", "0x0")
        else:
            # The output shows the whole screen, so that the pointer (which
            # the server keeps on the outputs) reaches the second monitor;
            # the output's own monitor is the left part of it.
            for name, (x, y, w, h), shown_by in (("left", OUTPUT_MONITOR, output),
                                                 ("second", SECOND_MONITOR, "none")):
                xrandr(env, "--setmonitor", name, "%d/100x%d/100+%d+%d" % (w, h, x, y), shown_by)
        listed = xrandr(env, "--listmonitors")
        self.assertIn("1024/", listed)

    def where(self, s):
        """The window's area in root coordinates: (x, y, w, h)."""
        x, y = s.conn.window_origin(s.window())
        return (x, y) + tuple(s.size)

    @staticmethod
    def inside(area, monitor):
        x, y, w, h = area
        mx, my, mw, mh = monitor
        return mx <= x and my <= y and x + w <= mx + mw and y + h <= my + mh

    # Per case: (where the window is put, the monitor it must show on at
    # the alarm, whether it must stay where it was put).
    MOVES = {
        "narrow": [((1150, 300), OUTPUT_MONITOR, False)],
        "two": [((1150, 300), SECOND_MONITOR, True), ((960, 300), SECOND_MONITOR, False)],
    }

    def onto_a_monitor_at_the_alarm(self, case):
        for manager in (False, True):
            for put, monitor, stays in self.MOVES[case]:
                with self.subTest(window_manager=manager, put=put):
                    if manager:
                        xs.need(self, xs.wm_installed("openbox"), xs.wm_describe("openbox"))
                    self.one_run(case, manager, put, monitor, stays)

    def test_narrow_monitor(self):
        self.onto_a_monitor_at_the_alarm("narrow")

    def test_two_monitors(self):
        self.onto_a_monitor_at_the_alarm("two")

    def one_run(self, case, manager, put, monitor, stays):
        s = xs.Session(xs.CONFIG.program, window_manager=manager, screen_size=SCREEN,
                       x_server=xs.Xvnc)
        self.set_up_monitors(s.env, case)
        with s:
            s.window()
            s.watcher.wait_caption("0/180", 10)
            s.choose("0.5", 30)
            s.xdotool("windowmove", s.window(), *put)
            # openbox keeps a window that is moved off every monitor partly
            # on one: what counts is that it is not whole on the monitor.
            # (xdotool puts a window manager's frame there, the window
            # inside it a border and a title bar further on.)
            if stays:
                moved = lambda _: (0 <= self.where(s)[0] - put[0] <= 12  # noqa: E731
                                   and 0 <= self.where(s)[1] - put[1] <= 40)
            else:
                moved = lambda _: not self.inside(self.where(s), monitor)  # noqa: E731
            self.assertTrue(s.watcher.wait_until(moved, 5),
                            "not moved to %r: at %r" % (put, self.where(s)))
            before = self.where(s)
            s.watcher.wait_caption("Tee fertig", 35)
            self.assertTrue(s.watcher.wait_until(lambda _: self.inside(self.where(s), monitor), 1),
                            "at the alarm the window is at %r, put at %r; monitor %r"
                            % (self.where(s), before, monitor))
            after = self.where(s)
            if stays:
                self.assertEqual(after[:2], before[:2], "moved though whole on a monitor")
            else:
                # The least move: up against the monitor's nearer edge (a
                # frame's border at most away), at the same height.
                mx, _, mw, _ = monitor
                edge = mx + mw - after[2] if before[0] > mx else mx
                self.assertLessEqual(abs(after[0] - edge), 12, "at %r, from %r" % (after, before))
                self.assertEqual(after[1], before[1], "at %r, from %r" % (after, before))
            s.wait_uniform((250, 0, 0), 1, name="red")
            _, rc = s.watcher.wait_exit(6)
            self.assertEqual(rc, 0, s.output_summary())


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

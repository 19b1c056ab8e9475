# SPDX-License-Identifier: MIT
"""A window that lies outside the screen when the alarm comes, wholly or
in part, is brought into view there, all of it, so that the red is seen:
placed off the screen at start (SDL_VIDEO_WINDOW_POS=99999,99999), or moved
away while counting. Under a window manager (openbox, which keeps a corner
of such a window on the screen) and without one.

A window off the screen takes no clicks: the placed one is shown for the
click that chooses "0.5" and put back where it was.

Usage: test_offscreen.py --kessolo EXE --plain EXE --source-dir DIR
                         --program kessolo|plain --case placed|moved
"""

import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

RED = (250, 0, 0)
SCREEN = (800, 600)


class OffscreenTest(unittest.TestCase):
    def test_brought_into_view_at_the_alarm(self):
        for manager in (False, True):
            with self.subTest(window_manager=manager):
                if manager:
                    xs.need(self, xs.wm_installed("openbox"), xs.wm_describe("openbox"))
                self.one_run(manager)

    def on_screen(self, s):
        """The window's top-left corner, and whether all of it shows."""
        x, y = s.conn.window_origin(s.window())
        w, h = s.size
        return (x, y), 0 <= x and 0 <= y and x + w <= SCREEN[0] and y + h <= SCREEN[1]

    def one_run(self, manager):
        s = xs.Session(xs.CONFIG.program, window_manager=manager, screen_size=SCREEN)
        if xs.CONFIG.case == "placed":
            s.env["SDL_VIDEO_WINDOW_POS"] = "99999,99999"
        with s:
            s.window()
            s.watcher.wait_caption("0/180", 10)
            away = (3000, 2500)
            if xs.CONFIG.case == "placed":
                self.assertTrue(s.watcher.wait_until(lambda _: not self.on_screen(s)[1], 5),
                                "not placed off the screen: at %r" % (self.on_screen(s)[0],))
                away = self.frame_origin(s)
                s.xdotool("windowmove", s.window(), 100, 100)
                self.assertTrue(s.watcher.wait_until(lambda _: self.on_screen(s)[1], 5))
            s.choose("0.5", 30)
            s.xdotool("windowmove", s.window(), *away)
            # A window manager moves the window after the request.
            self.assertTrue(s.watcher.wait_until(lambda _: not self.on_screen(s)[1], 5),
                            "the window never left the screen: at %r" % (self.on_screen(s)[0],))
            s.watcher.wait_caption("Tee fertig", 35)
            self.assertTrue(s.watcher.wait_until(lambda _: self.on_screen(s)[1], 1),
                            "at the alarm the window is at %r" % (self.on_screen(s)[0],))
            s.wait_uniform(RED, 1, name="red")
            _, rc = s.watcher.wait_exit(6)
            self.assertEqual(rc, 0, s.output_summary())

    def frame_origin(self, s):
        """Where xdotool's windowmove puts the window back to: the window's
        own place, less a window manager's frame around it."""
        out = subprocess.run(["xdotool", "getwindowgeometry", str(s.window())], env=s.env,
                             stdout=subprocess.PIPE, check=True).stdout.decode()
        x, y = out.split("Position: ")[1].split()[0].split(",")
        return int(x), int(y)


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--case", choices=["placed", "moved"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

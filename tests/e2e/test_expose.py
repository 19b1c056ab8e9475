# SPDX-License-Identifier: MIT
"""The window's picture comes back after the desktop has taken it away: a
window laid over it and removed, the window minimised and restored, both
while counting and during the red alarm. Run under openbox, as on a user's
desktop; each picture is compared pixel for pixel with the golden picture
of the window at start (or must be all red).

Usage: test_expose.py --kessolo EXE --plain EXE --source-dir DIR
                      --program kessolo|plain --phase counting|red
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402



# A colour the program never draws.
COVER_PIXEL = 0x00C0FF
RED = (250, 0, 0)


class ExposeTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program
        self.phase = xs.CONFIG.phase

    def cover_and_uncover(self, s):
        """Lays a window of another colour over the program's window, past
        its edges, then removes it."""
        conn = s.conn
        x, y = conn.window_origin(s.window())
        w, h = s.size
        cover = conn.cover(x - 10, y - 10, w + 20, h + 20, COVER_PIXEL)
        # The window lies under it once the cover is the topmost window shown.
        self.assertTrue(xs.wait_for(lambda: conn.toplevel_windows()[-1][0] == cover,
                                    5), "the cover never lay over the window")
        conn.destroy_window(cover)

    def minimise_and_restore(self, s):
        window = s.window()
        s.xdotool("windowminimize", "--sync", window)
        deadline = xs.Deadline(10)
        while any(w == window for w, _, _ in s.conn.toplevel_windows()):
            self.assertFalse(deadline.expired(), "the window was not minimised")
            time.sleep(0.02)
        s.xdotool("windowactivate", "--sync", window)
        s.window(timeout=5)
        # Mapped again; the server can read its pixels once it is on screen.
        deadline = xs.Deadline(10)
        while True:
            try:
                s.capture()
                return
            except AssertionError:
                self.assertFalse(deadline.expired(), "the window was not restored")
                time.sleep(0.02)

    def run_case(self, disturb):
        start = "%s-start" % self.program  # the golden picture of the window at start
        with xs.Session(self.program, window_manager=True) as s:
            s.window()
            s.watcher.wait_caption("0/180", 5)
            if self.phase == "counting":
                s.wait_picture(xs.golden(start), timeout=5, name="before")
                painted = s.stdout().count(b"Box::paint()")
                disturb(s)
                # Nothing repaints the widgets on its own while counting: what
                # shows now was presented again from the display surface. A
                # picture that is not presented again stays wrong for good.
                s.wait_picture(xs.golden(start), timeout=3, name="after")
                self.assertEqual(s.stdout().count(b"Box::paint()"), painted,
                                 "the widgets were painted again for it")
            else:
                s.choose("0.5", 30)
                s.watcher.wait_caption("Tee fertig", 35)
                # The red lasts three seconds: all of this fits in them.
                s.wait_uniform(RED, 1.0, name="red-before")
                disturb(s)
                s.wait_uniform(RED, 1.0, name="red-after")
                _, rc = s.watcher.wait_exit(10)
                self.assertEqual(rc, 0, s.output_summary())

    def test_covered_then_uncovered(self):
        self.run_case(self.cover_and_uncover)

    def test_minimised_then_restored(self):
        self.run_case(self.minimise_and_restore)


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--phase", choices=["counting", "red"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

# SPDX-License-Identifier: MIT
"""Two timers side by side under a window manager (openbox): the window
manager places each window, so a second instance does not open on top of
the first. A position the user asks for (SDL_VIDEO_WINDOW_POS) or centring
(SDL_VIDEO_CENTERED) is kept, for both instances alike.

Usage: test_placement.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

SCREEN = (800, 600)  # the harness's Xvfb


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class PlacementTest(unittest.TestCase):
    def setUp(self):
        if subprocess.run(["sh", "-c", "command -v openbox"], stdout=subprocess.DEVNULL).returncode:
            self.skipTest("openbox is not installed")

    def two_frames(self, settings):
        """Starts the program twice with the settings on one desktop; returns
        the two frames' rectangles, first instance first."""
        s = xs.Session("kessolo", window_manager=True)
        for name in ("SDL_VIDEO_WINDOW_POS", "SDL_VIDEO_CENTERED"):
            s.env.pop(name, None)
        s.env.update(settings)
        with s, xs.Desktop(s.xvfb.display) as desk:
            first = s.window()
            s.watcher.wait_caption("0/180", 5)
            second_proc = subprocess.Popen([xs.program_path("kessolo")], cwd=s.cwd, env=s.env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            try:
                def second():
                    others = [w for w, width, height in s.conn.toplevel_windows()
                              if (width, height) == s.size and w != first]
                    return others[0] if others else None

                self.assertTrue(xs.wait_for(lambda: second() is not None, 10 * xs.SLOWDOWN),
                                "no second window")
                # Settled: the same place twice, a quarter of a second apart
                # (the window may be withdrawn and mapped again meanwhile).
                rects = None
                for _ in range(40):
                    other = second()
                    now = other and (desk.geometry(desk.frame(first)),
                                     desk.geometry(desk.frame(other)))
                    if now and now == rects:
                        break
                    rects = now
                    time.sleep(0.25)
                self.assertTrue(rects, "the second window did not settle")
                sys.stderr.write("%s: frames at %s and %s\n" % (settings, rects[0], rects[1]))
                return rects
            finally:
                second_proc.kill()
                second_proc.wait()

    def test_window_manager_places_the_second_beside_the_first(self):
        a, b = self.two_frames({})
        self.assertFalse(overlap(a, b), "the windows cover each other: %s and %s" % (a, b))

    def test_position_asked_for(self):
        a, b = self.two_frames({"SDL_VIDEO_WINDOW_POS": "40,50"})
        self.assertEqual(a[:2], (40, 50))
        self.assertEqual(b[:2], (40, 50))

    def test_centring_asked_for(self):
        a, b = self.two_frames({"SDL_VIDEO_CENTERED": "1"})
        self.assertEqual(a, b)
        cx, cy = a[0] + a[2] / 2, a[1] + a[3] / 2
        self.assertLess(abs(cx - SCREEN[0] / 2), 30, a)
        self.assertLess(abs(cy - SCREEN[1] / 2), 30, a)


if __name__ == "__main__":
    xs.main()

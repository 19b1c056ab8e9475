# SPDX-License-Identifier: MIT
"""Two timers side by side under a window manager (openbox unless --wm
names another): the window manager places each window, so a second instance
does not open on top of the first. A position the user asks for
(SDL_VIDEO_WINDOW_POS) or centring (SDL_VIDEO_CENTERED) is kept, for both
instances alike. Window managers whose own policy centres every new window
(CENTRING) are not asked to do otherwise: there both windows in the middle
of the screen, with no position asked for, pass as well.

Usage: test_placement.py --kessolo EXE --plain EXE --source-dir DIR [--wm NAME]
                         [test names]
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
# Their default placement puts every new window in the middle of the screen.
CENTRING = {"xfwm4", "kwin"}


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def visible_frame(desk, window):
    """The window with the frame the user sees around it: the client's
    rectangle grown by _NET_FRAME_EXTENTS where the window manager sets them
    (metacity's frame window also holds invisible resize borders, which
    may overlap), otherwise the frame window's rectangle."""
    extents = desk.values(window, "_NET_FRAME_EXTENTS")
    if len(extents) != 4:
        return desk.geometry(desk.frame(window))
    left, right, top, bottom = extents
    x, y, w, h = desk.geometry(window)
    return x - left, y - top, w + left + right, h + top + bottom


class PlacementTest(unittest.TestCase):
    def setUp(self):
        xs.need(self, xs.wm_installed(xs.CONFIG.wm), xs.wm_describe(xs.CONFIG.wm))

    def two_frames(self, settings):
        """Starts the program twice with the settings on one desktop; returns
        the two frames' rectangles, first instance first."""
        s = xs.Session("kessolo", window_manager=xs.CONFIG.wm)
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

                self.assertTrue(xs.wait_for(lambda: second() is not None, 10),
                                "no second window")
                # Settled: the same place twice, a quarter of a second apart
                # (the window may be withdrawn and mapped again meanwhile).
                rects = None
                for _ in range(40):
                    other = second()
                    now = other and (visible_frame(desk, first), visible_frame(desk, other))
                    if now and now == rects:
                        break
                    rects = now
                    time.sleep(0.25)
                self.assertTrue(rects, "the second window did not settle")
                self.position_flags = [(desk.values(w, "WM_NORMAL_HINTS") or [0])[0]
                                       & (xs.US_POSITION | xs.P_POSITION) for w in (first, other)]
                sys.stderr.write("%s, %s: frames at %s and %s\n"
                                 % (xs.CONFIG.wm, settings, rects[0], rects[1]))
                return rects
            finally:
                second_proc.kill()
                second_proc.wait()

    def test_window_manager_places_the_second_beside_the_first(self):
        a, b = self.two_frames({})
        if xs.CONFIG.wm in CENTRING and overlap(a, b):
            # Only where the program left the place to the window manager
            # and both sit in the middle, as that policy puts them.
            self.assertEqual(self.position_flags, [0, 0], "a position is still asked for")
            for r in (a, b):
                self.assertLess(abs(r[0] + r[2] / 2 - SCREEN[0] / 2), 30, r)
                self.assertLess(abs(r[1] + r[3] / 2 - SCREEN[1] / 2), 30, r)
            sys.stderr.write("%s centres every new window by its own policy (frames at %s and %s)\n"
                             % (xs.CONFIG.wm, a, b))
            return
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


def add_arguments(parser):
    parser.add_argument("--wm", choices=sorted(xs.WINDOW_MANAGERS), default="openbox")


if __name__ == "__main__":
    xs.main(add_arguments)

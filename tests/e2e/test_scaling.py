# SPDX-License-Identifier: MIT
"""A larger window for large screens. With sdl12-compat the window is shown
at the scale the user asks for (SDL12COMPAT_WINDOW_SCALING) or the desktop
announces (GDK_SCALE 2, 3 or 4), every pixel a sharp square (nearest
neighbour, unless the user chose another SDL12COMPAT_SCALE_METHOD), clicks
land where the knobs are shown, and the memory stays small. Classic SDL
cannot scale: there the window keeps its size.

Usage: test_scaling.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# Peak resident memory of the scaled window (measured about 11.2 MB).
PEAK_RSS_LIMIT_KB = 12 * 1024

# (settings, the scale the window must come out at with sdl12-compat)
CASES = [
    ({"GDK_SCALE": "2"}, 2),
    ({"GDK_SCALE": "3"}, 3),
    ({"SDL12COMPAT_WINDOW_SCALING": "2"}, 2),
    # the user's own setting wins over the desktop's
    ({"GDK_SCALE": "2", "SDL12COMPAT_WINDOW_SCALING": "1"}, 1),
    # only the integer scales 2, 3 and 4
    ({"GDK_SCALE": "1"}, 1),
    ({"GDK_SCALE": "2.5"}, 1),
    ({"GDK_SCALE": "8"}, 1),
]


def scaled(picture, n):
    """The picture with every pixel repeated n times in both directions."""
    rows = []
    for y in range(picture.height):
        row = b"".join(picture.rgb[(y * picture.width + x) * 3:(y * picture.width + x) * 3 + 3] * n
                       for x in range(picture.width))
        rows.append(row * n)
    return xs.Picture(picture.width * n, picture.height * n, b"".join(rows))


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for process %d" % pid)


class ScalingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.classic = xs.loads_classic_sdl("kessolo")
        cls.expected = xs.golden("kessolo-start")

    def session(self, settings, scale):
        s = xs.Session("kessolo")
        for name in ("GDK_SCALE", "SDL12COMPAT_WINDOW_SCALING", "SDL12COMPAT_SCALE_METHOD"):
            s.env.pop(name, None)
        s.env.update(settings)
        # The harness looks for the window by its size.
        width, height = xs.WINDOW_SIZE["kessolo"]
        s.size = (width * scale, height * scale)
        return s

    def test_window_scale(self):
        for settings, scale in CASES:
            if self.classic:
                scale = 1
            with self.subTest(settings=settings), self.session(settings, scale) as s:
                s.watcher.wait_caption("0/180", 5)
                s.wait_picture(scaled(self.expected, scale), timeout=3,
                               name="scale-%d" % scale)

    def test_click_on_a_scaled_knob(self):
        if self.classic:
            self.skipTest("classic SDL cannot scale the window")
        with self.session({"GDK_SCALE": "2"}, 2) as s:
            s.watcher.wait_caption("0/180", 5)
            s.wait_picture(scaled(self.expected, 2), timeout=3, name="scaled")
            x, y = xs.knob_label_point("0.5")
            # the middle of the shown pixel
            s.click(2 * x + 1, 2 * y + 1)
            s.wait_picture(scaled(xs.golden("kessolo-selected-1"), 2), timeout=2,
                           name="scaled-after-choice")
            self.assertTrue(s.watcher.wait_total(30, 2),
                "the total did not become 30 s: %s" % s.watcher.caption_list())
            if not xs.SANITIZERS:  # sanitizers need far more memory
                peak = peak_rss_kb(s.proc.pid)
                sys.stderr.write("peak RSS of the scaled window: %d kB\n" % peak)
                self.assertLess(peak, PEAK_RSS_LIMIT_KB)

    def test_scale_method_chosen_by_the_user(self):
        if self.classic:
            self.skipTest("classic SDL cannot scale the window")
        with self.session({"SDL12COMPAT_WINDOW_SCALING": "2", "SDL12COMPAT_SCALE_METHOD": "linear"},
                          2) as s:
            s.watcher.wait_caption("0/180", 5)
            sharp = scaled(self.expected, 2)
            # Filtering mixes the grey, white and black of the window into
            # shades of its own.
            deadline = xs.Deadline(3)
            while True:
                got = s.capture()
                if (got.width, got.height) == s.size and got.colours() - sharp.colours():
                    break
                self.assertFalse(deadline.expired(), "the window is not filtered: colours %s"
                                % sorted(got.colours()))
                time.sleep(0.05)


if __name__ == "__main__":
    xs.main()

# SPDX-License-Identifier: MIT
"""The window carries the program's teacup icon, pixel for pixel the
committed 48x48 PNG: as _NET_WM_ICON (sdl12-compat; SDL2 writes the ARGB
pixels) or as the WM_HINTS icon pixmap with its mask (classic SDL). The PNG
is decoded by the test (the harness's PNG reader), so the oracle is the file
the desktop entry installs, not the table built into the program.

Usage: test_icon.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

ICON_PNG = "data/icons/hicolor/48x48/apps/kessolo.png"


def read_png_rgba(path):
    """(width, height, [(r, g, b, a), ...] row by row) of an 8-bit RGBA PNG."""
    width, height, channels, data = xs.read_png_pixels(path)
    assert channels == 4, path
    return width, height, [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


class IconTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.size, _, cls.expected = read_png_rgba(os.path.join(xs.CONFIG.source_dir, ICON_PNG))
        # The drawing is not blank: a test against an empty icon would pass
        # for a window without one.
        assert len({p for p in cls.expected if p[3]}) > 10

    def test_window_icon_is_the_teacup(self):
        for program in ("kessolo", "plain"):
            with self.subTest(program=program), xs.Session(program) as s, \
                    xs.Desktop(s.xvfb.display) as desk:
                window = s.window()
                s.watcher.wait_caption("0/180", 5)
                hints = desk.values(window, "WM_HINTS")
                net_icon = desk.values(window, "_NET_WM_ICON")
                has_pixmap = bool(hints) and hints[0] & xs.ICON_PIXMAP_HINT and hints[3]
                self.assertTrue(net_icon or has_pixmap,
                                "neither _NET_WM_ICON nor an icon pixmap in WM_HINTS %s" % hints)
                if net_icon:
                    self.check_net_wm_icon(net_icon)
                if has_pixmap:
                    mask = hints[7] if hints[0] & xs.ICON_MASK_HINT else None
                    self.check_icon_pixmap(desk, hints[3], mask)

    def check_net_wm_icon(self, values):
        """_NET_WM_ICON: width, height, then one 0xAARRGGBB per pixel, for
        one or more sizes; ours is the 48x48 one."""
        icons, i = {}, 0
        while i + 2 <= len(values):
            w, h = values[i], values[i + 1]
            icons[(w, h)] = values[i + 2:i + 2 + w * h]
            i += 2 + w * h
        self.assertIn((self.size, self.size), icons, "sizes %s" % list(icons))
        got = icons[(self.size, self.size)]
        want = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in self.expected]
        diffs = [(k % self.size, k // self.size, "%08x" % g, "%08x" % w)
                 for k, (g, w) in enumerate(zip(got, want)) if g != w]
        self.assertEqual(diffs, [], "%d pixels differ (x, y, got, want): %s"
                         % (len(diffs), diffs[:8]))

    def check_icon_pixmap(self, desk, pixmap, mask):
        """The icon pixmap has no alpha: its mask keeps exactly the pixels
        that are at least half opaque (alpha 128 or more), and those show
        the PNG's colours, not blended with anything."""
        size = desk.drawable_size(pixmap)
        self.assertIsNotNone(size, "icon pixmap 0x%x does not exist" % pixmap)
        self.assertEqual(size[:2], (self.size, self.size))
        self.assertEqual(size[2], 24, "icon pixmap of depth %d" % size[2])
        pixels = desk.pixmap_pixels(pixmap, self.size, self.size)
        self.assertIsNotNone(mask, "icon pixmap without a mask")
        bits = desk.pixmap_pixels(mask, self.size, self.size)
        diffs = []
        for k, (r, g, b, a) in enumerate(self.expected):
            x, y = k % self.size, k // self.size
            if bool(bits[y][x]) != (a >= 128):
                diffs.append((x, y, "mask %d" % bits[y][x], "alpha %d" % a))
            elif a and pixels[y][x] != (r << 16 | g << 8 | b):
                diffs.append((x, y, "%06x" % pixels[y][x], "%02x%02x%02x" % (r, g, b)))
        self.assertEqual(diffs, [], "%d pixels differ (x, y, got, want): %s"
                         % (len(diffs), diffs[:8]))


if __name__ == "__main__":
    xs.main()

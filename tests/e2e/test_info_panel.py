"""kessolo's info button swaps the steeping times for the info panel and
back; while the panel is shown, a click where a knob was changes nothing.

Usage: test_info_panel.py --kessolo EXE --plain EXE --tool EXE --source-dir DIR
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402


class InfoPanelTest(unittest.TestCase):
    def next_caption(self, s, after, timeout=2.5):
        """The first caption that appears after time `after`."""
        ok = s.watcher.wait_until(
            lambda w: any(t > after for t, _ in w.captions), timeout)
        self.assertTrue(ok, "no caption after the click; seen %s" % s.watcher.caption_list())
        return next(c for t, c in s.watcher.captions if t > after)

    def click_between_ticks(self, s, x, y):
        """Clicks right after a caption change, far from the next tick, and
        returns the count shown at the click."""
        last = s.watcher.captions[-1][0]
        s.watcher.wait_until(lambda w: w.captions[-1][0] > last, 1.5)
        shown = xs.parse_count(s.watcher.current_caption())
        self.assertIsNotNone(shown, "caption %r" % s.watcher.current_caption())
        time.sleep(0.1)
        s.click(x, y)
        return shown, time.monotonic()

    def test_toggle_and_hidden_knobs(self):
        first = xs.expected_picture("kessolo")
        panel = xs.expected_picture("kessolo-info")

        with xs.Session("kessolo") as s:
            s.watcher.wait_caption("0/180", 5)
            s.wait_picture(first, timeout=2, name="first-picture")

            # Top-left corner of the button's click area, where its label
            # has no pixels.
            s.click(*xs.INFO_BUTTON_POINTS[0])
            s.wait_picture(panel, timeout=1, name="info-panel")

            # "0.5" is where the first knob was: the hidden group takes no click.
            (n, total), clicked = self.click_between_ticks(s, *xs.knob_label_point("0.5"))
            self.assertEqual(total, 180)
            self.assertEqual(self.next_caption(s, clicked), "%d/180" % (n + 1))
            s.wait_picture(panel, timeout=0, name="info-panel-after-knob-click")

            # Bottom-right corner of the click area: back to the first picture.
            (n, total), clicked = self.click_between_ticks(s, *xs.INFO_BUTTON_POINTS[-1])
            s.wait_picture(first, timeout=1, name="restored")
            self.assertEqual(self.next_caption(s, clicked), "%d/180" % (n + 1))


if __name__ == "__main__":
    xs.main()

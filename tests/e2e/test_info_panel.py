# SPDX-License-Identifier: MIT
"""kessolo's info button swaps the steeping times for the info panel and
back; while the panel is shown, a click where a knob was changes nothing;
a click outside the window never reaches the button in its corner.

Usage: test_info_panel.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import signal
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
        s.click(x, y)
        return shown, time.monotonic()

    def test_toggle_and_hidden_knobs(self):
        with xs.Session("kessolo") as s:
            s.watcher.wait_caption("0/180", 5)
            s.wait_picture(xs.golden("kessolo-start"), timeout=2, name="first-picture")

            # Top-left corner of the button's click area, where its label
            # has no pixels.
            s.click(*xs.INFO_BUTTON_POINTS[0])
            s.wait_picture(xs.golden("kessolo-info"), timeout=1, name="info-panel")

            # "0.5" is where the first knob was: the hidden group takes no click.
            (n, total), clicked = self.click_between_ticks(s, *xs.knob_label_point("0.5"))
            self.assertEqual(total, 180)
            self.assertEqual(self.next_caption(s, clicked), "%d/180" % (n + 1))
            s.wait_picture(xs.golden("kessolo-info"), timeout=0, name="info-panel-after-knob-click")

            # Bottom-right corner of the click area: back to the first picture.
            (n, total), clicked = self.click_between_ticks(s, *xs.INFO_BUTTON_POINTS[-1])
            s.wait_picture(xs.golden("kessolo-start"), timeout=1, name="restored")
            self.assertEqual(self.next_caption(s, clicked), "%d/180" % (n + 1))

    def test_click_outside_after_a_late_press(self):
        """Taking a press must not leave the pointer held by the window until
        the program takes the release: a click made outside in between would
        reach the window at the nearest edge, and past the bottom-right
        corner that is the info button. The program is stopped right after
        it took a press, so that the release, a move out past that corner
        and a click there all happen before it reads the release."""
        with xs.Session("kessolo") as s:
            s.watcher.wait_caption("0/180", 5)
            s.wait_picture(xs.golden("kessolo-start"), timeout=2, name="first-picture")
            window = s.window()

            paints = s.stdout().count(b"RadBottGrup::paint()\n")
            s.xdotool("mousemove", "--window", window, *xs.knob_label_point("5.0"),
                      "mousedown", 1)
            self.assertTrue(s.watcher.wait_until(
                lambda w: s.stdout().count(b"RadBottGrup::paint()\n") > paints, 2),
                "the press on 5.0 was not taken\n" + s.output_summary())

            os.kill(s.proc.pid, signal.SIGSTOP)
            try:
                width, height = s.size
                x, y = s.conn.window_origin(window)
                outside = (x + width + 20, y + height + 20)
                s.xdotool("mouseup", 1, "mousemove", "--window", window,
                          width + 20, height + 20, "click", 1)
                # The server has handled the events: the pointer is out there.
                self.assertTrue(xs.wait_for(lambda: s.conn.pointer_position() == outside,
                                            2), "the pointer never left the window")
                s.conn.sync()
            finally:
                os.kill(s.proc.pid, signal.SIGCONT)

            self.assertTrue(s.watcher.wait_total(300, 2.5),
                "no n/300 caption after the click on 5.0; captions %r" % s.watcher.caption_list())
            # One more click on 5.0, which changes nothing but repaints the
            # group: once it has, every event before it, the outside click
            # included, has been handled. Had the outside click opened the
            # info panel, the hidden group takes no click, and the picture
            # below shows the panel.
            paints = s.stdout().count(b"RadBottGrup::paint()\n")
            s.click(*xs.knob_label_point("5.0"))
            s.watcher.wait_until(lambda w: s.stdout().count(b"RadBottGrup::paint()\n") > paints, 2)
            s.wait_picture(xs.golden("kessolo-selected-10"), timeout=1, name="after-outside-click")
            self.assertIsNone(s.proc.poll(), "the program ended\n" + s.output_summary())


if __name__ == "__main__":
    xs.main()

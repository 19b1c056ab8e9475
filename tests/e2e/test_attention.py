# SPDX-License-Identifier: MIT
"""The alarm reaches a user who is not looking, under a window manager
(openbox): "0.5" is chosen, then the window is minimised or covered by
another window; at the alarm it is shown again and raised above the others
(all red), without taking the keyboard focus, with the urgency hint set,
_NET_WM_STATE_DEMANDS_ATTENTION asked for and the display's bell rung once.

Usage: test_attention.py --kessolo EXE --plain EXE --source-dir DIR
                         --program kessolo|plain --case minimised|covered
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

RED = (250, 0, 0)
ALARM = "Tee fertig"
# From the alarm caption to the window shown on top, all red.
PROMPT = xs.scaled(0.5)


class AttentionTest(unittest.TestCase):
    def setUp(self):
        xs.need(self, xs.wm_installed("openbox"), xs.wm_describe("openbox"))

    def test_alarm_asks_for_attention(self):
        program = xs.CONFIG.program
        with xs.Session(program, window_manager=True) as s, xs.Desktop(s.xvfb.display) as desk:
            listener = xs.RootListener(s.xvfb.display)
            listener.start()
            try:
                self.check_alarm(s, desk, listener)
            finally:
                # before the server goes away: Xlib ends the process when a
                # connection it reads from breaks
                listener.stop()

    def check_alarm(self, s, desk, listener):
        program = s.program
        window = s.window()
        s.watcher.wait_caption("0/180", 5)
        hints_before = desk.wm_hints_flags(window)
        self.assertTrue(xs.wait_settled(desk, window, 5), "the window keeps moving")
        s.click(*xs.knob_label_point("0.5"))
        self.assertTrue(s.watcher.wait_total(30, 3),
            "the total did not become 30 s: %s" % s.watcher.caption_list())

        place = desk.geometry(desk.frame(window))
        front = getattr(self, "put_away_" + xs.CONFIG.case)(s, desk, window)

        t_alarm = s.watcher.wait_caption(ALARM, 35)
        self.assertIsNone(s.proc.poll(), s.output_summary())
        t_seen = self.wait_shown_on_top(s, desk, window, front, t_alarm)
        sys.stderr.write("%s, %s: all red and on top %.3f s after the alarm caption\n"
                         % (program, xs.CONFIG.case, t_seen - t_alarm))

        # Setting the video mode again at the alarm does not move it.
        self.assertEqual(desk.geometry(desk.frame(window)), place)
        # The program takes no keyboard focus: the window in front keeps
        # it, and so openbox keeps the attention state too.
        if front is not None:
            self.assertTrue(desk.holds_focus(front), "the keyboard focus left the window in front "
                            "0x%x for 0x%x (ours is 0x%x)" % (front, desk.focus(), window))
            self.assertIn("_NET_WM_STATE_DEMANDS_ATTENTION", desk.net_wm_state(window))

        flags = desk.wm_hints_flags(window)
        self.assertTrue(flags & xs.URGENCY_HINT, "WM_HINTS flags 0x%x" % flags)
        self.assertEqual(flags & hints_before, hints_before,
                         "hints lost: before 0x%x, after 0x%x" % (hints_before, flags))

        # The request reaches the window manager (which drops the state
        # again once the window has the focus).
        demands = desk.atom("_NET_WM_STATE_DEMANDS_ATTENTION")
        self.assertTrue(xs.wait_for(lambda: any(
            w == window and action == 1 and demands in (a, b)
            for _, w, action, a, b in listener.snapshot()[1]), 1.0),
            "no _NET_WM_STATE add DEMANDS_ATTENTION request; seen %s" % (listener.snapshot()[1],))

        # One bell, at the alarm, none before it.
        self.assertTrue(xs.wait_for(lambda: listener.snapshot()[0], 1.0), "no bell")
        time.sleep(0.3)
        bells = listener.snapshot()[0]
        self.assertEqual(len(bells), 1, "bells at %s, alarm at %.3f" % (bells, t_alarm))
        self.assertAlmostEqual(bells[0], t_alarm, delta=PROMPT)

        t_exit, rc = s.watcher.wait_exit(5)
        self.assertEqual(rc, 0, s.output_summary())
        self.assertAlmostEqual(t_exit - t_alarm, 3, delta=xs.scaled(0.5))
        self.assertEqual(xs.own_stderr_lines(s.stderr()), [])

    # -- the two ways of not seeing the window ---------------------------------

    def put_away_minimised(self, s, desk, window):
        s.xdotool("windowminimize", window)
        self.assertTrue(xs.wait_for(lambda: desk.wm_state(window) == xs.ICONIC_STATE
                                    and not desk.viewable(window), 3),
                        "the window did not become minimised")
        return None

    def put_away_covered(self, s, desk, window):
        cover = desk.cover(800, 600)
        self.assertTrue(xs.wait_for(lambda: desk.holds_focus(cover)
                                    and desk.stacked_above(cover, window), 3),
                        "the covering window did not come to the front with the focus")
        return cover

    # -- checks ------------------------------------------------------------------

    def wait_shown_on_top(self, s, desk, window, front, t_alarm):
        """Waits until the window is viewable, above `front` (if any) and all
        red; returns when that was first seen."""
        deadline = t_alarm + PROMPT
        while True:
            now = time.monotonic()
            ok = desk.viewable(window) and (front is None or desk.stacked_above(window, front))
            if ok:
                try:
                    picture = s.capture()
                except AssertionError:  # unmapped again between the look and the capture
                    picture = None
                if picture and (picture.width, picture.height) == s.size and picture.colours() == {bytes(RED)}:
                    return now
            if now > deadline:
                break
            time.sleep(0.01)
        state = ("viewable" if desk.viewable(window) else "not viewable") + (
            "" if front is None else (", above the cover" if desk.stacked_above(window, front)
                                      else ", below the cover"))
        if desk.viewable(window):
            s.wait_uniform(RED, 0, name="after-alarm")
        self.fail("%.1f s after the alarm the window is %s" % (PROMPT, state))


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--case", choices=["minimised", "covered"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

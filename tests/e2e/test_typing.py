# SPDX-License-Identifier: MIT
"""The alarm takes no keys from the user, under one window manager: while
the user types into another window (one key every 0.2 s, from three seconds
before the alarm to a second before the end), every key reaches that
window, with the timer's window minimised, covered by the window typed into,
or in plain view beside it. The alarm still shows the window again, above
the others and all red, with the urgency hint set.

The "restart" case minimises the window and then replaces the window manager
by a new one (as after a change of its settings): a minimised window is then
kept mapped inside an unmapped frame, and the alarm must still bring it back.

Usage: test_typing.py --kessolo EXE --plain EXE --source-dir DIR
                      --wm NAME --case minimised|covered|shown|restart
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

PROGRAM = "plain"
RED = (250, 0, 0)
ALARM = "Tee fertig"
KEY_INTERVAL = 0.2
XK_A = 0x61
SCREEN = (1000, 600)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class TypingTest(unittest.TestCase):
    def setUp(self):
        self.wm = xs.CONFIG.wm
        xs.need(self, xs.wm_installed(self.wm), xs.wm_describe(self.wm))

    def test_keys_reach_the_window_typed_into(self):
        with xs.Session(PROGRAM, window_manager=self.wm, screen_size=SCREEN) as s, \
                xs.Desktop(s.xvfb.display) as desk:
            try:
                self.input = xs.FakeInput(desk)
            except xs.FakeInputUnavailable as e:
                xs.missing(self, str(e))
            self.typist = None
            try:
                self.run_trial(s, desk)
            finally:
                # before the server goes away: Xlib ends the process when a
                # connection it reads from breaks
                if self.typist:
                    self.typist.stop()

    def run_trial(self, s, desk):
        case = xs.CONFIG.case
        window = s.window()
        s.watcher.wait_caption("0/180", 5)
        self.assertTrue(xs.wait_settled(desk, window, 5), "the window keeps moving")
        s.choose("0.5", 30, timeout=3)

        if case in ("minimised", "restart"):
            s.xdotool("windowminimize", window)
            self.assertTrue(xs.wait_for(lambda: desk.wm_state(window) == xs.ICONIC_STATE
                                        and not desk.viewable(window), 3),
                            "the window did not become minimised")
        if case == "restart":
            s.wm.restart()
            time.sleep(0.5)
            self.assertIsNone(s.proc.poll(), "the program ended when the window manager was "
                              "replaced\n%s" % s.output_summary())
            self.assertEqual(desk.wm_state(window), xs.ICONIC_STATE,
                             "the new %s did not keep the window minimised" % self.wm)
            self.assertFalse(desk.viewable(window), "the window is shown after the restart")

        size = SCREEN if case == "covered" else (300, 200)
        typist = self.typist = xs.Typist(s.xvfb.display, *size)
        typist.start()
        self.assertTrue(xs.wait_settled(desk, typist.window, 5),
                        "the window typed into keeps moving")
        if case == "shown":
            self.put_beside(desk, window, typist.window)
        self.give_focus(desk, typist.window)
        tx, ty, tw, th = desk.geometry(typist.window)
        # The pointer rests on the window typed into, away from the timer's.
        corner = (tx + tw - 5, ty + th - 5)
        self.input.move(*corner)
        desk.sync()
        if case == "covered":
            self.assertTrue(desk.stacked_above(typist.window, window), "the timer is not covered")
            self.assertFalse(overlap(desk.geometry(desk.frame(window)), (*corner, 1, 1)))

        # Typing from three seconds before the alarm to a second before the
        # end.
        s.watcher.wait_caption("27/30", 35)
        keycode = desk.keycode(XK_A)
        front = typist.window if case == "covered" else None
        sent, t_alarm, t_shown, next_key = 0, None, None, time.monotonic()
        while t_alarm is None or time.monotonic() < t_alarm + 2.0:
            self.input.key(keycode, True)
            self.input.key(keycode, False)
            desk.sync()
            sent += 1
            next_key += KEY_INTERVAL
            if t_alarm is None:
                t_alarm = s.watcher.caption_time(ALARM)
            elif t_shown is None and self.shown(s, desk, window, front):
                t_shown = time.monotonic()
            time.sleep(max(0.0, next_key - time.monotonic()))
            self.assertLess(sent, 60, "no alarm after %d keys: %s"
                            % (sent, s.watcher.caption_list()[-3:]))
        if t_shown is None:
            self.fail("after the alarm the timer's window is %s (WM_STATE %s)"
                      % (self.describe(s, desk, window, front), desk.wm_state(window)))
        flags = desk.wm_hints_flags(window)
        xs.wait_for(lambda: typist.count() >= sent, 0.5)
        got = typist.count()
        sys.stderr.write("typing trial, %s, %s SDL, %s: %d keys sent, %d reached the window "
                         "typed into; shown again %.2f s after the alarm caption\n"
                         % (self.wm, "classic" if xs.loads_classic_sdl(PROGRAM) else "sdl12-compat",
                            case, sent, got, t_shown - t_alarm))

        self.assertEqual(got, sent, "%d of %d keys went elsewhere; the focus is on 0x%x "
                         "(the timer's window is 0x%x)" % (sent - got, sent, desk.focus(), window))
        self.assertTrue(desk.holds_focus(typist.window), "the focus left the window typed into")
        self.assertTrue(flags & xs.URGENCY_HINT, "WM_HINTS flags 0x%x" % flags)
        t_exit, rc = s.watcher.wait_exit(5)
        self.assertEqual(rc, 0, s.output_summary())
        self.assertEqual(xs.own_stderr_lines(s.stderr()), [])

    # -- the window typed into ---------------------------------------------------

    def put_beside(self, desk, window, typist):
        """Moves the window typed into to the side of the screen with more
        room, so that both are in plain view."""
        x, y, w, h = desk.geometry(desk.frame(window))
        target = (SCREEN[0] - 320, 20) if x + w / 2 < SCREEN[0] / 2 else (10, 20)
        desk.move(typist, *target)
        self.assertTrue(xs.wait_for(lambda: not overlap(desk.geometry(desk.frame(window)),
                                                        desk.geometry(desk.frame(typist))),
                                    3),
                        "the two windows overlap: %s and %s" % (
                            desk.geometry(desk.frame(window)), desk.geometry(desk.frame(typist))))

    def give_focus(self, desk, typist):
        """Window managers focus a new window; where one did not, the test
        asks for it as a pager would (_NET_ACTIVE_WINDOW, source 2)."""
        if xs.wait_for(lambda: desk.holds_focus(typist), 2):
            return
        desk.activate(typist)
        self.assertTrue(xs.wait_for(lambda: desk.holds_focus(typist), 3),
                        "the window typed into did not get the focus (it is on 0x%x)"
                        % desk.focus())

    # -- checks ------------------------------------------------------------------

    def shown(self, s, desk, window, front):
        """True when the window is viewable, above `front` (if any) and all red."""
        if not desk.viewable(window) or (front and not desk.stacked_above(window, front)):
            return False
        try:
            picture = s.capture()
        except AssertionError:  # gone between the look and the capture
            return False
        return picture.colours() == {bytes(RED)}

    def describe(self, s, desk, window, front):
        if not desk.viewable(window):
            return "not viewable"
        try:
            colours = s.capture().colours()
        except AssertionError:
            colours = set()
        return "viewable, %s%s" % (
            "all red" if colours == {bytes(RED)} else "%d colours" % len(colours),
            "" if front is None else (", above the window typed into"
                                      if desk.stacked_above(window, front) else ", below it"))


def add_arguments(parser):
    parser.add_argument("--wm", choices=sorted(xs.WINDOW_MANAGERS), required=True)
    parser.add_argument("--case", choices=["minimised", "covered", "shown", "restart"],
                        required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

# SPDX-License-Identifier: MIT
"""The event loop sleeps between the ticks; whatever needs it must still
wake it at once: input that arrives as it is about to sleep, input that an
update of the caption has read into Xlib's own queue, a quit signal, a held
key repeating, and a partial update of the window, which sdl12-compat only
shows on a later pump. Timing is asserted generously: each fault caught
here holds its event until the next tick or longer (about a second), far
past the limits used.

Usage: test_wakeups.py --kessolo EXE --plain EXE --source-dir DIR
                       --program kessolo|plain --blink EXE --post EXE
                       [test names: WakeupTest and KeyRepeatTest for kessolo,
                        WakeupTest and ToolkitWindowTest for kessolo-plain]
"""

import os
import signal
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# An event the loop takes at once is handled within a few milliseconds; one
# held back waits for the next tick, up to a second later.
PROMPT = xs.scaled(0.3)
PRESS_LINE = b"CursLoesch()\n"  # each press (and key) stops the cursor, with this line


class Input:
    """XTEST input in window coordinates on the session's own connection."""

    def __init__(self, test, s):
        try:
            self.fake = xs.FakeInput(s.conn)
        except xs.FakeInputUnavailable as e:
            xs.missing(test, str(e))
        self.conn = s.conn
        self.origin = s.conn.window_origin(s.window())

    def move(self, x, y):
        self.fake.move(self.origin[0] + x, self.origin[1] + y)

    def press(self, x, y):
        self.move(x, y)
        self.fake.button(1, True)
        self.fake.button(1, False)

    def key(self, keysym, down):
        self.fake.key(self.conn.keycode(keysym), down)

    def flush(self):
        self.conn.flush()


def wait_presses(s, count, timeout):
    """Waits until `count` presses have been handled; returns the time it
    took, or None."""
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if s.stdout().count(PRESS_LINE) >= count:
            return time.monotonic() - start
        time.sleep(0.002)
    return None


def wait_count(s, k, timeout):
    """When the caption first showed k seconds elapsed, whatever the total."""
    def when(w):
        return next((t for t, c in list(w.captions) if (xs.parse_count(c) or (None,))[0] == k),
                    None)
    if not s.watcher.wait_until(lambda w: when(w) is not None, timeout):
        raise AssertionError("no caption %d/..; seen %s" % (k, s.watcher.caption_list()))
    return when(s.watcher)


KNOB_POINTS = [xs.knob_label_point(label) for label in ("4.0", "4.5", "5.0", "5.5")]


class WakeupTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program

    def test_burst_whose_last_event_comes_as_the_loop_falls_asleep(self):
        with xs.Session(self.program) as s:
            t0 = s.watcher.wait_caption("0/180", 5)
            inp = Input(self, s)
            handled = s.stdout().count(PRESS_LINE)
            for burst in range(24):
                # Mid-second, so that the next tick is far off.
                k = int(time.monotonic() - t0) + 1
                time.sleep(max(0.0, t0 + k + 0.3 - time.monotonic()))
                # Clicks and motions in groups, with gaps of 0 to 3 ms: the
                # loop is handling, checking or just falling asleep when the
                # next group comes. The last event is a press.
                presses = 3 + burst % 4
                for i in range(presses):
                    for step in range(4):
                        inp.move(30 + 5 * step, 30 + 3 * i)
                    inp.press(*KNOB_POINTS[(burst + i) % len(KNOB_POINTS)])
                    inp.flush()
                    time.sleep(0.001 * ((burst + i) % 4))
                handled += presses
                took = wait_presses(s, handled, PROMPT)
                self.assertIsNotNone(took, "burst %d: the last press was not handled within %.1f s"
                                     % (burst, PROMPT))

    def test_press_that_arrives_with_a_caption_update(self):
        with xs.Session(self.program) as s:
            s.watcher.wait_caption("0/180", 5)
            inp = Input(self, s)
            handled = s.stdout().count(PRESS_LINE)
            # The watcher sees a caption up to about 10 ms after it was set;
            # the presses are spread from 14 ms before that to 6 ms after.
            for n, offset_ms in enumerate(range(-14, 7, 1)):
                k = n + 2
                seen = wait_count(s, k - 1, 3)
                time.sleep(max(0.0, seen + 1.0 + offset_ms / 1000.0 - time.monotonic()))
                inp.press(*KNOB_POINTS[n % len(KNOB_POINTS)])
                inp.flush()
                handled += 1
                self.assertIsNotNone(wait_presses(s, handled, PROMPT),
                                     "a press %+d ms around caption %d was held back" % (offset_ms, k))

    def test_quit_signal_just_after_a_tick(self):
        for run, signum in enumerate([signal.SIGTERM, signal.SIGINT] * 3):
            with self.subTest(run=run, signal=signum.name):
                with xs.Session(self.program) as s:
                    seen = s.watcher.wait_caption("1/180", 5)
                    # Just after the loop has set the caption and gone back
                    # to its check and sleep.
                    time.sleep(max(0.0, seen + 0.001 * run - time.monotonic()))
                    sent = time.monotonic()
                    s.proc.send_signal(signum)
                    exit_time, rc = s.watcher.wait_exit(5)
                    self.assertEqual(rc, 0, s.output_summary())
                    self.assertLess(exit_time - sent, PROMPT)

class KeyRepeatTest(unittest.TestCase):
    """For kessolo: kessolo-plain writes no line for a key."""

    def setUp(self):
        self.program = xs.CONFIG.program
        if self.program != "kessolo":
            self.fail("for --program=kessolo: kessolo-plain writes no line for a key")

    def test_held_key_repeats(self):
        with xs.Session(self.program) as s:
            s.watcher.wait_caption("0/180", 5)
            inp = Input(self, s)
            # The X server's own repeat is turned off (on this private
            # server): each of its repeats would wake the loop by itself.
            # SDL's key repeat, made when the loop pumps, is what is tested.
            s.conn.set_auto_repeat(False)
            s.conn.focus_window(s.window())
            before = s.stdout().count(b"ASD\n")
            inp.key(0x78, 1)  # 'x'
            inp.flush()
            held = 2.0
            time.sleep(held)
            inp.key(0x78, 0)
            inp.flush()
            time.sleep(0.2)
            keys = s.stdout().count(b"ASD\n") - before
            # The press, then a repeat after 555 ms and every 111 ms: 14 in
            # 2 s. Held back until each tick, there would be 2 or 3.
            self.assertGreaterEqual(keys, 8, "%d key events in %.1f s" % (keys, held))

class ToolkitWindowTest(unittest.TestCase):
    """Windows of the toolkit that stand in for kessolo-plain (they have
    its size); they do not depend on the program, and run with the tests
    for kessolo-plain."""

    def test_partial_update_reaches_the_screen(self):
        # The blink window stands in for kessolo-plain (it has its size).
        self.addCleanup(setattr, xs.CONFIG, "plain", xs.CONFIG.plain)
        xs.CONFIG.plain = os.path.abspath(xs.CONFIG.blink)
        red = bytes((255, 0, 0))
        with xs.Session("plain") as s:
            s.watcher.wait_caption("blink", 5)
            self.assertNotIn(red, s.capture().colours())
            s.click(22, 52)  # on the field: the cursor starts blinking
            clicked = time.monotonic()
            # Shown for half a second, then hidden for half a second: each
            # state must show in the window. A line drawn with a partial
            # update that reaches the screen only at the next tick is never
            # seen, because that tick erases it first.
            for want_red in (True, False, True, False):
                deadline = time.monotonic() + 0.5 + PROMPT
                while (red in s.capture().colours()) != want_red:
                    self.assertLess(time.monotonic(), deadline,
                                    "the cursor was never %s (%.2f s after the click)"
                                    % ("shown" if want_red else "hidden",
                                       time.monotonic() - clicked))
                    time.sleep(0.01)

    def test_posts_from_another_thread(self):
        # The post window stands in for kessolo-plain (it has its size). Its
        # other thread posts a user event, then the quit request, each 100 ms
        # after a run of a 700 ms timer; it writes "late" when a run of that
        # timer finds a post still waiting, that is, when the post did not
        # wake the loop (see post_window.cpp).
        with xs.Session("plain", executable=os.path.abspath(xs.CONFIG.post)) as s:
            s.watcher.wait_caption("post", 5)
            s.watcher.wait_exit(10)
            self.assertEqual(s.proc.returncode, 0, s.output_summary())
            lines = [line for line in s.stdout().decode(errors="replace").splitlines()
                     if line.split(" ")[0] in ("taken", "late", "undecided")]
            self.assertEqual([line for line in lines if line.startswith("late")], [],
                             "a post waited for the loop's next deadline: %s" % lines)
            self.assertEqual([line for line in lines if line.startswith("taken")],
                             ["taken user", "taken quit"], lines)
            if any(line.startswith("undecided") for line in lines):
                sys.stderr.write("the poster was held up until a deadline: %s\n" % lines)


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--blink", required=True)
    parser.add_argument("--post", required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

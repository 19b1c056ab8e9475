# SPDX-License-Identifier: MIT
"""A burst of input while the program counts: some three thousand mouse
moves, clicks (on knobs, beside them, outside the window, other buttons
and the wheel) and key presses (arrows, backspace, delete, letters, digits)
within about a second. No tick may be lost or late, the program must not
crash, and afterwards it still takes a click on "5.0".

The events are made with the XTEST extension (libXtst through ctypes),
which delivers them far faster than xdotool could.

Usage: test_burst.py --kessolo EXE --plain EXE --source-dir DIR
                     --program kessolo|plain
"""

import os
import random
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# Caption k must come k seconds after caption 0, within this.
TOLERANCE = 0.1
# The burst runs from BURST_FROM to BURST_TO seconds after caption 0, over
# the tick at 3 s: a steady stream of STREAM_EVENTS mixed events every
# STREAM_INTERVAL seconds, and at SPIKE_AT seconds SPIKE_EVENTS events of
# knob clicks at once. The spike overfills the event queue (SDL 1.2 holds
# 128 events and drops the rest) with clicks, each of which makes the
# program post an event of its own into the full queue and repaint.
#
# The spike lies half-way between two ticks on purpose: the program runs
# its timer through the same queue, so a tick that falls due behind a full
# queue of clicks waits for them (about 30 ms here, more than 100 ms on a
# busy machine), and the test would then measure the machine.
BURST_FROM, BURST_TO = 2.6, 3.6
STREAM_EVENTS, STREAM_INTERVAL = 50, 0.02
SPIKE_EVENTS, SPIKE_AT = 450, 3.4
# Of the knob clicks and key presses sent, at least this share must have
# reached the program, or the burst missed the window. Not all do: both
# SDL 1.2 implementations queue at most 128 events and drop what comes
# while the queue is full, as it is after the spike.
MIN_HANDLED_SHARE = 0.25

# keysyms: arrows, backspace, delete, return, then a-z and 0-9
KEYSYMS = [0xFF51, 0xFF52, 0xFF53, 0xFF54, 0xFF08, 0xFFFF, 0xFF0D] + \
    list(range(0x61, 0x7B)) + list(range(0x30, 0x3A))



class Burst:
    """Sends the burst on one X connection; counts what it sent."""

    def __init__(self, fake, conn, window, size, seed):
        self.fake, self.conn = fake, conn
        self.origin = conn.window_origin(window)
        self.width, self.height = size
        self.rng = random.Random(seed)
        self.keycodes = [k for k in (conn.keycode(s) for s in KEYSYMS) if k]
        self.sent = {"events": 0, "clicks": 0, "knob_clicks": 0, "keys": 0}

    def move(self, x, y):
        """To (x, y) in window coordinates."""
        self.fake.move(self.origin[0] + x, self.origin[1] + y)
        self.sent["events"] += 1

    def press_release_button(self, button):
        self.fake.button(button, True)
        self.fake.button(button, False)
        self.sent["events"] += 2

    def in_window_away_from_info_button(self):
        # The info button (bottom right) would swap the knobs for the info
        # panel; it is left alone so that the click on "5.0" afterwards finds
        # its knob.
        while True:
            x, y = self.rng.randrange(self.width), self.rng.randrange(self.height)
            if not (x >= xs.INFO_BUTTON_POINTS[0][0] - 2 and y >= xs.INFO_BUTTON_POINTS[0][1] - 2):
                return x, y

    def knob_click(self):
        self.move(*xs.knob_label_point(self.rng.choice(xs.LABELS)))
        self.press_release_button(1)
        self.sent["clicks"] += 1
        self.sent["knob_clicks"] += 1

    def one_action(self):
        r = self.rng.random()
        if r < 0.35:      # a move, at times out of the window
            self.move(self.rng.randrange(-30, self.width + 30),
                      self.rng.randrange(-30, self.height + 30))
        elif r < 0.55:    # a left click on a knob
            self.knob_click()
        elif r < 0.65:    # a left click elsewhere in the window
            self.move(*self.in_window_away_from_info_button())
            self.press_release_button(1)
            self.sent["clicks"] += 1
        elif r < 0.70:    # a left click outside the window
            self.move(self.width + 20, self.height + 20)
            self.press_release_button(1)
        elif r < 0.75:    # right button, wheel up and down in the window
            self.move(*self.in_window_away_from_info_button())
            self.press_release_button(self.rng.choice([3, 4, 5]))
            self.sent["clicks"] += 1
        else:             # a key press and release
            code = self.rng.choice(self.keycodes)
            self.fake.key(code, True)
            self.fake.key(code, False)
            self.sent["events"] += 2
            self.sent["keys"] += 1

    def run(self, t0):
        """Sends the burst (times relative to t0, the time of caption 0);
        returns when it began and ended."""
        plan = []
        t = BURST_FROM
        while t < BURST_TO:
            plan.append((t, STREAM_EVENTS, self.one_action))
            t += STREAM_INTERVAL
        plan.append((SPIKE_AT, SPIKE_EVENTS, self.knob_click))
        plan.sort(key=lambda step: step[0])
        began = None
        for at, count, action in plan:
            time.sleep(max(0.0, t0 + at - time.monotonic()))
            began = began or time.monotonic()
            goal = self.sent["events"] + count
            while self.sent["events"] < goal:
                action()
            self.conn.flush()
        self.conn.sync()
        return began, time.monotonic()


class BurstTest(unittest.TestCase):
    def test_burst_while_counting(self):
        program = xs.CONFIG.program
        with xs.Session(program) as s:
            try:
                fake = xs.FakeInput(s.conn)
            except xs.FakeInputUnavailable as e:
                xs.missing(self, str(e))
            t0 = s.watcher.wait_caption("0/180", 5)
            s.watcher.wait_caption("2/180", 4)
            paints_before = s.stdout().count(b"Box::paint()\n")

            # Keys go to the focused window; focusing it by hand keeps the
            # pointer's comings and goings from moving the focus.
            window = s.window()
            s.conn.focus_window(window)
            burst = Burst(fake, s.conn, window, s.size, seed=11)
            began, ended = burst.run(t0)
            took = ended - began
            # The sending itself must not have dragged on (a stalled test machine).
            self.assertLess(took, 1.5, "the burst itself took %.2f s" % took)

            # Wait for three captions past the burst, then check every one so far.
            last = int(ended - t0) + 3
            wait = t0 + last + 2 - time.monotonic()
            self.assertTrue(s.watcher.wait_until(lambda w: self.reached(w, last), wait),
                            "caption %d/.. not seen; captions %r" % (last, s.watcher.caption_list()))
            self.assertIsNone(s.proc.poll(), "the program ended\n" + s.output_summary())
            self.check_schedule(s, t0, last)

            out = s.stdout()
            handled_clicks = out.count(b"Box::paint()\n") - paints_before
            handled_keys = out.count(b"ASD\n")
            sent = burst.sent
            sys.stderr.write("sent %d events (%d clicks in the window, %d of them on knobs, "
                             "%d keys) in %.2f s; the program repainted %d times after knob "
                             "clicks%s\n"
                             % (sent["events"], sent["clicks"], sent["knob_clicks"], sent["keys"],
                                took, handled_clicks, "" if program != "kessolo" else
                                " and saw %d key presses" % handled_keys))
            self.assertGreaterEqual(handled_clicks, MIN_HANDLED_SHARE * sent["knob_clicks"],
                                    "repaints after knob clicks")
            # Only kessolo traces key presses.
            if program == "kessolo":
                self.assertGreaterEqual(handled_keys, MIN_HANDLED_SHARE * sent["keys"],
                                        "key presses seen")

            # Still responsive: a click on "5.0" makes the total 300 and is
            # drawn as the only choice.
            time.sleep(0.2)
            s.click(*xs.knob_label_point("5.0"))
            self.assertTrue(
                s.watcher.wait_total(300, 2),
                "no n/300 caption after the click; captions %r" % s.watcher.caption_list())
            s.wait_picture(xs.golden("%s-selected-10" % program), timeout=1, name="after-burst")
            self.assertIsNone(s.proc.poll(), "the program ended\n" + s.output_summary())
            self.assertEqual(xs.own_stderr_lines(s.stderr()), [], "standard error")

    @staticmethod
    def reached(watcher, k):
        count = xs.parse_count(watcher.current_caption())
        return count is not None and count[0] >= k

    def check_schedule(self, s, t0, last):
        """Captions 0 to `last`, each exactly once and in order, caption k
        at t0 + k s."""
        history = list(s.watcher.captions)
        first = next(i for i, (_, c) in enumerate(history) if c == "0/180")
        seen = history[first:]
        counts = [xs.parse_count(c) for _, c in seen]
        self.assertNotIn(None, counts, "captions %r" % [c for _, c in seen])
        ks = [k for k, _ in counts]
        self.assertEqual(ks, list(range(len(ks))), "a tick lost or doubled: %r"
                         % [c for _, c in seen])
        self.assertGreaterEqual(len(ks), last + 1)
        offs = [t - t0 - k for (t, _), k in zip(seen, ks)]
        sys.stderr.write("captions 0 to %d, at most %.0f ms off their second\n"
                         % (ks[-1], 1000 * max(abs(o) for o in offs)))
        late = [(c, round(o, 3)) for (_, c), o in zip(seen, offs) if abs(o) > TOLERANCE]
        self.assertEqual(late, [], "captions off their second (caption, seconds off)")


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

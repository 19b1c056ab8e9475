# SPDX-License-Identifier: MIT
"""The caption counts once a second; a click on a knob changes the total at
once while the count carries on.

Usage: test_countdown.py --kessolo EXE --plain EXE --source-dir DIR
                         --program kessolo|plain
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# How far caption k may stray from k seconds after caption 0.
TOLERANCE = 0.3


class CountdownTest(unittest.TestCase):
    def check_schedule(self, captions, t0, expected):
        """`expected` lists (caption, k) in order: each caption must have
        been seen at t0 + k s, and no other caption in between."""
        texts = [c for _, c in captions]
        self.assertEqual(texts, [c for c, _ in expected], "captions in order")
        for (t, caption), (_, k) in zip(captions, expected):
            self.assertAlmostEqual(t - t0, k, delta=TOLERANCE,
                                   msg="caption %r at %.3f s after caption 0"
                                   % (caption, t - t0))

    def test_count_and_a_new_choice(self):
        program = xs.CONFIG.program
        with xs.Session(program) as s:
            t0 = s.watcher.wait_caption("0/180", 5)
            s.watcher.wait_caption("4/180", 6)
            history = list(s.watcher.captions)
            first = next(i for i, (_, c) in enumerate(history) if c == "0/180")
            before = [c for _, c in history[:first]]
            # Before the first tick: no caption, or SDL's empty one; the
            # plain program sets "Kessolo" itself, the other sets nothing.
            allowed = {None, ""} | ({"Kessolo"} if program == "plain" else set())
            self.assertTrue(set(before) <= allowed, "captions before 0/180: %r" % before)
            self.check_schedule(history[first:], t0,
                                [("%d/180" % k, k) for k in range(5)])

            # Mid-second, well away from the next tick: choose "5.0".
            time.sleep(0.2)
            s.click(*xs.knob_label_point("5.0"))
            s.watcher.wait_caption("6/300", 3)
            history = list(s.watcher.captions)
            self.check_schedule(history[first:], t0,
                                [("%d/180" % k, k) for k in range(5)]
                                + [("5/300", 5), ("6/300", 6)])
            s.wait_picture(xs.golden("%s-selected-10" % program), timeout=1, name="after-choice")


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

# SPDX-License-Identifier: MIT
"""A laptop that sleeps while the tea steeps: the tea steeps on, so on
waking the alarm is due by the real time that has passed, and shows at
once.

A suspend is modelled by a preloaded shim (shims/suspend_clock.c): the
process is stopped for the length of the sleep, and from then on its
CLOCK_MONOTONIC reads that much less, as after a real suspend, while
CLOCK_BOOTTIME has counted the sleep. A countdown on the monotonic clock
would wake to find a second gone and go on counting.

Usage: test_suspend.py --kessolo EXE --plain EXE --source-dir DIR
                       --program kessolo|plain --shim LIB
"""

import os
import signal
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

RED = (250, 0, 0)
# Asleep from the 10th second of a 30 s tea, for 25 s: due 5 s before waking.
ASLEEP_AT = 10
ASLEEP_FOR = 25


class SuspendTest(unittest.TestCase):
    def test_alarm_at_once_after_sleeping_past_it(self):
        s = xs.Session(xs.CONFIG.program)
        sleep_for = xs.clock_shim(s.env, xs.CONFIG.shim, os.path.join(s.tmp, "slept"), "KESSOLO_SHIM_SLEPT")
        with s:
            s.window()
            s.watcher.wait_caption("0/180", 5)
            s.choose("0.5", 30)
            s.watcher.wait_caption("%d/30" % ASLEEP_AT, ASLEEP_AT + 5)
            s.proc.send_signal(signal.SIGSTOP)
            try:
                time.sleep(ASLEEP_FOR)
                # The monotonic clock has not moved while the machine slept.
                sleep_for(ASLEEP_FOR)
            finally:
                s.proc.send_signal(signal.SIGCONT)
            woken = time.monotonic()
            s.watcher.wait_caption("Tee fertig", 2)
            s.wait_uniform(RED, 2, name="red")
            shown = s.watcher.caption_time("Tee fertig")
            self.assertLess(shown - woken, xs.scaled(1.0), "the alarm came late after waking")
            # No count past the sleep on the way: the alarm is the first
            # thing shown after waking.
            after = [c for t, c in s.watcher.captions if t >= woken and c != "Tee fertig"]
            self.assertEqual(after, [], "captions after waking")
            exit_time, rc = s.watcher.wait_exit(10)
            self.assertEqual(rc, 0, s.output_summary())
            self.assertGreater(exit_time - shown, 2.5, "the red did not stay its three seconds")


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--shim", required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

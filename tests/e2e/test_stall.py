# SPDX-License-Identifier: MIT
"""A process held up across the alarm (Ctrl-Z and fg, SIGSTOP and SIGCONT,
a machine under load) still shows the red window for about three seconds
after it appears, and then ends with status 0.

Usage: test_stall.py --kessolo EXE --plain EXE --source-dir DIR
                     --program kessolo|plain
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


class StallTest(unittest.TestCase):
    def test_red_stays_three_seconds_after_a_stop_across_the_alarm(self):
        with xs.Session(xs.CONFIG.program) as s:
            s.window()
            s.watcher.wait_caption("0/180", 5)
            s.choose("0.5", 30)
            at27 = s.watcher.wait_caption("27/30", 35)
            s.proc.send_signal(signal.SIGSTOP)
            try:
                # The alarm falls due 3 s after caption 27/30 and its end 6 s
                # after it; the process is held until a second past both.
                time.sleep(max(0.0, at27 + 7 - time.monotonic()))
                self.assertNotIn("Tee fertig", s.watcher.caption_list(), "the process never stopped")
            finally:
                s.proc.send_signal(signal.SIGCONT)
            resumed = time.monotonic()
            s.watcher.wait_caption("Tee fertig", 5)
            s.wait_uniform(RED, 2, name="red")
            shown = s.watcher.caption_time("Tee fertig")
            exit_time, rc = s.watcher.wait_exit(10)
            self.assertEqual(rc, 0, s.output_summary())
            red_for = exit_time - shown
            # About three seconds (the watcher looks every 10 ms), generous
            # on the long side for a loaded machine.
            self.assertGreater(red_for, 2.5, "the red lasted %.3f s" % red_for)
            self.assertLess(red_for, 3.0 + xs.scaled(3.0), "the red lasted %.3f s" % red_for)
            self.assertLess(shown - resumed, xs.scaled(2.0), "the alarm came late after the stop")


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

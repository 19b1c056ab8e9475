# SPDX-License-Identifier: MIT
"""The first picture of a program's window, and closing the window.

Usage: test_window.py --kessolo EXE --plain EXE --source-dir DIR
                      --program kessolo|plain
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program

    def test_first_picture_is_the_layout(self):
        with xs.Session(self.program) as s:
            s.window()
            s.wait_picture(xs.golden("%s-start" % self.program), timeout=3, name="first-picture")

    def test_closing_the_window_exits_with_status_0(self):
        with xs.Session(self.program) as s:
            s.window()
            # Counting has begun, so the event loop is running.
            s.watcher.wait_caption("0/180", 5)
            s.close_window()
            sent = time.monotonic()
            exit_time, rc = s.watcher.wait_exit(2)
            self.assertEqual(rc, 0, s.output_summary())
            self.assertLess(exit_time - sent, xs.scaled(2.0))
            lines = s.stdout().decode(errors="replace").splitlines()
            if self.program == "plain":
                self.assertTrue(lines, "no output at all")
                self.assertEqual(lines[0], "Start::Start()")
                self.assertEqual(lines.count("Start::Start()"), 1)
            else:
                self.assertNotIn("Start::Start()", lines)


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

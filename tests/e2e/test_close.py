# SPDX-License-Identifier: MIT
"""Closing the window (WM_DELETE_WINDOW, what a window manager sends) ends
the program with status 0 at once, whatever it is doing: starting up,
counting, or showing the red alarm window. Nothing goes to standard error.

Usage: test_close.py --kessolo EXE --plain EXE --source-dir DIR
                     --program kessolo|plain --when WHEN[,WHEN...]

WHEN is one of
  loading   kessolo only: while it reads a "rur1.txt" of the largest size
            it reads (1 MiB), before the first caption
  start     as soon as the program has set up its window (it then moves
            the pointer into it), which may be just before or just after
            the first caption
  counting  between two captions
  red       during the three red seconds after the alarm ("0.5" chosen)
"""

import argparse
import os
import random
import shutil
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# The close must end the program within this time (of a plain build).
PROMPT = 1.0
# Where the program puts the pointer right after its window is set up.
WARP_POINT = (111, 55)
# Reading this much random data takes a tenth of a second or so: the
# window is up but has no caption yet.
LOADING_FILE_SIZE = 1024 * 1024


class CloseTest(unittest.TestCase):
    def test_close(self):
        for when in xs.CONFIG.when:
            with self.subTest(program=xs.CONFIG.program, when=when):
                getattr(self, "close_" + when)(xs.CONFIG.program)

    # -- the moments -----------------------------------------------------------

    def close_loading(self, program):
        if program != "kessolo":
            self.skipTest("only kessolo reads a language file")
        cwd = tempfile.mkdtemp(prefix="kessolo-e2e-close-")
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        with open(os.path.join(cwd, "rur1.txt"), "wb") as f:
            f.write(random.Random(3).randbytes(LOADING_FILE_SIZE))
        with xs.Session(program, cwd=cwd) as s:
            self.wait_window_set_up(s)
            if self.count_captions(s):
                self.skipTest("the file was read before the close could be sent "
                              "(a very slow moment), so the close came too late for this case")
            self.close_and_check(s)
            # The program may still run its first timer before it takes the
            # close from the queue, but it must not count on.
            self.assertLessEqual(set(self.count_captions(s)), {"0/180"},
                                 "captions %r" % s.watcher.caption_list())

    def close_start(self, program):
        with xs.Session(program) as s:
            self.wait_window_set_up(s)
            shown = self.count_captions(s)
            self.close_and_check(s)
            sys.stderr.write("%s: closed %s the first caption\n"
                             % (program, "after" if shown else "before"))
            self.assertLessEqual(set(self.count_captions(s)), {"0/180", "1/180"},
                                 "captions %r" % s.watcher.caption_list())

    def close_counting(self, program):
        with xs.Session(program) as s:
            t2 = s.watcher.wait_caption("2/180", 6)
            time.sleep(max(0.0, t2 + 0.4 - time.monotonic()))
            self.close_and_check(s)
            self.assertEqual(s.watcher.caption_list()[-1], "2/180",
                             "captions %r" % s.watcher.caption_list())

    def close_red(self, program):
        alarm = "Tee fertig"
        with xs.Session(program) as s:
            s.watcher.wait_caption("0/180", 5)
            s.click(*xs.knob_label_point("0.5"))
            t_alarm = s.watcher.wait_caption(alarm, 35)
            s.wait_picture(xs.golden("%s-alarm" % program), timeout=1.5, name="alarm-before-close")
            t_exit = self.close_and_check(s)
            # The close ended the program, not the timer three seconds on.
            self.assertLess(t_exit - t_alarm, 2.5,
                            "exit %.3f s after the alarm" % (t_exit - t_alarm))

    # -- helpers -----------------------------------------------------------------

    def wait_window_set_up(self, s, timeout=10):
        """Waits until the program has moved the pointer into its window,
        which it does right after setting the window up. A close that
        arrives while SDL is still setting up the window may be dropped by
        classic SDL 1.2 (a bare SDL program loses it too), so that is the
        earliest moment a close is sure to reach the program."""
        window = s.window(timeout)
        deadline = xs.Deadline(timeout)
        while True:
            origin = s.conn.window_origin(window)
            if origin is not None:
                target = (origin[0] + WARP_POINT[0], origin[1] + WARP_POINT[1])
                if s.conn.pointer_position() == target:
                    return
            if s.proc.poll() is not None:
                self.fail("%s exited with %s during start-up\n%s"
                          % (s.program, s.proc.returncode, s.output_summary()))
            if deadline.expired():
                self.fail("the pointer never moved to %s in the window (now at %s, window "
                          "at %s)" % (WARP_POINT, s.conn.pointer_position(), origin))
            time.sleep(0.001)

    @staticmethod
    def count_captions(s):
        return [c for c in s.watcher.caption_list() if xs.parse_count(c)]

    def close_and_check(self, s):
        """Closes the window; the program must end with status 0 within
        PROMPT seconds (stretched by SLOWDOWN) and have written nothing to standard error. Returns
        the time of the exit."""
        t_close = time.monotonic()
        s.close_window()
        try:
            t_exit, rc = s.watcher.wait_exit(PROMPT + 2)
        except AssertionError as e:
            self.fail("%s (after the close); captions %r" % (e, s.watcher.caption_list()))
        self.assertEqual(rc, 0, "exit status (negative: signal)\n" + s.output_summary())
        self.assertLess(t_exit - t_close, xs.scaled(PROMPT),
                        "exit %.3f s after the close" % (t_exit - t_close))
        self.assertEqual(xs.own_stderr_lines(s.stderr()), [], "standard error")
        return t_exit


MOMENTS = ("loading", "start", "counting", "red")


def moments(text):
    chosen = text.split(",")
    unknown = [m for m in chosen if m not in MOMENTS]
    if unknown:
        raise argparse.ArgumentTypeError("unknown moment(s) %s; known: %s"
                                         % (", ".join(unknown), ", ".join(MOMENTS)))
    return chosen


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--when", type=moments, required=True,
                        help="comma-separated list of: " + ", ".join(MOMENTS))


if __name__ == "__main__":
    xs.main(add_arguments)

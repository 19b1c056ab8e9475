# SPDX-License-Identifier: MIT
"""The window on screens of other colour depths than 24 bits.

test_depth_30 (10 bits a channel, as deep-colour desktops run): the first
picture is the golden one of depth 24 within the rounding of 10-bit
channels, the red of the alarm is (250, 0, 0), and the program runs on as
many threads and in about as much memory as at depth 24 (no OpenGL).

test_depth_8 (a palette of 256 colours): classic SDL 1.2 shows the window,
in the colours of the golden picture (the window's colormap holds them),
and counts; SDL2 under sdl12-compat cannot show it, and the program then ends
at once (status 0, as after every set-up error) with its set-up line saying
that the screen's 8-bit colour is the cause.

Usage: test_depth.py --kessolo EXE --plain EXE --source-dir DIR
                     --program kessolo|plain [TEST NAMES]
"""

import os
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# 8-bit channels stored in 10 bits and read back may be off by one.
ROUNDING = 1


def on_depth(depth):
    return lambda log_dir, size: xs.Xvfb(log_dir, size, depth=depth)


def threads_and_memory(pid):
    """(threads, resident kB) of the process."""
    threads = len(os.listdir("/proc/%d/task" % pid))
    with open("/proc/%d/status" % pid) as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return threads, rss


def close_enough(got, expected):
    return ((got.width, got.height) == (expected.width, expected.height)
            and all(abs(a - b) <= ROUNDING for a, b in zip(got.rgb, expected.rgb)))


class DepthTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program
        self.classic = xs.loads_classic_sdl(self.program)

    def wait_close_picture(self, s, expected, timeout, name):
        deadline = time.monotonic() + xs.scaled(timeout)
        while True:
            got = s.capture()
            if close_enough(got, expected):
                return
            if time.monotonic() > deadline:
                raise AssertionError(xs.golden_mismatch("%s-%s" % (self.program, name),
                                                        expected, got))
            time.sleep(0.05)

    def settled_use(self, s):
        """Threads and memory once the first picture is up and counting runs."""
        s.watcher.wait_caption("1/180", 5)
        return threads_and_memory(s.proc.pid)

    def test_depth_30(self):
        with xs.Session(self.program) as s:
            s.wait_picture(xs.golden("%s-start" % self.program), timeout=3, name="depth-24")
            threads24, rss24 = self.settled_use(s)
        with xs.Session(self.program, x_server=on_depth(30)) as s:
            self.wait_close_picture(s, xs.golden("%s-start" % self.program), 3, "depth-30-start")
            threads30, rss30 = self.settled_use(s)
            self.assertEqual(threads30, threads24, "threads at depth 30 and 24")
            self.assertLess(rss30, rss24 * 1.25 + 2048,
                            "resident %d kB at depth 30, %d kB at 24" % (rss30, rss24))
            s.choose("0.5", 30)
            s.watcher.wait_caption("Tee fertig", 35)
            width, height = s.size
            red = xs.Picture(width, height, bytes((250, 0, 0)) * (width * height))
            self.wait_close_picture(s, red, 1.5, "depth-30-alarm")
            _, rc = s.watcher.wait_exit(5)
            self.assertEqual(rc, 0, s.output_summary())

    def test_depth_8(self):
        with xs.Session(self.program, x_server=on_depth(8)) as s:
            if self.classic:
                # Read through the window's colormap: the palette the
                # program gave it holds every colour of the picture.
                s.wait_picture(xs.golden("%s-start" % self.program), timeout=3, name="depth-8")
                s.watcher.wait_caption("1/180", 5)
                s.close_window()
                _, rc = s.watcher.wait_exit(2)
                self.assertEqual(rc, 0, s.output_summary())
                return
            _, rc = s.watcher.wait_exit(2)
            self.assertEqual(rc, 0, s.output_summary())
            lines = s.stdout().decode(errors="replace").splitlines()
            setup = [line for line in lines if line.startswith("Kann Videomodus nicht setzen:")]
            self.assertEqual(len(setup), 1, s.output_summary())
            self.assertIn("8-bit colour", setup[0])


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

# SPDX-License-Identifier: MIT
"""No wait at start is for ever, and a quit signal ends the program at any
point of its life.

- test_started_beside_a_starting_window_manager: openbox is started and the program 10 to 40 ms after it, as
  an autostart entry of a session runs; openbox may lose the first map
  request while it takes over the screen. Each time the window shows
  within a few seconds and ends with status 0 on a close request.
- test_quit_signals: SIGTERM and SIGINT end the program within a second with
  status 0: while the library waits for a map that never comes (a window
  manager that takes every map request and grants none), and at moments
  from the first milliseconds of the start on (where a signal that comes
  before the program's own code runs ends it by its default action).

Usage: test_start_wait.py --kessolo EXE --plain EXE --source-dir DIR
                          --program kessolo|plain [TEST NAMES]
"""

import os
import random
import signal
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

TRIES = 12
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20


class StartWaitTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program

    def test_started_beside_a_starting_window_manager(self):
        xs.need(self, xs.wm_installed("openbox"), xs.wm_describe("openbox"))
        for attempt in range(TRIES):
            with self.subTest(attempt=attempt):
                s = xs.Session(self.program)
                home = os.path.join(s.tmp, "wm-home")
                os.makedirs(home)
                env = dict(os.environ, DISPLAY=s.xvfb.display, HOME=home,
                           XDG_CONFIG_HOME=os.path.join(home, ".config"))
                env.pop("DBUS_SESSION_BUS_ADDRESS", None)
                wm = xs.start_child(["openbox", "--sm-disable"], env=env)
                self.addCleanup(xs.stop_child, wm)
                time.sleep(random.uniform(0.010, 0.040))
                with s:
                    s.window(timeout=4)
                    s.close_window()
                    _, rc = s.watcher.wait_exit(2)
                    self.assertEqual(rc, 0, s.output_summary())
                xs.stop_child(wm)

    def check_ends(self, s, signum, sent, early=False):
        """Ended within a second of `sent`, with status 0; `early`: the
        signal may have come before the program's own code ran (while the
        dynamic loader still works), when its default action ends it."""
        exit_time, rc = s.watcher.wait_exit(2)
        self.assertIn(rc, (0, -signum) if early else (0,), s.output_summary())
        self.assertLess(exit_time - sent, xs.scaled(1.0), "ended %.2f s after %s"
                        % (exit_time - sent, signal.Signals(signum).name))

    def test_quit_signals(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(case="inside the wait for a map never granted",
                              signal=signal.Signals(signum).name):
                s = xs.Session(self.program)
                # A window manager that takes over the map requests and
                # never answers one.
                keeper = xs.XConnection(s.xvfb.display)
                xs.libx11.XSelectInput(keeper.d, keeper.root, SUBSTRUCTURE_REDIRECT_MASK)
                keeper.sync()
                with s:
                    try:
                        time.sleep(xs.scaled(1.5))
                        self.assertIsNone(s.proc.poll(), s.output_summary())
                        self.assertEqual(s.conn.toplevel_windows(), [], "a window was mapped")
                        s.proc.send_signal(signum)
                        self.check_ends(s, signum, time.monotonic())
                    finally:
                        keeper.close()  # while its server is still there
            for attempt in range(6):
                after = random.uniform(0.0, 0.060)
                with self.subTest(case="%.0f ms after the start" % (after * 1000),
                                  signal=signal.Signals(signum).name):
                    with xs.Session(self.program) as s:
                        time.sleep(after)
                        s.proc.send_signal(signum)
                        self.check_ends(s, signum, time.monotonic(), early=True)


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

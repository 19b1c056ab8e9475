# SPDX-License-Identifier: MIT
"""The screen changes under the window: the output the window is on is
switched off, or the screen shrinks away from the window (a monitor
unplugged, a laptop's lid closed, a smaller resolution chosen). The program
goes on, and its end, closed by the user or three seconds after the alarm,
is the normal one: status 0, nothing on standard error.

Runs in Xvnc, whose RandR can switch its output off and resize its screen.

Usage: test_outputs.py --kessolo EXE --plain EXE --source-dir DIR
                       --program kessolo|plain --end close|alarm
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# name: the xrandr words that take the screen away from the window. A screen
# smaller than its output is no longer shown on it: xrandr switches the
# output off and fails on the change it then tries for it.
CHANGES = {
    "output off": lambda output: ["--output", output, "--off"],
    "screen shrunk": lambda output: ["--fb", "200x100"],
}


class OutputsTest(unittest.TestCase):
    def test_end_after_the_screen_changed(self):
        for tool, package in (("Xvnc", "tigervnc-standalone-server"), ("xrandr", "x11-xserver-utils")):
            xs.need(self, shutil.which(tool), "%s (Debian package %s)" % (tool, package))
        for name, change in CHANGES.items():
            with self.subTest(change=name):
                self.one_run(change)

    def xrandr(self, s, *words, check=True):
        return subprocess.run(["xrandr"] + list(words), env=s.env, check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=xs.Deadline(10).left()).stdout.decode()

    def one_run(self, change):
        with xs.Session(xs.CONFIG.program, x_server=xs.Xvnc) as s:
            s.window()
            s.watcher.wait_caption("0/180", 10)
            if xs.CONFIG.end == "alarm":
                s.choose("0.5", 30)
            output = [line.split()[0] for line in self.xrandr(s).splitlines()
                      if " connected" in line][0]
            self.xrandr(s, *change(output), check=False)
            # No output is left showing the screen.
            now = self.xrandr(s)
            self.assertEqual([line for line in now.splitlines()
                              if line.startswith(output + " ") and "+0+0" in line], [], now)
            shown = s.watcher.current_caption()
            # The program goes on counting.
            self.assertTrue(s.watcher.wait_until(lambda w: w.current_caption() != shown, 3),
                            "the count stopped; captions %r" % s.watcher.caption_list()[-5:])
            if xs.CONFIG.end == "alarm":
                s.watcher.wait_caption("Tee fertig", 35)
                _, rc = s.watcher.wait_exit(6)
            else:
                time.sleep(0.2)
                s.close_window()
                _, rc = s.watcher.wait_exit(3)
            self.assertEqual(rc, 0, s.output_summary())
            self.assertEqual(xs.own_stderr_lines(s.stderr()), [], "standard error")


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--end", choices=["close", "alarm"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

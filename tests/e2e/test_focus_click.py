# SPDX-License-Identifier: MIT
"""One click on the timer while another window has the keyboard focus,
under a click-to-focus window manager (openbox): the click both focuses the
timer and chooses the knob. A second instance of the program is the other
window; each round clicks it first, so that ours is never focused when its
knob is clicked.

Usage: test_focus_click.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# Knob label, and the total in seconds it chooses.
ROUNDS = [("0.5", 30), ("1.0", 60), ("9.5", 570)]


def shows(window, picture, env):
    """Whether the window shows the picture now."""
    try:
        return xs.capture_window(window, env).rgb == picture.rgb
    except RuntimeError:
        return False


class FocusClickTest(unittest.TestCase):
    def setUp(self):
        xs.need(self, xs.wm_installed("openbox"), xs.wm_describe("openbox"))

    def test_click_on_the_unfocused_window_chooses_the_knob(self):
        for program in ("kessolo", "plain"):
            with self.subTest(program=program), xs.Session(program, window_manager=True) as s, \
                    xs.Desktop(s.xvfb.display) as desk:
                ours = s.window()
                s.watcher.wait_caption("0/180", 5)
                other_proc = subprocess.Popen([xs.program_path(program)], cwd=s.cwd, env=s.env,
                                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
                try:
                    def other():
                        found = [w for w, width, height in s.conn.toplevel_windows()
                                 if (width, height) == s.size and w != ours]
                        return found[0] if found else None

                    # The window found is kept: while the window manager
                    # places it, it may be unmapped for a moment.
                    seen = []
                    self.assertTrue(xs.wait_for(lambda: seen.append(other()) or seen[-1] is not None,
                                                10), "no second window")
                    theirs = seen[-1]
                    # Placed by the window manager, and drawn.
                    self.assertTrue(xs.wait_settled(desk, theirs, 10),
                                    "the second window keeps moving")
                    start = xs.golden("%s-start" % program)
                    self.assertTrue(xs.wait_for(lambda: shows(theirs, start, s.env), 10),
                                    "the second window does not show its first picture")
                    for label, total in ROUNDS:
                        # A click into the other window's empty corner gives
                        # it the focus and changes nothing there.
                        s.xdotool("mousemove", "--window", theirs, s.size[0] - 30,
                                  s.size[1] - 2, "click", 1)
                        self.assertTrue(xs.wait_for(lambda: desk.holds_focus(theirs), 5),
                                        "the click did not focus the second window")
                        s.choose(label, total)
                finally:
                    other_proc.kill()
                    other_proc.wait()


if __name__ == "__main__":
    xs.main()

# SPDX-License-Identifier: MIT
"""The alarm after choosing "0.5": the whole window red, the alarm caption
30 s after caption 0, exit status 0 three seconds later. With --translated,
kessolo runs beside a language file that translates the group title and
the alarm caption.

Usage: test_alarm.py --kessolo EXE --plain EXE --source-dir DIR
                     --program kessolo|plain [--translated]
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# Key line, then its translation. Only letters and blanks: the font has no
# glyphs for '?', '(' and the like, which would simply vanish.
LANGUAGE_FILE = (
    "Ziehen in Minuten:\n"
    "Steeping minutes\n"
    "Tee fertig\n"
    "Tea ready\n"
)


class AlarmTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program
        self.cwd = tempfile.mkdtemp(prefix="kessolo-e2e-cwd-")
        self.pictures = self.program
        self.alarm_caption = "Tee fertig"
        if xs.CONFIG.translated:
            if self.program != "kessolo":
                self.fail("--translated is for --program=kessolo: only kessolo reads a language file")
            with open(os.path.join(self.cwd, "rur1.txt"), "w", encoding="utf-8") as f:
                f.write(LANGUAGE_FILE)
            self.pictures = "kessolo-translated"
            self.alarm_caption = "Tea ready"

    def tearDown(self):
        shutil.rmtree(self.cwd, ignore_errors=True)

    def test_alarm_after_half_a_minute(self):
        with xs.Session(self.program, cwd=self.cwd) as s:
            t0 = s.watcher.wait_caption("0/180", 5)
            s.wait_picture(xs.golden(self.pictures + "-start"), timeout=2, name="first-picture")
            s.click(*xs.knob_label_point("0.5"))
            s.wait_picture(xs.golden(self.pictures + "-selected-1"), timeout=1, name="after-choice")

            t_alarm = s.watcher.wait_caption(self.alarm_caption, 35)
            self.assertAlmostEqual(t_alarm - t0, 30, delta=0.3,
                                   msg="alarm %.3f s after caption 0" % (t_alarm - t0))
            # The count ran on with the new total up to the alarm.
            captions = s.watcher.caption_list()
            counts = captions[captions.index("0/180"):captions.index(self.alarm_caption)]
            parsed = [xs.parse_count(c) for c in counts]
            self.assertNotIn(None, parsed, "captions %r" % counts)
            self.assertEqual([n for n, _ in parsed], list(range(30)), "captions %r" % counts)
            totals = [t for _, t in parsed]
            self.assertIn(30, totals, "captions %r" % counts)
            switch = totals.index(30)
            self.assertEqual(totals, [180] * switch + [30] * (30 - switch),
                             "captions %r" % counts)

            # The whole window red, soon after the alarm caption.
            s.wait_picture(xs.golden("%s-alarm" % self.program), timeout=1.5, name="alarm")

            t_exit, rc = s.watcher.wait_exit(5)
            self.assertEqual(rc, 0, s.output_summary())
            self.assertAlmostEqual(t_exit - t_alarm, 3, delta=xs.scaled(0.5),
                                   msg="exit %.3f s after the alarm" % (t_exit - t_alarm))


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--translated", action="store_true")


if __name__ == "__main__":
    xs.main(add_arguments)

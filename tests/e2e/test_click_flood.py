# SPDX-License-Identifier: MIT
"""A flood of clicks: 300,000 clicks on the "0.5" knob within 30 s (XTEST),
from the choice of "0.5" to past the end. The program's memory stays
bounded, the alarm comes at its second and the program ends three seconds
after it, with status 0; it takes clicks all the while.

Figures (memory, clicks taken) are in docs/benchmarks.md.

Usage: test_click_flood.py --kessolo EXE --plain EXE --source-dir DIR
                           --program kessolo|plain
"""

import os
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

CLICKS, SECONDS = 300000, 30.0
# The memory the flood may add to the program's resident set: a queue that
# grows without bound adds tens of megabytes here.
GROWTH_MB = 10
ALARM = "Tee fertig"



def resident_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


class ClickFloodTest(unittest.TestCase):
    def test_flood_of_clicks_until_the_end(self):
        if "address" in xs.SANITIZERS:
            # AddressSanitizer keeps up to 256 MB of freed blocks aside to
            # catch a late use; every repaint frees some, so the flood would
            # fill that reserve. A small one keeps the figure the program's.
            os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=1"
        with xs.Session(xs.CONFIG.program) as s:
            try:
                xs.FakeInput(s.conn)
            except xs.FakeInputUnavailable as e:
                xs.missing(self, str(e))
            t0 = s.watcher.wait_caption("0/180", 10)
            s.choose("0.5", 30)
            before = resident_mb(s.proc.pid)
            samples = []  # (time.monotonic(), resident MB)

            def sample():
                while s.proc.poll() is None:
                    now = resident_mb(s.proc.pid)
                    if now:
                        samples.append((time.monotonic(), now))
                    time.sleep(0.1)

            sampler = threading.Thread(target=sample, daemon=True)
            sampler.start()
            paints_before = s.stdout().count(b"Box::paint()\n")
            sent = self.flood(s)
            t_alarm = s.watcher.wait_caption(ALARM, 40)
            t_exit, rc = s.watcher.wait_exit(10)
            sampler.join(2)
            taken = s.stdout().count(b"Box::paint()\n") - paints_before
            # Until a second before the alarm's caption the memory is the
            # flood's; at the alarm the program also turns the window red,
            # opens the audio device and the session bus.
            flood_peak = max([before] + [mb for t, mb in samples if t < t_alarm - 1])
            peak = max([before] + [mb for _, mb in samples])
            sys.stderr.write("%s: %d clicks sent, %d taken; resident %.1f MB before, %.1f MB at "
                             "most until a second before the alarm, %.1f MB at most; alarm %.2f s after caption "
                             "0, end %.2f s after the alarm\n"
                             % (xs.CONFIG.program, sent, taken, before, flood_peak, peak,
                                t_alarm - t0, t_exit - t_alarm))
            self.assertEqual(rc, 0, s.output_summary())
            self.assertGreater(taken, 1000, "the program took almost none of the clicks")
            # The bound is judged in the plain builds. A sanitizer build takes
            # the flood several times slower, and its runtime keeps memory of
            # its own (redzones around every queued event, shadow memory, and
            # at the alarm tens of megabytes for the audio libraries and the
            # chime's thread); there the figures above are reported only.
            if not xs.SANITIZERS:
                self.assertLess(peak - before, GROWTH_MB, "memory grew from %.1f to %.1f MB"
                                % (before, peak))
            self.assertAlmostEqual(t_alarm - t0, 30, delta=xs.scaled(0.5),
                                   msg="alarm %.2f s after caption 0" % (t_alarm - t0))
            self.assertAlmostEqual(t_exit - t_alarm, 3, delta=xs.scaled(0.5),
                                   msg="end %.2f s after the alarm" % (t_exit - t_alarm))

    def flood(self, s):
        """Clicks on "0.5" at an even rate, CLICKS in SECONDS or until the
        program ends; returns how many were sent."""
        conn = xs.XConnection(s.xvfb.display)
        try:
            fake = xs.FakeInput(conn)
            ox, oy = s.conn.window_origin(s.window())
            x, y = xs.knob_label_point("0.5")
            fake.move(ox + x, oy + y)
            start, sent = time.monotonic(), 0
            while sent < CLICKS and s.proc.poll() is None:
                due = min(CLICKS, int((time.monotonic() - start) / SECONDS * CLICKS) + 1)
                if sent < due:
                    fake.clicks(1, due - sent)
                    sent = due
                conn.flush()
                time.sleep(0.001)
            conn.sync()
            return sent
        finally:
            conn.close()


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

# SPDX-License-Identifier: MIT
"""What a desktop or a shell can do to the program's process, and what the
user must see then.

- StdoutTest.test_closed: started with standard output closed (`>&-`): the window
  draws, the caption counts, a click chooses, closing the window ends the
  program with status 0.
- StdoutTest.test_stalled: standard output a pipe of one page that nobody reads
  (`| sleep 600`), then a few hundred clicks, far more trace lines than
  the pipe takes: the count goes on, the window still takes a click,
  closing gives status 0; the pipe, shared as with a shell, stays
  blocking.
- StdoutTest.test_leaving: standard output a reader that takes 200 bytes and leaves
  (`| head -c 200`), then clicks: the same. The reader got whole trace
  lines.
- DisplayLostTest: the X server killed while the program counts, many times
  over, some runs side by side: each time the program ends within a second
  with a non-zero status and exactly one line on standard error.

Usage: test_desktop_faults.py --kessolo EXE --plain EXE
                              --source-dir DIR --program kessolo|plain
                              [test names]
"""

import os
import random
import sys
import tempfile
import threading
import time
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import x11session as xs  # noqa: E402

STDOUT_AS = [sys.executable, os.path.join(HERE, "stdout_as.py")]

# Every line the programs write to standard output.
TRACE_LINES = {"Box::paint()", "RadBottGrup::paint()", "Edit::paint()", "Edit::run()",
               "CursLoesch()", "Text::paint()", "Start::Start()", "ASD"}

DISPLAY_LOST = "Verbindung zum Display verloren"
# Runs of display_lost per program, and how many of them run at once.
DISPLAY_LOST_RUNS = 20
DISPLAY_LOST_PARALLEL = 5
# The program must end this soon after the server is gone.
DISPLAY_LOST_WITHIN = xs.scaled(1.0)

# A few hundred clicks: kessolo writes some 50 bytes of trace lines per
# click, kessolo-plain some 300, so either fills a page many times over.
CLICKS = 400


class StdoutTest(unittest.TestCase):
    """One program with its standard output closed, stalled or leaving."""

    def setUp(self):
        self.program = xs.CONFIG.program
        self.scratch = tempfile.mkdtemp(prefix="kessolo-e2e-stdout-")
        self.report = os.path.join(self.scratch, "report")

    def tearDown(self):
        for name in os.listdir(self.scratch):
            os.unlink(os.path.join(self.scratch, name))
        os.rmdir(self.scratch)

    def prefix(self, case):
        if case == "closed":
            return STDOUT_AS + ["closed"]
        if case == "stalled":
            return STDOUT_AS + ["stalled", self.report]
        return STDOUT_AS + ["leaving", self.report, "200"]

    def read_report(self):
        try:
            with open(self.report, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def test_closed(self):
        self.counts_reacts_and_closes("closed")

    def test_stalled(self):
        self.counts_reacts_and_closes("stalled")

    def test_leaving(self):
        self.counts_reacts_and_closes("leaving")

    def counts_reacts_and_closes(self, case):
        with xs.Session(self.program, command_prefix=self.prefix(case)) as s:
            t0 = s.watcher.wait_caption("0/180", 10)
            s.wait_picture(xs.golden(self.program + "-start"), timeout=2, name="first-picture")

            # Clicks on a knob that is not chosen yet, each repainting the
            # window and writing its trace lines.
            s.xdotool("mousemove", "--window", s.window(), *xs.knob_label_point("1.0"),
                      "click", "--repeat", CLICKS, "--delay", 3, 1)
            after_clicks = time.monotonic()
            self.assertTrue(
                s.watcher.wait_total(60, 2),
                "the clicks on 1.0 did not reach the program; captions %r"
                % s.watcher.caption_list())

            if case == "leaving":
                # The reader has had its 200 bytes and is gone.
                self.assertTrue(s.watcher.wait_until(lambda _: self.read_report() is not None, 5),
                                "the reader never ended")
                got = self.read_report()
                self.assertEqual(len(got), 200)
                lines = got.decode(errors="replace").split("\n")[:-1]  # the last is cut
                self.assertTrue(lines, got)
                self.assertEqual([ln for ln in lines if ln not in TRACE_LINES], [], got)

            if case == "stalled":
                report = self.read_report()
                self.assertIsNotNone(report, "the pipe's holder never reported")
                waiting, nonblocking = map(int, report.split())
                # Something went into the pipe and stays there: standard
                # output is the stalled pipe.
                self.assertGreater(waiting, 0, "nothing was written to the pipe")
                # The program must not have made the pipe non-blocking for
                # everyone who shares it (a shell, a terminal).
                self.assertEqual(nonblocking, 0, "the shared write end was made non-blocking")

            # The count goes on past the clicks: two more seconds, each shown.
            elapsed = int(after_clicks - t0)
            for k in (elapsed + 1, elapsed + 2):
                s.watcher.wait_caption("%d/60" % k, 3)
            self.assertIsNone(s.proc.poll(), "the program ended\n" + s.output_summary())

            # Still reacting: a click on 5.0 makes the total 300 and is drawn.
            s.click(*xs.knob_label_point("5.0"))
            self.assertTrue(
                s.watcher.wait_total(300, 2),
                "no n/300 caption after the click; captions %r" % s.watcher.caption_list())
            s.wait_picture(xs.golden(self.program + "-selected-10"), timeout=2,
                           name="after-clicks")

            s.close_window()
            _, rc = s.watcher.wait_exit(2)
            self.assertEqual(rc, 0, s.output_summary())
            self.assertEqual(xs.own_stderr_lines(s.stderr()), [], "standard error")


class DisplayLostTest(unittest.TestCase):
    def test_server_killed_while_counting(self):
        results = []
        lock = threading.Lock()
        runs = list(range(DISPLAY_LOST_RUNS))

        def worker():
            while True:
                with lock:
                    if not runs:
                        return
                    run = runs.pop()
                try:
                    outcome = self.one_run(run)
                except Exception as e:  # noqa: BLE001 - reported with the run
                    outcome = (run, "error", repr(e))
                with lock:
                    results.append(outcome)

        threads = [threading.Thread(target=worker) for _ in range(DISPLAY_LOST_PARALLEL)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        results.sort()
        sys.stderr.write("%s: %d runs, ends after the server (ms): %s\n"
                         % (xs.CONFIG.program, len(results),
                            [round(1000 * r[1]) if isinstance(r[1], float) else r[1]
                             for r in results]))
        self.assertEqual(len(results), DISPLAY_LOST_RUNS)
        bad = [r for r in results if not (isinstance(r[1], float) and r[1] <= DISPLAY_LOST_WITHIN
                                          and r[2] > 0 and r[3] == [DISPLAY_LOST])]
        self.assertEqual(bad, [], "runs (run, seconds to exit or 'hang', status, stderr lines)")

    def one_run(self, run):
        """Kills the server at some moment of the count; returns (run,
        seconds from the server's end to the program's, exit status,
        standard error lines), 'hang' for a program still running."""
        program = xs.CONFIG.program
        rng = random.Random(run)
        with xs.Session(program) as s:
            s.watcher.wait_caption("0/180", 10)
            time.sleep(rng.uniform(0, 1.2))
            if s.proc.poll() is not None:
                return (run, "ended early", s.proc.returncode, s.stderr())
            # The test's own connections go first: Xlib would end this
            # process too when they lose the server.
            s.watcher.stop()
            s.conn.close()
            s.xvfb.proc.kill()
            s.xvfb.proc.wait()
            gone = time.monotonic()
            deadline = gone + DISPLAY_LOST_WITHIN + 2
            while s.proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.005)
            ended = time.monotonic()
            rc = s.proc.poll()
            lines = xs.own_stderr_lines(s.stderr())
            if rc is None:
                return (run, "hang", 0, lines)
            return (run, ended - gone, rc, lines)


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

# SPDX-License-Identifier: MIT
"""kessolo opens its window under a Wayland compositor and draws its first
picture there.

The compositor is weston with its X11 back-end, nested in the test's own
Xvfb: its output is an X window, so the pixels the program hands to the
compositor can be read back with xwd. (weston's headless back-end would be
simpler, but it offers no seat, and SDL2 2.26, which sdl12-compat runs on,
does not get through its set-up without one.) The program runs with
WAYLAND_DISPLAY and SDL_VIDEODRIVER=wayland and without DISPLAY; it must
print no set-up message, paint, show its golden first picture
somewhere in weston's output, keep running, and end with status 0
when asked to quit (SIGTERM, which SDL turns into a quit request).

Skipped (exit code 77) without weston, and with the classic SDL 1.2.15
library, which has no Wayland driver.

Usage: test_wayland.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

SOCKET = "wayland-kessolo-e2e"
OUTPUT_SIZE = (640, 480)
SETUP_MESSAGES = ("Kann SDL nicht initialisieren: ", "Kann Videomodus nicht setzen:")


def find_picture(haystack, needle):
    """(x, y) where `needle` appears pixel for pixel inside `haystack`, or
    None. Candidates come from the needle's first row with black in it (the
    top edge of the box frame), found with a byte search per row; each is
    then compared in full."""
    row_bytes = needle.width * 3
    key_row = next(y for y in range(needle.height)
                   if b"\x00\x00\x00" in needle.rgb[y * row_bytes:(y + 1) * row_bytes])
    key = needle.rgb[key_row * row_bytes:(key_row + 1) * row_bytes]
    stride = haystack.width * 3
    for y in range(key_row, haystack.height - (needle.height - key_row) + 1):
        line = haystack.rgb[y * stride:(y + 1) * stride]
        pos = line.find(key)
        while pos >= 0:
            if pos % 3 == 0:
                ox, oy = pos // 3, y - key_row
                at = oy * stride + ox * 3
                if all(haystack.rgb[at + r * stride:at + r * stride + row_bytes]
                       == needle.rgb[r * row_bytes:(r + 1) * row_bytes]
                       for r in range(needle.height)):
                    return ox, oy
            pos = line.find(key, pos + 1)
    return None


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


class WaylandTest(unittest.TestCase):
    def setUp(self):
        if not shutil.which("weston"):
            xs.missing(self, "weston (Debian package weston)")
        if xs.loads_classic_sdl("kessolo"):
            self.skipTest("the classic SDL 1.2.15 library has no Wayland driver")
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-wayland-")
        self.passed = False
        self.addCleanup(self.remove_tmp)
        self.runtime_dir = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.cwd = os.path.join(self.tmp, "cwd")
        os.mkdir(self.cwd)
        self.xvfb = xs.Xvfb(self.tmp)
        self.addCleanup(self.xvfb.stop)
        self.start_weston()

    def remove_tmp(self):
        if self.passed:
            shutil.rmtree(self.tmp, ignore_errors=True)
        else:
            sys.stderr.write("kept for inspection: %s\n" % self.tmp)

    def start_weston(self):
        env = dict(os.environ, DISPLAY=self.xvfb.display, XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("WAYLAND_DISPLAY", None)
        self.weston_log = os.path.join(self.tmp, "weston.log")
        with open(os.path.join(self.tmp, "weston.stderr"), "wb") as err:
            self.weston = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--socket=" + SOCKET, "--idle-time=0",
                 "--width=%d" % OUTPUT_SIZE[0], "--height=%d" % OUTPUT_SIZE[1], "--use-pixman",
                 "--no-config", "--log=" + self.weston_log],
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                preexec_fn=xs._die_with_parent)
        self.addCleanup(self.stop, self.weston)
        socket = os.path.join(self.runtime_dir, SOCKET)
        deadline = xs.Deadline(15)
        while not os.path.exists(socket):
            if self.weston.poll() is not None:
                self.fail("weston ended with %s before opening %s\n%s"
                          % (self.weston.returncode, socket, self.log_tail()))
            if deadline.expired():
                self.fail("weston opened no socket within %.0f s\n%s"
                          % (deadline.limit, self.log_tail()))
            time.sleep(0.02)

    def log_tail(self):
        try:
            with open(self.weston_log, errors="replace") as f:
                return "weston log (last lines):\n" + "".join(f.readlines()[-15:])
        except OSError:
            return "no weston log"

    @staticmethod
    def stop(proc):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def read(self, name):
        with open(os.path.join(self.tmp, name), "rb") as f:
            return f.read()

    def capture_output(self):
        """weston's output window on the X server, as a picture."""
        conn = xs.XConnection(self.xvfb.display)
        try:
            window = conn.find_window(OUTPUT_SIZE)
        finally:
            conn.close()
        self.assertIsNotNone(window, "no %dx%d weston output window" % OUTPUT_SIZE)
        return xs.capture_window(window, dict(os.environ, DISPLAY=self.xvfb.display))

    def test_window_under_wayland(self):
        env = dict(os.environ, WAYLAND_DISPLAY=SOCKET, SDL_VIDEODRIVER="wayland",
                   XDG_RUNTIME_DIR=self.runtime_dir)
        for name in ("DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        # Under AddressSanitizer the exit-time leak check would fail this
        # test on what Mesa's EGL driver, libwayland-client and libdecor keep
        # until exit: the EGL driver is unloaded before the report, so its
        # frames have no module name to suppress. Our own code's leaks are
        # checked by every other test; this one is about the window opening.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        with open(os.path.join(self.tmp, "stdout"), "wb") as out, \
                open(os.path.join(self.tmp, "stderr"), "wb") as err:
            proc = subprocess.Popen([xs.program_path("kessolo")], cwd=self.cwd, env=env,
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    preexec_fn=xs._die_with_parent)
        self.addCleanup(self.stop, proc)

        deadline = xs.Deadline(10)
        while b"Box::paint()\n" not in self.read("stdout"):
            if proc.poll() is not None or deadline.expired():
                self.fail("no first paint (exit status %s)\nstdout: %r\nstderr: %r"
                          % (proc.poll(), self.read("stdout")[:500], self.read("stderr")[:500]))
            time.sleep(0.02)
        lines = self.read("stdout").decode(errors="replace").splitlines()
        self.assertEqual([l for l in lines if l.startswith(SETUP_MESSAGES)], [], "stdout")

        expected = xs.golden("kessolo-start")
        deadline = xs.Deadline(5)
        while True:
            # A program that ended took its window with it: say so, with its
            # status and messages, rather than that the picture is missing.
            if proc.poll() is not None:
                self.fail("kessolo ended with status %s before its picture was found\nstderr: %r"
                          % (proc.returncode, self.read("stderr")[-2000:]))
            shown = self.capture_output()
            where = find_picture(shown, expected)
            if where is not None:
                break
            if deadline.expired():
                keep = os.path.join(self.tmp, "output.ppm")
                shown.save(keep)
                expected.save(os.path.join(self.tmp, "expected.ppm"))
                self.fail("the first picture is nowhere in weston's output; saved %s" % keep)
            time.sleep(0.1)

        # It keeps running: the count goes on where no X server sees it.
        time.sleep(1.5)
        self.assertIsNone(proc.poll(), "kessolo ended under Wayland")
        peak = peak_rss_kb(proc.pid)
        sys.stderr.write("picture at %s in weston's output; peak RSS under Wayland %s kB\n"
                         % (where, peak))

        proc.send_signal(signal.SIGTERM)
        limit = xs.Deadline(2)
        try:
            rc = proc.wait(limit.left())
        except subprocess.TimeoutExpired:
            self.fail("kessolo still running %.0f s after SIGTERM" % limit.limit)
        self.assertEqual(rc, 0, "exit status after SIGTERM")
        self.assertEqual(xs.own_stderr_lines(self.read("stderr")), [], "standard error")
        self.passed = True


if __name__ == "__main__":
    xs.main()

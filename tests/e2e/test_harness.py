# SPDX-License-Identifier: MIT
"""The harness itself: a test process killed outright (SIGKILL, as CTest's
timeout may do) leaves no X server, window manager or program behind, and
its display is free again.

Usage: test_harness.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# A test process of its own: a session with openbox and kessolo, its pids
# and display written to standard output once the program counts, then
# waiting to be killed.
CHILD = r"""
import os, sys, time
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import x11session as xs
xs.CONFIG.kessolo, xs.CONFIG.plain = sys.argv[2], sys.argv[3]
with xs.Session("kessolo", window_manager=True) as s:
    s.watcher.wait_caption("0/180", 5)
    print(s.xvfb.display, s.xvfb.proc.pid, s.wm.proc.pid, s.proc.pid, flush=True)
    time.sleep(600)
"""


def running(pid):
    """True while the process exists and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False
    return state not in ("Z", "X")


class HarnessTest(unittest.TestCase):
    def test_killed_test_process_leaves_nothing_running(self):
        child = subprocess.Popen(
            [sys.executable, "-c", CHILD, os.path.dirname(os.path.abspath(__file__)),
             xs.program_path("kessolo"), xs.program_path("plain")],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            line = child.stdout.readline().decode().split()
            self.assertEqual(len(line), 4, "the child session did not start: %r %r"
                             % (line, child.stderr.read(2000) if child.poll() is not None
                                else "(still running)"))
            display, pids = line[0], [int(p) for p in line[1:]]
            names = dict(zip(pids, ("Xvfb", "openbox", "kessolo")))
            socket = "/tmp/.X11-unix/X" + display.lstrip(":")
            ours = os.stat(socket).st_ino
            self.assertTrue(all(running(p) for p in pids), "not all of %s running" % names)
        finally:
            child.send_signal(signal.SIGKILL)
            child.wait()
            child.stdout.close()
            child.stderr.close()

        def our_socket_left():
            # Another test's server may take the freed display number at
            # once: its socket has the same name but is another file.
            try:
                return os.stat(socket).st_ino == ours
            except FileNotFoundError:
                return False

        deadline = xs.Deadline(5)
        while True:
            left = [names[p] for p in pids if running(p)]
            if not left and not our_socket_left():
                break
            if deadline.expired():
                self.fail("%.0f s after the test process was killed: still running %s, %s %s"
                          % (deadline.limit, left, socket,
                             "still there" if our_socket_left() else "gone"))
            time.sleep(0.05)


if __name__ == "__main__":
    xs.main()

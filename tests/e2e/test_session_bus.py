# SPDX-License-Identifier: MIT
"""The session bus as the program starts: whatever the bus does, the window
shows at once, and until the alarm the program neither starts a bus nor
keeps a connection to one.

- silent: a bus socket that takes every connection and never answers (a
  stopped dbus-daemon), named in DBUS_SESSION_BUS_ADDRESS or found as
  XDG_RUNTIME_DIR/bus: the window shows within a second and the program
  ends on a close request with status 0.
- unnamed: no bus named and a `dbus-launch` on PATH that would hang: the
  window shows within a second and `dbus-launch` is never run.
- live: a working private bus: once the window shows, nobody but the test
  itself is connected to it (a connection the program never read would
  queue everything sent to it in the daemon).

Usage: test_session_bus.py --kessolo EXE --plain EXE --source-dir DIR
                           --program kessolo|plain
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# How soon the window must show: a start takes some 30 ms on its own.
SHOWN_WITHIN = 1.0


class SessionBusTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-bus-")

    def shows_at_once_and_closes(self, s):
        """The window within SHOWN_WITHIN s of the start, then the end with
        status 0 on a close request."""
        s.window(timeout=5)
        took = time.monotonic() - s.start_time
        self.assertLess(took, xs.scaled(SHOWN_WITHIN), "window after %.2f s\n%s"
                        % (took, s.output_summary()))
        s.close_window()
        _, rc = s.watcher.wait_exit(2)
        self.assertEqual(rc, 0, s.output_summary())

    def test_silent_bus(self):
        for found_by in ("address", "runtime dir"):
            with self.subTest(found_by=found_by):
                s = xs.Session(self.program)
                runtime = s.env["XDG_RUNTIME_DIR"]
                bus = xs.SilentSocket(os.path.join(runtime, "bus"))
                self.addCleanup(bus.close)
                if found_by == "address":
                    s.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(runtime, "bus")
                with s:
                    self.shows_at_once_and_closes(s)

    def test_unnamed_bus_is_not_started(self):
        tools = os.path.join(self.tmp, "bin")
        os.makedirs(tools)
        ran = os.path.join(self.tmp, "dbus-launch-ran")
        fake = os.path.join(tools, "dbus-launch")
        with open(fake, "w") as f:
            f.write('#!/bin/sh\necho "$@" >> "%s"\nexec sleep 30\n' % ran)
        os.chmod(fake, 0o755)
        s = xs.Session(self.program)
        s.env["PATH"] = tools + os.pathsep + s.env.get("PATH", "")
        with s:
            self.shows_at_once_and_closes(s)
        self.assertFalse(os.path.exists(ran), "dbus-launch was run: %s"
                         % (open(ran).read() if os.path.exists(ran) else ""))

    def test_live_bus_holds_no_connection_of_the_program(self):
        daemon = xs.start_child(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--print-address=1"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (xs.stop_child(daemon), daemon.stdout.close()))
        address = daemon.stdout.readline().decode().strip()
        self.assertTrue(address, "dbus-daemon printed no address")
        s = xs.Session(self.program)
        s.env["DBUS_SESSION_BUS_ADDRESS"] = address
        with s:
            s.window(timeout=5)
            time.sleep(xs.scaled(0.5))  # any connection made on the way is up by now
            names = subprocess.run(
                ["dbus-send", "--bus=" + address, "--print-reply=literal",
                 "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.ListNames"],
                stdout=subprocess.PIPE, check=True).stdout.decode().split()
            unique = [n for n in names if n.startswith(":")]
            # dbus-send's own connection is the one name expected
            self.assertEqual(len(unique), 1, "connections on the bus: %s\n%s"
                             % (unique, s.output_summary()))
            s.close_window()
            _, rc = s.watcher.wait_exit(2)
            self.assertEqual(rc, 0, s.output_summary())


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

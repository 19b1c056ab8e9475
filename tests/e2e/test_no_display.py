# SPDX-License-Identifier: MIT
"""Without a display each program reports that SDL could not be set up and
exits with status 0 at once, and writes nothing else. With no driver asked
for, the program runs on a terminal as a user would start it there: a
console driver that took over the terminal (the classic library's text-art
ones) would show in what the terminal received.

Usage: test_no_display.py --kessolo EXE --plain EXE --source-dir DIR
"""

import os
import pty
import select
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

MESSAGES = ("Kann SDL nicht initialisieren: ", "Kann Videomodus nicht setzen:")


class NoDisplayTest(unittest.TestCase):
    def test_setup_message_and_exit_0(self):
        base = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SDL_VIDEODRIVER"):
            base.pop(name, None)
        # With no driver asked for, sdl12-compat's SDL2 settles on its
        # off-screen driver and the classic library would go on to its
        # text-art drivers: the program refuses both. Asked for by name, the
        # X11 driver, which a desktop user gets, finds no server.
        envs = [dict(base, SDL_VIDEODRIVER="x11"), base]
        for program in ("kessolo", "plain"):
            for env in envs:
                with self.subTest(program=program, driver=env.get("SDL_VIDEODRIVER", "(none)")):
                    if "SDL_VIDEODRIVER" in env:
                        self.check_one(program, env)
                    else:
                        self.check_on_terminal(program, env)

    def expected_lines(self, program, lines):
        """The set-up message alone (after "Start::Start()" for plain)."""
        reported = [line for line in lines if line.startswith(MESSAGES)]
        self.assertEqual(len(reported), 1, "stdout: %r" % lines)
        return (["Start::Start()"] if program == "plain" else []) + reported

    def check_on_terminal(self, program, env):
        """Standard input and output a terminal: it receives the one
        message, with no driver a message that no display was found."""
        master, slave = pty.openpty()
        try:
            start = time.monotonic()
            proc = subprocess.Popen([xs.program_path(program)], env=env, stdin=slave,
                                    stdout=slave, stderr=subprocess.PIPE)
            os.close(slave)
            slave = None
            shown = b""
            deadline = start + 2
            while time.monotonic() < deadline:
                ready, _, _ = select.select([master], [], [], 0.05)
                if ready:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:  # the program has gone and closed the terminal
                        chunk = b""
                    if not chunk:
                        break
                    shown += chunk
                elif proc.poll() is not None:
                    break
            try:
                rc = proc.wait(max(deadline - time.monotonic(), 0.01))
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                self.fail("%s still running 2 s after start without a display; the terminal "
                          "got %r" % (program, shown[:300]))
            proc.stderr.close()
        finally:
            os.close(master)
            if slave is not None:
                os.close(slave)
        self.assertEqual(rc, 0)
        self.assertLess(time.monotonic() - start, 1.0)
        lines = shown.decode(errors="replace").split("\r\n")
        self.assertEqual(lines[-1], "", "the terminal got %r" % shown)
        self.assertEqual(lines[:-1], self.expected_lines(program, lines), "terminal: %r" % shown)
        self.assertEqual(lines[-2], "Kann Videomodus nicht setzen:no display found")

    def check_one(self, program, env):
        start = time.monotonic()
        limit = xs.Deadline(2)
        try:
            out = subprocess.run([xs.program_path(program)], env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=limit.left())
        except subprocess.TimeoutExpired:
            self.fail("%s still running %.0f s after start without a display"
                      % (program, limit.limit))
        elapsed = time.monotonic() - start
        self.assertEqual(out.returncode, 0)
        self.assertLess(elapsed, xs.scaled(1.0))
        lines = out.stdout.decode(errors="replace").splitlines()
        self.assertEqual(lines, self.expected_lines(program, lines))

if __name__ == "__main__":
    xs.main()

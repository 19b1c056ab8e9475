# SPDX-License-Identifier: MIT
"""What can go wrong while a program starts on an X display, and what the
user must get then.

- test_killed_in_setup: the X server dies at the program's n-th XSync (a
  preloaded shim, shims/kill_server.c, kills it there), n from 1 to 8:
  inside SDL's set-up and inside the opening of the window. Each time the
  program ends within a second with a non-zero status and exactly one line
  of its own on standard error.
- test_refused_says_why: the display cannot be opened (the server gone at the moment the
  library connects, a wrong XAUTHORITY for a server that checks, too few
  file descriptors for the connection): the program ends at once with
  status 0 and its set-up line says why, not only that no display was
  found.
  No thread to spare (`ulimit -u` reached, as a user other than root) is
  refused the same way, and the line names the limit, not the display.
- test_few_descriptors: `ulimit -n 5`, too few descriptors for a window with a
  caption: the program either counts in its caption or refuses to start
  with one line that says so.

Usage: test_startup_faults.py --kessolo EXE --plain EXE --source-dir DIR
                              --program kessolo|plain --shim LIB [test names]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

DISPLAY_LOST = "Verbindung zum Display verloren"
SETUP_LINES = ("Kann SDL nicht initialisieren: ", "Kann Videomodus nicht setzen:")
# Every line the programs write to standard output while they start.
START_TRACE = {"Start::Start()"}


def with_limit(command, limit):
    """`command` run with its file descriptors limited to `limit`."""
    return ["sh", "-c", 'ulimit -n %d && exec "$@"' % limit, "sh"] + command


def without_threads(command):
    """`command` run with no process or thread to spare: RLIMIT_NPROC 1,
    as another user when we are root (whom the limit does not bind)."""
    prefix = ["prlimit", "--nproc=1:1"]
    if os.geteuid() == 0:
        prefix += ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
    return prefix + command


class StartupFaultTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-startup-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.program = xs.CONFIG.program

    def server(self):
        # Lockable: the shim holds the number of the server it kills, so that
        # no other test's server answers for it.
        server = xs.Xvfb(self.tmp, lockable=True)
        self.addCleanup(server.stop)
        return server

    def env(self, server, **extra):
        env = dict(os.environ, DISPLAY=server.display, SDL_VIDEODRIVER="x11", **extra)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("XAUTHORITY", None)
        return env

    def run_program(self, env, command=None, timeout=5):
        """Runs the program to its end (killed after `timeout` seconds,
        stretched); returns (seconds it ran, status or None, stdout lines,
        own stderr lines)."""
        command = command or [xs.program_path(self.program)]
        start = time.monotonic()
        proc = subprocess.Popen(command, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                preexec_fn=xs._die_with_parent)
        try:
            out, err = proc.communicate(timeout=xs.Deadline(timeout).left())
            rc = proc.returncode
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
            rc = None
        return (time.monotonic() - start, rc, out.decode(errors="replace").splitlines(),
                xs.own_stderr_lines(err))

    def test_killed_in_setup(self):
        for n in range(1, 9):
            with self.subTest(xsync=n):
                server = self.server()
                env = self.env(server, KESSOLO_SHIM_KILL_PID=str(server.proc.pid),
                               KESSOLO_SHIM_KILL_AT="XSync:%d" % n)
                xs.preload(env, xs.CONFIG.shim)
                took, rc, out, err = self.run_program(env)
                self.assertIsNotNone(rc, "still running at the time limit after the server died "
                                     "at XSync %d" % n)
                self.assertIsNotNone(server.proc.poll(), "the shim never killed the server")
                self.assertNotEqual(rc, 0, "stdout %r stderr %r" % (out, err))
                self.assertEqual(err, [DISPLAY_LOST])
                self.assertLess(took, xs.scaled(1.0), "ran %.2f s" % took)

    def check_refused(self, took, rc, out, err, reason):
        """Status 0 at once; the one set-up line names `reason`."""
        self.assertEqual(rc, 0, "stdout %r stderr %r" % (out, err))
        self.assertLess(took, xs.scaled(1.0), "ran %.2f s" % took)
        setup = [line for line in out if line.startswith(SETUP_LINES)]
        self.assertEqual(len(setup), 1, "stdout %r" % out)
        self.assertEqual([line for line in out if line not in setup and line not in START_TRACE],
                         [], "stdout %r" % out)
        self.assertIn(reason, setup[0])

    def test_refused_says_why(self):
        for driver in ("x11", None):
            with self.subTest(case="server gone while connecting", driver=driver):
                server = self.server()
                env = self.env(server, KESSOLO_SHIM_KILL_PID=str(server.proc.pid),
                               KESSOLO_SHIM_KILL_AT="XOpenDisplay:1")
                if driver is None:
                    env.pop("SDL_VIDEODRIVER")
                xs.preload(env, xs.CONFIG.shim)
                self.check_refused(*self.run_program(env), reason="no X server at %s"
                                   % server.display)
            with self.subTest(case="wrong XAUTHORITY", driver=driver):
                cookie = os.path.join(self.tmp, "server-auth")
                subprocess.run(["xauth", "-f", cookie, "add", ":0", ".", "0" * 32], check=True)
                server = xs.Xvfb(self.tmp, auth=cookie)
                self.addCleanup(server.stop)
                wrong = os.path.join(self.tmp, "wrong-auth")
                subprocess.run(["xauth", "-f", wrong, "add", server.display, ".", "1" * 32],
                               check=True)
                env = self.env(server, XAUTHORITY=wrong)
                if driver is None:
                    env.pop("SDL_VIDEODRIVER")
                self.check_refused(*self.run_program(env),
                                   reason="%s refused the connection" % server.display)
            with self.subTest(case="ulimit -n 4", driver=driver):
                if xs.SANITIZERS:
                    # The sanitizer's own checks open a pipe to probe memory;
                    # with four descriptors they report errors of their own.
                    self.skipTest("the %s runtime needs more than 4 descriptors" % xs.SANITIZERS)
                server = self.server()
                env = self.env(server)
                if driver is None:
                    env.pop("SDL_VIDEODRIVER")
                command = with_limit([xs.program_path(self.program)], 4)
                self.check_refused(*self.run_program(env, command), reason="too few file descriptors")
            with self.subTest(case="no thread to spare", driver=driver):
                if xs.SANITIZERS:
                    self.skipTest("the %s runtime starts threads of its own" % xs.SANITIZERS)
                server = self.server()
                env = self.env(server)
                if driver is None:
                    env.pop("SDL_VIDEODRIVER")
                self.check_refused(*self.run_program(env, without_threads(
                    [xs.program_path(self.program)])), reason="ulimit -u 1")

    def test_few_descriptors(self):
        with xs.Session(self.program, command_prefix=with_limit([], 5)) as s:
            got = s.watcher.wait_until(
                lambda w: w.current_caption() == "1/180" or w.exit_time is not None, 10)
            self.assertTrue(got, "no caption 1/180 and no end; captions %r\n%s"
                            % (s.watcher.caption_list(), s.output_summary()))
            if s.watcher.exit_time is None:
                s.close_window()
                _, rc = s.watcher.wait_exit(2)
                self.assertEqual(rc, 0, s.output_summary())
                self.assertEqual(xs.own_stderr_lines(s.stderr()), [])
                return
            # Refused: one line of its own that says so, status 0.
            rc = s.proc.returncode
            out = s.stdout().decode(errors="replace").splitlines()
            self.assertEqual(rc, 0, s.output_summary())
            setup = [line for line in out if line not in START_TRACE]
            self.assertEqual(len(setup), 1, s.output_summary())
            self.assertIn("too few file descriptors", setup[0])


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--shim", required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

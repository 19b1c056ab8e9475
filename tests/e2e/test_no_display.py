"""Without a display each program reports that SDL could not be set up and
exits with status 0 at once.

Usage: test_no_display.py --kessolo EXE --plain EXE --tool EXE --source-dir DIR
"""

import os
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
        # off-screen driver, which the program refuses. The classic library
        # would take over the text terminal with its console driver instead,
        # so for it the X11 driver, which a desktop user gets, is asked for
        # by name; with sdl12-compat both ways are tried.
        envs = [dict(base, SDL_VIDEODRIVER="x11")]
        if not xs.loads_classic_sdl("kessolo"):
            envs.append(base)
        for program in ("kessolo", "plain"):
            for env in envs:
                with self.subTest(program=program, driver=env.get("SDL_VIDEODRIVER", "(none)")):
                    self.check_one(program, env)

    def check_one(self, program, env):
        start = time.monotonic()
        try:
            out = subprocess.run([xs.program_path(program)], env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=xs.scaled(2))
        except subprocess.TimeoutExpired:
            self.fail("%s still running %.0f s after start without a display"
                      % (program, xs.scaled(2)))
        elapsed = time.monotonic() - start
        self.assertEqual(out.returncode, 0)
        self.assertLess(elapsed, xs.scaled(1.0))
        lines = out.stdout.decode(errors="replace").splitlines()
        reported = [line for line in lines if line.startswith(MESSAGES)]
        self.assertEqual(len(reported), 1, "stdout: %r" % lines)
        if program == "plain":
            self.assertEqual(lines[0], "Start::Start()", "stdout: %r" % lines)
            self.assertEqual(lines.count("Start::Start()"), 1)
            self.assertEqual(lines[1], reported[0])
        else:
            self.assertEqual(lines[0], reported[0], "stdout: %r" % lines)


if __name__ == "__main__":
    xs.main()

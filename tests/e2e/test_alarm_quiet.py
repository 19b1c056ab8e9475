# SPDX-License-Identifier: MIT
"""Sound back ends that find nothing to play on say nothing on the user's
terminal: SDL's PipeWire driver where no PipeWire runs (libpipewire would
print that it cannot load its client configuration), and the OSS driver
pointed at a file that is no sound card (classic SDL's perror of
SNDCTL_DSP_GETFMTS). The alarm, its caption and the end three seconds later
are as ever, and standard error stays empty.

The program's clock is moved on (shims/suspend_clock.c) so that the alarm
comes a second after "0.5" is chosen.

Usage: test_alarm_quiet.py --kessolo EXE --plain EXE --source-dir DIR
         --shim LIB [AlarmQuietTest.test_...]
"""

import os
import shutil
import struct
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

RED = (250, 0, 0)


class AlarmQuietTest(unittest.TestCase):
    def alarm_with(self, **env):
        s = xs.Session("kessolo")
        ahead = os.path.join(s.tmp, "ahead")
        with open(ahead, "wb") as f:
            f.write(struct.pack("=q", 0))
        xs.preload(s.env, xs.CONFIG.shim)
        s.env["KESSOLO_SHIM_AHEAD"] = ahead
        s.env.update(env)
        with s:
            s.watcher.wait_caption("0/180", 5)
            s.choose("0.5", 30)
            s.watcher.wait_caption("1/30", 3)
            with open(ahead, "r+b") as f:
                f.write(struct.pack("=q", 29 * 1000000000))
            t_alarm = s.watcher.wait_caption("Tee fertig", 3)
            s.wait_uniform(RED, 1, name="red")
            t_exit, rc = s.watcher.wait_exit(6)
            self.assertEqual(rc, 0, s.output_summary())
            self.assertAlmostEqual(t_exit - t_alarm, 3, delta=0.5 * xs.SLOWDOWN)
            self.assertEqual(s.stderr().decode(errors="replace").splitlines(), [], "standard error")

    def test_pipewire_driver_without_pipewire(self):
        runtime = tempfile.mkdtemp(prefix="kessolo-e2e-no-pipewire-")
        self.addCleanup(shutil.rmtree, runtime, True)
        self.alarm_with(SDL_AUDIODRIVER="pipewire", PIPEWIRE_RUNTIME_DIR=runtime)

    def test_oss_driver_on_a_file(self):
        self.alarm_with(SDL_AUDIODRIVER="dsp", AUDIODEV="/dev/null")


def add_arguments(parser):
    parser.add_argument("--shim", required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

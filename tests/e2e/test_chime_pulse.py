# SPDX-License-Identifier: MIT
"""The chime through a real sound server: a private PulseAudio with a null
sink, whose monitor parec records from before the alarm to after the end.
The program asks for a large latency (PULSE_LATENCY_MSEC, which libpulse
heeds for every stream), so that the server holds a second of the chime
when the program has handed its last sample: the recording must hold the
whole chime all the same, its three strikes and its fade to silence,
before the process ended (a stream whose client has gone is dropped with
what it still held).

The program's clock is moved on (shims/suspend_clock.c) so that the alarm
comes a second after "0.5" is chosen.

Usage: test_chime_pulse.py --kessolo EXE --plain EXE --source-dir DIR
         --program=kessolo|plain --shim LIB [--latency-ms N]
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402
from test_alarm_extras import (  # noqa: E402
    FRAME, PITCH, RATE, STRIKE_TIMES, envelope, onsets, read_channels, strength)

CHIME_LENGTH = 2.2  # s, its fade included
FADE = 0.05         # s


class PulseServer:
    """pulseaudio on a socket of its own with one null sink, the default."""

    def __init__(self, tmp):
        self.dir = os.path.join(tmp, "pulse")
        os.makedirs(self.dir, mode=0o700)
        self.socket = os.path.join(self.dir, "native")
        config = os.path.join(self.dir, "default.pa")
        with open(config, "w") as f:
            f.write("load-module module-null-sink sink_name=chime rate=%d channels=2\n" % RATE)
            f.write("set-default-sink chime\n")
            f.write("load-module module-native-protocol-unix socket=%s auth-anonymous=1\n" % self.socket)
        self.env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir,
                        PULSE_RUNTIME_PATH=self.dir, PULSE_STATE_PATH=self.dir,
                        PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.log = open(os.path.join(self.dir, "log"), "wb")
        self.proc = xs.start_child(
            ["pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--system=no", "--disallow-exit", "--log-target=stderr"],
            env=self.env, stdout=self.log, stderr=self.log)
        ok = xs.wait_for(lambda: subprocess.run(["pactl", "info"], env=self.env,
                                                stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL).returncode == 0, 10)
        if not ok:
            self.stop()
            raise AssertionError("pulseaudio did not start: %s" % self.read_log())

    def read_log(self):
        with open(os.path.join(self.dir, "log"), "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def record(self, path):
        """parec of the null sink's monitor into `path`, raw samples."""
        self.recording = open(path, "wb")
        return xs.start_child(["parec", "-d", "chime.monitor", "--raw", "--format=s16le",
                               "--rate=%d" % RATE, "--channels=2", "--latency-msec=20"],
                              env=self.env, stdout=self.recording)

    def stop(self):
        xs.stop_child(self.proc)
        self.log.close()


class ChimePulseTest(unittest.TestCase):
    def setUp(self):
        xs.need(self, shutil.which("pulseaudio"), "pulseaudio (Debian package pulseaudio)")
        for tool in ("parec", "pactl"):
            xs.need(self, shutil.which(tool), "%s (Debian package pulseaudio-utils)" % tool)
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-pulse-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_whole_chime_before_the_end(self):
        program = xs.CONFIG.program
        pulse = PulseServer(self.tmp)
        try:
            s = xs.Session(program)
            ahead = os.path.join(s.tmp, "ahead")
            with open(ahead, "wb") as f:
                f.write(struct.pack("=q", 0))
            xs.preload(s.env, xs.CONFIG.shim)
            s.env.update(KESSOLO_SHIM_AHEAD=ahead, PULSE_SERVER=pulse.env["PULSE_SERVER"],
                         PULSE_LATENCY_MSEC=str(xs.CONFIG.latency_ms),
                         SDL_AUDIODRIVER="pulse" if xs.loads_classic_sdl(program) else "pulseaudio")
            audio = os.path.join(self.tmp, "recorded.raw")
            with s:
                s.watcher.wait_caption("0/180", 5)
                s.choose("0.5", 30)
                s.watcher.wait_caption("1/30", 3)
                parec = pulse.record(audio)
                time.sleep(0.3)  # recording before the alarm
                with open(ahead, "r+b") as f:
                    f.write(struct.pack("=q", 29 * 1000000000))
                t_alarm = s.watcher.wait_caption("Tee fertig", 3)
                t_exit, rc = s.watcher.wait_exit(6)
                self.assertEqual(rc, 0, s.output_summary())
                self.assertAlmostEqual(t_exit - t_alarm, 3, delta=0.5 * xs.SLOWDOWN)
                self.assertEqual(xs.own_stderr_lines(s.stderr()), [], "standard error")
            time.sleep(0.5)  # what the sink still had goes to the recording
            xs.stop_child(parec)
            pulse.recording.close()
        finally:
            pulse.stop()
        left, right = read_channels(audio)
        self.assertEqual(left, right, "the channels differ")
        self.check_whole_chime(left)

    def check_whole_chime(self, samples):
        first = next((i for i, v in enumerate(samples) if abs(v) > 30), None)
        self.assertIsNotNone(first, "nothing was heard (%d samples recorded)" % len(samples))
        chime = samples[first:]
        self.assertGreater(len(chime), (CHIME_LENGTH + 0.2) * RATE,
                           "the recording ends %.2f s into the chime" % (len(chime) / RATE))
        env = envelope(chime[:int((CHIME_LENGTH + 0.5) * RATE)])
        starts = [i * FRAME for i in onsets(env)]
        self.assertEqual(len(starts), len(STRIKE_TIMES), "strikes at %s s" % starts)
        for got, want in zip(starts, STRIKE_TIMES):
            self.assertAlmostEqual(got, want, delta=0.03, msg="strikes at %s s" % starts)
        # Each strike rings on, dying away, until the next one (or the fade):
        # nothing cut it short.
        bounds = [int(t / FRAME) for t in STRIKE_TIMES] + [int((CHIME_LENGTH - FADE) / FRAME)]
        for k in range(len(STRIKE_TIMES)):
            ring = env[bounds[k] + 2:bounds[k + 1] - 1]
            silent = [i for i, v in enumerate(ring) if v <= 0.002]
            self.assertEqual(silent, [], "strike %d falls silent %.2f s after it began"
                             % (k, (silent[0] + 2) * FRAME if silent else 0))
        ring = chime[int(0.01 * RATE):int(0.25 * RATE)]
        self.assertGreater(strength(ring, PITCH), 3 * strength(ring, 1.5 * PITCH), "not 880 Hz")
        # The fade: the last 50 ms fall to silence, and silence follows.
        end = int(CHIME_LENGTH * RATE)
        before = max(abs(v) for v in chime[end - int(0.1 * RATE):end - int(FADE * RATE)])
        last = max(abs(v) for v in chime[end - int(0.005 * RATE):end + int(0.01 * RATE)])
        self.assertGreater(before, 60, "the chime was no longer sounding before its fade")
        self.assertLess(last, before / 4, "no fade at the end")
        rest = chime[end + int(0.02 * RATE):end + int(0.2 * RATE)]
        self.assertLessEqual(max(abs(v) for v in rest), 30, "sound after the chime's end")


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--latency-ms", type=int, default=1000)


if __name__ == "__main__":
    xs.main(add_arguments)

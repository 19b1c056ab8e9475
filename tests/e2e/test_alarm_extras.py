# SPDX-License-Identifier: MIT
"""What the alarm does beyond the window, after choosing "0.5".

test_heard: the chime and the notification. SDL's disk audio driver writes
the samples the program plays into a file, which is checked against the
chime's design below; a private session bus (dbus-daemon, started here)
with the notification server of notification_server.py records the
notification, whose every field is checked. With --translated, kessolo runs
beside a language file that translates the alarm and the notification.

test_nothing: no audio device (no sound server, ALSA with no device at
all) and no session bus: the alarm, its caption and the end are as before,
and the program writes nothing to standard error.

test_hanging: a sound server that takes the connection and never answers,
and a session bus that stops answering (its daemon stopped) before the
alarm: the end still comes three seconds after the red. (The bus answers
at start, though the program does not use it then.) In
test_hanging_close the window is closed during the red instead, while both are still
unanswered: the program ends at once with status 0.

Usage: test_alarm_extras.py --kessolo EXE --plain EXE --source-dir DIR
         [--program=kessolo|plain] [--translated] [test names]
"""

import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from array import array

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# ---------------------------------------------------------------- the chime's design
#
# Three strikes of a small bell, 0.6 s apart, at 880 Hz with a quieter
# partial at 2.76 times that; each strike is at its loudest within 30 ms and
# then dies away; the chime is over (below 1 % of its loudest) between 1.8
# and 2.6 s after it began, well inside the three seconds of red; its
# loudest sample lies between 15 % and 50 % of full scale (audible, soft).
# Samples: 44100 per second, two equal channels, signed 16 bits in the
# machine's order.
RATE = 44100
STRIKE_TIMES = [0.0, 0.6, 1.2]
PITCH = 880.0
PARTIAL = 2.76 * PITCH
LENGTH_RANGE = (1.8, 2.6)
PEAK_RANGE = (0.15, 0.5)
FRAME = 0.01  # s, for the loudness envelope

LANGUAGE_FILE = (
    "Tee fertig\n"
    "Tea ready\n"
    "Fertig seit %1 Uhr, nach %2 Minuten Ziehzeit\n"
    "Ready at %1 after %2 minutes\n"
)

# What SDL's disk driver itself says when it is chosen.
DISK_DRIVER_NOTICE = re.compile(
    r"^((WARNING|CRITICAL): You are using the SDL disk (writer|i/o) audio driver!"
    r"|(CRITICAL: )? Writing to file \[)")


def read_channels(path):
    """The left and the right channel of a file of stereo samples."""
    data = array("h")
    with open(path, "rb") as f:
        raw = f.read()
    data.frombytes(raw[:len(raw) // 4 * 4])
    return data[0::2], data[1::2]


def envelope(samples):
    """RMS of each FRAME of samples, as a fraction of full scale."""
    n = int(FRAME * RATE)
    out = []
    for start in range(0, len(samples) - n + 1, n):
        chunk = samples[start:start + n]
        out.append(math.sqrt(sum(v * v for v in chunk) / n) / 32768.0)
    return out


def strength(samples, frequency):
    """The magnitude of one frequency in the samples (Goertzel)."""
    w = 2 * math.pi * frequency / RATE
    c = 2 * math.cos(w)
    s1 = s2 = 0.0
    for v in samples:
        s1, s2 = v + c * s1 - s2, s1
    return math.sqrt(max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)) / len(samples)


def onsets(env, low=0.2, high=0.4):
    """Frame indices where the loudness rises from below `low` to above
    `high` of its largest value."""
    top = max(env)
    found, armed = [], True
    for i, v in enumerate(env):
        if armed and v >= high * top:
            found.append(i)
            armed = False
        elif v < low * top:
            armed = True
    return found


def check_image_data(test, image, source_dir):
    """`image`, an "image-data" hint as the server recorded it, is the
    installed 48x48 teacup's pixels."""
    test.assertIsNotNone(image, "no image-data hint")
    test.assertEqual(image[0], "(iiibiiay)", image[0])
    fields = image[1]
    width, height, channels, pixels = xs.read_png_pixels(
        os.path.join(source_dir, "data/icons/hicolor/48x48/apps/kessolo.png"))
    test.assertEqual([f[1] for f in fields[:6]], [width, height, width * 4, True, 8, 4])
    if channels == 3:
        pixels = b"".join(pixels[i:i + 3] + b"\xff" for i in range(0, len(pixels), 3))
    test.assertEqual(bytes.fromhex(fields[6][1]), bytes(pixels), "the image is not the teacup")


class SessionBus:
    """A private dbus-daemon with the test's notification server on it,
    which lists `capabilities` (with "body-markup": a server that reads
    markup in the body)."""

    def __init__(self, tmp, python, capabilities=("body", "persistence", "sound")):
        self.record = os.path.join(tmp, "notifications-%d.jsonl" % id(self))
        self.daemon = xs.start_child(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      "--print-address=1"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            raise AssertionError("dbus-daemon printed no address")
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.server = xs.start_child(
            [python, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                          "notification_server.py"),
             "--address", self.address, "--record", self.record,
             "--capabilities", ",".join(capabilities)],
            env=env, stdout=subprocess.PIPE)
        if self.server.stdout.readline().strip() != b"ready":
            self.stop()
            raise AssertionError("the notification server did not start")

    def _calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def notifications(self):
        """Every Notify call the server had, in order."""
        return [c for c in self._calls() if "call" not in c]

    def capability_calls(self):
        """The times of every GetCapabilities call."""
        return [c["time"] for c in self._calls() if c.get("call") == "GetCapabilities"]

    def clear(self):
        """Forgets the calls so far (for the next program on the same bus)."""
        open(self.record, "w").close()

    def stop(self):
        for child in (self.server, self.daemon):
            xs.stop_child(child)
            child.stdout.close()


def python_with_dbus():
    """A Python that has python3-dbus and python3-gi: this one, or Debian's
    own when this one is another installation; None without."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.path.exists(python) and subprocess.run(
                [python, "-c", "import dbus, dbus.mainloop.glib, gi"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return None


class AlarmExtrasTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-extras-")
        self.cwd = os.path.join(self.tmp, "cwd")
        os.makedirs(self.cwd)
        self.caption = "Tee fertig"
        self.body_pattern = "Fertig seit %s Uhr, nach 0.5 Minuten Ziehzeit"
        if xs.CONFIG.translated:
            if self.program != "kessolo":
                self.fail("--translated is for --program=kessolo: only kessolo reads a language file")
            with open(os.path.join(self.cwd, "rur1.txt"), "w", encoding="utf-8") as f:
                f.write(LANGUAGE_FILE)
            self.caption = "Tea ready"
            self.body_pattern = "Ready at %s after 0.5 minutes"

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def session(self, **env):
        # xs.Session starts without a bus or a sound device; a case adds its own
        s = xs.Session(self.program, cwd=self.cwd)
        s.env.update(env)
        return s

    def run_to_alarm(self, s):
        """Chooses "0.5" and waits for the alarm caption; its time."""
        s.watcher.wait_caption("0/180", 5)
        s.choose("0.5", 30)
        return s.watcher.wait_caption(self.caption, 35)

    def check_end(self, s, t_alarm):
        t_exit, rc = s.watcher.wait_exit(6)
        self.assertEqual(rc, 0, s.output_summary())
        self.assertAlmostEqual(t_exit - t_alarm, 3, delta=xs.scaled(0.5),
                               msg="exit %.3f s after the alarm" % (t_exit - t_alarm))

    def check_quiet(self, s, allowed=()):
        """Nothing on standard error but the lines `allowed` match."""
        lines = s.stderr().decode(errors="replace").splitlines()
        self.assertEqual([line for line in lines if not any(p.search(line) for p in allowed)], [],
                         "standard error")

    # ------------------------------------------------------------ heard

    def test_heard(self):
        python = python_with_dbus()
        xs.need(self, shutil.which("dbus-daemon"), "dbus-daemon (Debian package dbus-daemon)")
        xs.need(self, python, "a python3 with dbus and gi (Debian packages python3-dbus, python3-gi)")
        audio = os.path.join(self.tmp, "chime.raw")
        bus = SessionBus(self.tmp, python)
        try:
            s = self.session(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio,
                             SDL_DISKAUDIODELAY="10", DBUS_SESSION_BUS_ADDRESS=bus.address)
            with s:
                t_alarm = self.run_to_alarm(s)
                clocks = {time.strftime("%H:%M", time.localtime(time.time() + d)) for d in (-2, 0, 2)}
                self.check_end(s, t_alarm)
                self.check_quiet(s, [DISK_DRIVER_NOTICE])
            notes = bus.notifications()
        finally:
            bus.stop()

        self.assertEqual(len(notes), 1, notes)
        n = notes[0]
        self.assertEqual(n["app_name"], ["s", "Kessolo"])
        self.assertEqual(n["replaces_id"], ["u", 0])
        self.assertEqual(n["app_icon"], ["s", "kessolo"])
        self.assertEqual(n["summary"], ["s", self.caption])
        self.assertIn(n["body"][1], {self.body_pattern % c for c in clocks}, n["body"])
        self.assertEqual(n["actions"], ["a", []])
        hints = dict(n["hints"][1])
        image = hints.pop("image-data", None)
        self.assertEqual(hints, {"desktop-entry": ["s", "kessolo"], "urgency": ["y", 2],
                                 "suppress-sound": ["b", True]})
        check_image_data(self, image, xs.CONFIG.source_dir)
        self.assertEqual(n["expire_timeout"], ["i", 0])

        # The icon and the desktop entry are what the installation provides.
        src = xs.CONFIG.source_dir
        self.assertTrue(os.path.exists(os.path.join(src, "data/icons/hicolor/scalable/apps/kessolo.svg")))
        self.assertTrue(os.path.exists(os.path.join(src, "data/kessolo.desktop")))

        left, right = read_channels(audio)
        self.assertEqual(left, right, "the channels differ")
        self.check_chime(left)

    def check_chime(self, samples):
        self.assertGreater(len(samples), 3 * RATE, "the disk driver wrote %d samples" % len(samples))
        first = next((i for i, v in enumerate(samples) if v != 0), None)
        self.assertIsNotNone(first, "only silence")
        # SDL 1.2.15 runs the device from its opening, paused: a buffer or
        # two of silence may come first.
        self.assertLess(first, 0.1 * RATE, "the chime starts %d samples in" % first)
        samples = samples[first:first + int(3 * RATE)]
        env = envelope(samples)
        top = max(env)

        peak = max(abs(v) for v in samples) / 32768.0
        self.assertTrue(PEAK_RANGE[0] <= peak <= PEAK_RANGE[1], "loudest sample %.3f" % peak)

        starts = [i * FRAME for i in onsets(env)]
        self.assertEqual(len(starts), len(STRIKE_TIMES), "strikes at %s s" % starts)
        for got, want in zip(starts, STRIKE_TIMES):
            self.assertAlmostEqual(got, want, delta=0.02, msg="strikes at %s s" % starts)

        for k, start in enumerate(starts):
            i0 = int(round(start / FRAME))
            window = env[i0:i0 + 4]
            crest = i0 + window.index(max(window))
            self.assertLessEqual((crest - i0) * FRAME, 0.03, "strike %d: slow attack" % k)
            # Dies away until the next strike: never louder again, and at
            # most 40 % of its crest 0.3 s later.
            end = int(round(starts[k + 1] / FRAME)) - 1 if k + 1 < len(starts) else len(env)
            tail = env[crest:end]
            for a, b in zip(tail, tail[1:]):
                self.assertLessEqual(b, a * 1.05 + 1e-4, "strike %d grows again" % k)
            later = env[crest + int(0.3 / FRAME)]
            self.assertLess(later, 0.4 * env[crest], "strike %d: %.3f of %.3f after 0.3 s"
                            % (k, later, env[crest]))

        audible = [i for i, v in enumerate(env) if v > 0.01 * top]
        length = (audible[-1] + 1) * FRAME
        self.assertTrue(LENGTH_RANGE[0] <= length <= LENGTH_RANGE[1], "chime %.2f s long" % length)
        rest = samples[int(LENGTH_RANGE[1] * RATE):]
        self.assertLessEqual(max((abs(v) for v in rest), default=0), 2, "no silence after the chime")

        # Pitch: the strongest frequency of the first strike's ring, and the
        # partial above it, weaker.
        ring = samples[int(0.01 * RATE):int(0.25 * RATE)]
        candidates = range(200, 5000, 10)
        strongest = max(candidates, key=lambda f: strength(ring, f))
        self.assertAlmostEqual(strongest, PITCH, delta=0.02 * PITCH,
                               msg="strongest frequency %d Hz" % strongest)
        partial = strength(ring, PARTIAL)
        self.assertGreater(partial, 5 * strength(ring, 1.5 * PITCH), "no partial at %.0f Hz" % PARTIAL)
        self.assertLess(partial, strength(ring, PITCH), "partial louder than the tone")
        # Zero crossings agree with the pitch.
        crossings = sum(1 for a, b in zip(ring, ring[1:]) if (a < 0) != (b < 0))
        self.assertAlmostEqual(crossings / 2 / (len(ring) / RATE), PITCH, delta=0.03 * PITCH)

    # ------------------------------------------------------------ nothing there

    def test_nothing(self):
        with self.session() as s:
            t_alarm = self.run_to_alarm(s)
            s.wait_uniform((250, 0, 0), 1.5, name="alarm")
            self.check_end(s, t_alarm)
            self.check_quiet(s)

    # ------------------------------------------------------------ hanging servers

    def test_hanging(self):
        self.hanging(close=False)

    def test_hanging_close(self):
        self.hanging(close=True)

    def hanging(self, close):
        xs.need(self, shutil.which("dbus-daemon"), "dbus-daemon (Debian package dbus-daemon)")
        pulse = xs.SilentSocket(os.path.join(self.tmp, "pulse"))
        bus = xs.start_child(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                              "--print-address=1"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        try:
            address = bus.stdout.readline().decode().strip()
            driver = "pulse" if xs.loads_classic_sdl(self.program) else "pulseaudio"
            with self.session(SDL_AUDIODRIVER=driver, PULSE_SERVER="unix:" + pulse.path,
                              DBUS_SESSION_BUS_ADDRESS=address) as s:
                s.watcher.wait_caption("0/180", 5)
                s.choose("0.5", 30)
                s.watcher.wait_caption("25/30", 30)
                bus.send_signal(signal.SIGSTOP)
                t_alarm = s.watcher.wait_caption(self.caption, 10)
                s.wait_uniform((250, 0, 0), 1.5, name="alarm")
                if close:
                    # Closed once the helper has reached the sound server
                    # (which never answers), so that the close meets it there.
                    self.assertTrue(xs.wait_for(lambda: pulse.accepted, 2),
                                    "no connection to the sound server")
                    t_close = time.monotonic()
                    s.close_window()
                    t_exit, rc = s.watcher.wait_exit(3)
                    self.assertEqual(rc, 0, s.output_summary())
                    self.assertLess(t_exit - t_close, xs.scaled(1.0),
                                    "exit %.3f s after the close" % (t_exit - t_close))
                else:
                    self.check_end(s, t_alarm)
                self.check_quiet(s)
                # The sound server was really asked, and never answered.
                self.assertTrue(pulse.accepted, "no connection to the sound server")
        finally:
            pulse.close()
            bus.send_signal(signal.SIGCONT)
            xs.stop_child(bus)
            bus.stdout.close()


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], default="kessolo")
    parser.add_argument("--translated", action="store_true")


if __name__ == "__main__":
    xs.main(add_arguments)

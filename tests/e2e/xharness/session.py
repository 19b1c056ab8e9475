# SPDX-License-Identifier: MIT
"""Session: one program in a private X server (optionally with a window
manager), its window, caption and exit watched, its pixels read back, and
clicks, keys and a close request sent to it.

Every `timeout` a Session or its Watcher takes is in seconds of a plain
build; the harness stretches it by SLOWDOWN."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from . import children, golden, image
from .layout import WINDOW_SIZE, knob_label_point
from .picture import Picture
from .slowdown import scaled
from .testrun import program_path
from .watcher import Watcher
from .wm import WindowManager
from .xlib import XConnection
from .xserver import Xvfb

# Lines that libraries below the program write to standard error, each
# seen in these tests. The programs themselves never write there, so every
# other line is a fault of ours.
LIBRARY_STDERR = [
    # libdecor (SDL2 on Wayland) finds no decoration plugin and draws none.
    re.compile(r"^Couldn't open plugin directory: "),
    re.compile(r"^No plugins found, falling back on no decorations$"),
]


def own_stderr_lines(data):
    """The lines of a program's standard error that no known library wrote."""
    lines = data.decode(errors="replace").splitlines()
    return [line for line in lines if not any(p.search(line) for p in LIBRARY_STDERR)]


class Session:
    """One program in a private X server. Use as a context manager."""

    def __init__(self, program, cwd=None, command_prefix=(), window_manager=False,
                 executable=None, screen_size=(800, 600), x_server=Xvfb):
        """program: "kessolo" or "plain". cwd: the directory it runs in (a new
        empty one by default). command_prefix: words put before the program
        on its command line (for example a tool that runs it as another
        user). window_manager: True runs openbox on the server before the
        program starts, a name from wm.WINDOW_MANAGERS that one. executable:
        the program's file, when not the one the test's command line names.
        screen_size: the X server's screen. x_server: the X server's class
        (Xvfb, or Xvnc for outputs that RandR can change)."""
        self.program = program
        self.executable = executable or program_path(program)
        self.command_prefix = list(command_prefix)
        self.size = WINDOW_SIZE[program]
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-")
        self.cwd = cwd or os.path.join(self.tmp, "cwd")
        os.makedirs(self.cwd, exist_ok=True)
        self.xvfb = x_server(self.tmp, screen_size)
        self.wm = None
        if window_manager:
            try:
                name = window_manager if isinstance(window_manager, str) else "openbox"
                self.wm = WindowManager(self.xvfb.display, self.tmp, name)
            except BaseException:
                self.xvfb.stop()
                raise
        self.conn = None
        self.proc = None
        self.watcher = None
        self._window = None
        self.env = dict(os.environ)
        self.env["DISPLAY"] = self.xvfb.display
        # The X server is what these tests are about, whatever the caller set.
        self.env["SDL_VIDEODRIVER"] = "x11"
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XAUTHORITY", None)
        self._isolate_alarm()
        self.failed = False

    def _isolate_alarm(self):
        """No session bus and no sound device unless a test sets one up in
        `env`: a test run on a user's own desktop neither chimes nor leaves
        notifications there, and sees what a machine without either sees."""
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        asound_conf = os.path.join(self.tmp, "asound.conf")
        with open(asound_conf, "w") as f:
            f.write("# no PCM at all, not even the default one\n")
        for name in ("DBUS_SESSION_BUS_ADDRESS", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE",
                     "SDL_DISKAUDIODELAY", "PULSE_SERVER", "AUDIODEV", "PIPEWIRE_REMOTE",
                     "PIPEWIRE_RUNTIME_DIR"):
            self.env.pop(name, None)
        self.env.update({
            "XDG_RUNTIME_DIR": runtime,
            # ALSA with no device, PulseAudio and OSS with no server or device
            "ALSA_CONFIG_PATH": asound_conf,
            "PULSE_SERVER": "unix:" + os.path.join(self.tmp, "no-pulse-server"),
            "AUDIODEV": os.path.join(self.tmp, "no-dsp"),
        })

    def __enter__(self):
        try:
            self.conn = XConnection(self.xvfb.display)
            self._out = open(os.path.join(self.tmp, "stdout"), "wb")
            self._err = open(os.path.join(self.tmp, "stderr"), "wb")
            self.start_time = time.monotonic()
            # Killed outright with the test, as at the end of a session: a
            # quit request would run an exit that nobody checks then.
            self.proc = children.start(self.command_prefix + [self.executable],
                                       death_signal=signal.SIGKILL, cwd=self.cwd,
                                       env=self.env, stdout=self._out, stderr=self._err)
            self.watcher = Watcher(self.xvfb.display, self.proc, self.size)
            self.watcher.start()
        except BaseException:
            self._cleanup()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        self.failed = exc_type is not None
        self._cleanup()
        return False

    def _cleanup(self):
        # The server goes down whatever else fails here: a leftover Xvfb
        # would outlive the test.
        try:
            if self.proc and self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
            if self.watcher:
                self.watcher.stop()
            if self.conn:
                self.conn.close()
            for f in ("_out", "_err"):
                if hasattr(self, f):
                    getattr(self, f).close()
        finally:
            if self.wm:
                self.wm.stop()
            self.xvfb.stop()
        if self.failed:
            sys.stderr.write("kept for inspection: %s\n" % self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    # -- the program's output -------------------------------------------------

    def stdout(self):
        with open(os.path.join(self.tmp, "stdout"), "rb") as f:
            return f.read()

    def stderr(self):
        with open(os.path.join(self.tmp, "stderr"), "rb") as f:
            return f.read()

    def output_summary(self):
        out = self.stdout().decode(errors="replace").splitlines()
        err = self.stderr().decode(errors="replace").splitlines()
        return "stdout (last lines): %s\nstderr (last lines): %s" % (out[-8:], err[-8:])

    # -- the window -------------------------------------------------------------

    def window(self, timeout=10):
        """The program's top-level window, waiting for it to appear (at most
        `timeout` seconds, stretched by SLOWDOWN)."""
        if self._window is not None and any(
                w == self._window for w, _, _ in self.conn.toplevel_windows()):
            return self._window
        limit = scaled(timeout)
        deadline = time.monotonic() + limit
        while True:
            w = self.conn.find_window(self.size)
            if w:
                self._window = w
                return w
            if self.proc.poll() is not None:
                raise AssertionError("%s exited with %s before showing a %dx%d window\n%s"
                                     % (self.program, self.proc.returncode, *self.size,
                                        self.output_summary()))
            if time.monotonic() > deadline:
                raise AssertionError("no %dx%d window within %.1f s; windows: %s\n%s"
                                     % (*self.size, limit, self.conn.toplevel_windows(),
                                        self.output_summary()))
            time.sleep(0.01)

    def capture(self):
        """The window's pixels, read back from the server."""
        try:
            return image.window_picture(self.conn, self.window())
        except RuntimeError as e:
            raise AssertionError(str(e)) from None

    def _capture_until(self, ok, timeout):
        """Captures until ok(picture) holds or `timeout` seconds, stretched
        by SLOWDOWN, have passed; returns whether it held and the last
        picture."""
        deadline = time.monotonic() + scaled(timeout)
        while True:
            got = self.capture()
            if ok(got):
                return True, got
            if time.monotonic() > deadline:
                return False, got
            time.sleep(0.05)

    def wait_picture(self, expected, timeout=2.0, name="picture"):
        """Captures until the window shows `expected`, a Picture (golden()
        gives the golden ones), for at most `timeout` seconds (stretched by
        SLOWDOWN); returns that picture. When the window never shows it,
        fails naming the first differing pixel, with the actual picture,
        the expected one and a diff written as PROGRAM-NAME-*.png next to
        the test's log (TEST_OUTPUT_DIR, else golden-out/)."""
        matched, got = self._capture_until(
            lambda got: (got.width, got.height) == (expected.width, expected.height)
            and got.rgb == expected.rgb, timeout)
        if matched:
            return got
        raise AssertionError(golden.mismatch("%s-%s" % (self.program, name), expected, got))

    def wait_uniform(self, colour, timeout, name="picture"):
        """Captures until every pixel of the window is `colour` (r, g, b);
        fails as wait_picture does when it never is."""
        width, height = self.size
        expected = Picture(width, height, bytes(colour) * (width * height))
        return self.wait_picture(expected, timeout, name)

    def xdotool(self, *words):
        """Runs xdotool with these words on the session's server."""
        subprocess.run(["xdotool"] + [str(w) for w in words], env=self.env, check=True,
                       timeout=scaled(10), stdout=subprocess.DEVNULL)

    def click(self, x, y):
        """A left click at (x, y) in window coordinates."""
        self.xdotool("mousemove", "--window", self.window(), x, y, "click", 1)

    def choose(self, label, seconds, timeout=2):
        """One click on the knob labelled `label`; fails unless the caption
        then counts to `seconds`. A click is never repeated: one that the
        program does not take is a fault."""
        self.click(*knob_label_point(label))
        if not self.watcher.wait_total(seconds, timeout):
            raise AssertionError("the click on %s did not make the total %d s; captions %r"
                                 % (label, seconds, self.watcher.caption_list()[-5:]))

    def close_window(self):
        self.conn.send_delete_window(self.window())

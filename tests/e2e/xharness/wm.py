# SPDX-License-Identifier: MIT
"""A window manager on a display, as a user's desktop has one: openbox by
default, or any other of WINDOW_MANAGERS."""

import os
import shutil
import subprocess
import time

from . import children
from .slowdown import scaled
from .xlib import XConnection

# name -> (command line, whether it needs a D-Bus session bus, the option
# that makes it take over from a running window manager). Every one of them
# runs without a compositor, as the only window manager on the server.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], False, "--replace"),
    "metacity": (["metacity", "--sm-disable", "--no-composite"], False, "--replace"),
    # its settings come through Xfconf, a D-Bus service
    "xfwm4": (["xfwm4", "--compositor=off", "--sm-client-disable"], True, "--replace"),
    "icewm": (["icewm"], False, "--replace"),
    "fluxbox": (["fluxbox"], False, None),
    # KDE's window manager asks the bus for its services and for the global
    # shortcuts; KWIN_COMPOSE=N below keeps OpenGL out
    "kwin": (["kwin_x11"], True, "--replace"),
}

# name -> {path under the home directory: contents}, written before the
# window manager starts. fluxbox's style would set a wallpaper through
# fbsetbg, which, with no wallpaper setter installed, maps a message window
# of its own (xmessage, "I can't find an app to set the wallpaper with")
# in the middle of the screen, above the test's windows and with the
# focus; its overlay file keeps the style off the background.
SETTINGS = {
    "fluxbox": {".fluxbox/overlay": "background: unset\n"},
}


# name -> the Debian package that brings it (scripts/install-deps test)
PACKAGES = {"openbox": "openbox", "metacity": "metacity", "xfwm4": "xfwm4", "icewm": "icewm",
            "fluxbox": "fluxbox", "kwin": "kwin-x11"}


def installed(name):
    """True when window manager `name` can be started here."""
    return shutil.which(WINDOW_MANAGERS[name][0][0]) is not None


def describe(name):
    """Window manager `name` and its package, as a missing tool is named."""
    return "%s (Debian package %s)" % (WINDOW_MANAGERS[name][0][0], PACKAGES[name])


class WindowManager:
    """Window manager `name` on `display`, logging to log_dir/NAME.log: it
    reparents the program's window into a frame, places, stacks, minimises
    and restores it. Ready once it has announced itself on the root window
    (_NET_SUPPORTING_WM_CHECK). Its home directory is a new one under
    log_dir, so that no user's settings reach it and it writes none."""

    def __init__(self, display, log_dir, name="openbox"):
        self.name = name
        self.display = display
        self._command, needs_bus, self._replace_option = WINDOW_MANAGERS[name]
        home = os.path.join(log_dir, "wm-home")
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        for path, text in SETTINGS.get(name, {}).items():
            os.makedirs(os.path.dirname(os.path.join(home, path)), exist_ok=True)
            with open(os.path.join(home, path), "w") as f:
                f.write(text)
        self.env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"), KWIN_COMPOSE="N")
        for variable in ("SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"):
            self.env.pop(variable, None)
        self._log = open(os.path.join(log_dir, name + ".log"), "ab")
        self.bus = None
        self.proc = None
        try:
            if needs_bus:
                self._start_bus()
            self.proc = self._start(self._command)
            self._wait_ready(None)
        except BaseException:
            self.stop()
            raise

    def _start_bus(self):
        self.bus = children.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  env=self.env, stdout=subprocess.PIPE, stderr=self._log)
        address = self.bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon gave no address (see %s.log)" % self.name)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start(self, command):
        return children.start(command, env=self.env, stdout=self._log, stderr=self._log)

    def _check_window(self, conn):
        """The window named by the root's _NET_SUPPORTING_WM_CHECK, or 0."""
        values = conn.values32(conn.root, "_NET_SUPPORTING_WM_CHECK")
        return values[0] if values else 0

    def _wait_ready(self, old_check):
        conn = XConnection(self.display)
        try:
            deadline = time.monotonic() + scaled(20)
            while self._check_window(conn) in (0, old_check):
                if self.proc.poll() is not None:
                    raise RuntimeError("%s ended at start (see %s.log)" % (self.name, self.name))
                if time.monotonic() > deadline:
                    raise RuntimeError("%s did not start in time" % self.name)
                time.sleep(0.02)
            # Announced is not yet working: openbox sets the property before
            # it takes map requests, and a window asked to be mapped meanwhile
            # could wait for ever (classic SDL's does). Only openbox has
            # been seen to do so, and only openbox is probed.
            if self.name == "openbox" and not conn.window_manager_maps(
                    max(deadline - time.monotonic(), scaled(1))):
                raise RuntimeError("%s maps no window (see %s.log)" % (self.name, self.name))
        finally:
            conn.close()

    @property
    def can_restart(self):
        return self._replace_option is not None

    def restart(self):
        """Replaces the running window manager by a new one of the same kind
        (as a user does after changing its settings); returns once the new
        one has announced itself and the old one has ended."""
        conn = XConnection(self.display)
        try:
            old_check = self._check_window(conn)
        finally:
            conn.close()
        old = self.proc
        self.proc = self._start(self._command + [self._replace_option])
        try:
            old.wait(scaled(10))
        except subprocess.TimeoutExpired:
            raise RuntimeError("the old %s did not give way to the new one" % self.name) from None
        self._wait_ready(old_check)

    def stop(self):
        if self.proc:
            children.stop(self.proc)
        if self.bus:
            children.stop(self.bus)
            self.bus.stdout.close()
        self._log.close()

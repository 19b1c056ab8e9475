# SPDX-License-Identifier: MIT
"""Drives the tea-timer programs in a private X server for the end-to-end
tests: the one way in for the test files, which import nothing of the
harness package xharness but through here (see its modules for what each
part does).

Everything a test needs: an Xvfb of its own (on a free display found with
-displayfd, so tests can run in parallel), the program started with DISPLAY
set, its window found on the server, the caption and the process's exit
watched with time stamps, the window's pixels read back (GetImage), clicks
through xdotool, and a close request sent as the WM_DELETE_WINDOW client
message (as a window manager sends it; a test may also run a window
manager, see WindowManager and WINDOW_MANAGERS).

Every wall-clock limit a test passes to the harness is in seconds of a plain
build; the harness stretches it by SLOWDOWN. A test that waits in a loop of
its own, or for a process, takes the end from Deadline(seconds); a time the
test lets the program take for something it measures is scaled(seconds).
No test stretches a limit by SLOWDOWN itself.

Pictures: golden(name) is the golden picture tests/golden/NAME.png;
Session.wait_picture(picture, timeout, name) waits for the window to show a
picture and, when it never does, writes the actual picture, the expected one
and a diff next to the test's log.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from xharness.children import die_with_parent as _die_with_parent  # noqa: E402,F401
from xharness.children import start as start_child, stop as stop_child  # noqa: E402,F401
from xharness.desktop import (  # noqa: E402,F401
    ICON_MASK_HINT, ICON_PIXMAP_HINT, ICONIC_STATE, INPUT_HINT, P_POSITION, URGENCY_HINT,
    US_POSITION, Desktop, RootListener, Typist, wait_for, wait_settled)
from xharness.golden import mismatch as golden_mismatch, picture as golden  # noqa: E402,F401
from xharness.layout import (  # noqa: E402,F401
    COUNT_CAPTION, INFO_BUTTON_POINTS, LABELS, WINDOW_SIZE, knob_label_point, parse_count)
from xharness.picture import Picture, read_png_pixels  # noqa: E402,F401
from xharness.preload import clock_shim, preload  # noqa: E402,F401
from xharness.session import LIBRARY_STDERR, Session, own_stderr_lines  # noqa: E402,F401
from xharness.silent import SilentSocket  # noqa: E402,F401
from xharness.slowdown import SANITIZERS, SLOWDOWN, Deadline, scaled  # noqa: E402,F401
from xharness.testrun import (  # noqa: E402,F401
    CONFIG, REQUIRE_TOOLS, SKIP_EXIT_CODE, loads_classic_sdl, main, missing, need, program_path)
from xharness.watcher import Watcher  # noqa: E402,F401
from xharness.wm import WINDOW_MANAGERS, WindowManager  # noqa: E402,F401
from xharness.wm import describe as wm_describe, installed as wm_installed  # noqa: E402,F401
from xharness.xext import FakeInput, FakeInputUnavailable  # noqa: E402,F401
from xharness.xlib import (  # noqa: E402,F401
    CLIENT_MESSAGE, IS_VIEWABLE, PROPERTY_CHANGE_MASK, ServerLost, XConnection, XError)
from xharness.xserver import Xvfb, Xvnc  # noqa: E402,F401
from xharness.image import capture as capture_window  # noqa: E402,F401

# What the test files take from here (as xs.NAME); pyflakes3 counts these
# imports as used through this list, so a name added above goes here too.
__all__ = [
    "_die_with_parent", "start_child", "stop_child", "ICON_MASK_HINT", "ICON_PIXMAP_HINT",
    "ICONIC_STATE", "INPUT_HINT", "P_POSITION", "URGENCY_HINT", "US_POSITION", "Desktop",
    "RootListener", "Typist", "wait_for", "wait_settled", "golden", "golden_mismatch", "COUNT_CAPTION",
    "INFO_BUTTON_POINTS", "LABELS", "WINDOW_SIZE", "knob_label_point", "parse_count", "Picture",
    "read_png_pixels", "clock_shim", "preload", "LIBRARY_STDERR", "Session", "own_stderr_lines",
    "SilentSocket", "SANITIZERS", "SLOWDOWN", "Deadline", "scaled", "CONFIG", "REQUIRE_TOOLS",
    "SKIP_EXIT_CODE", "loads_classic_sdl", "main", "missing", "need", "program_path", "Watcher",
    "WINDOW_MANAGERS", "WindowManager", "wm_describe", "wm_installed", "FakeInput",
    "FakeInputUnavailable", "CLIENT_MESSAGE", "IS_VIEWABLE", "PROPERTY_CHANGE_MASK", "ServerLost",
    "XConnection", "XError", "Xvfb", "Xvnc", "capture_window"
]

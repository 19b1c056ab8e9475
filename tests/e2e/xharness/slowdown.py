# SPDX-License-Identifier: MIT
"""How much longer everything takes in a sanitizer build.

Sanitizer builds run the programs several times slower. Every wall-clock
limit of the harness and the tests (how long to wait for a window, a
caption, a picture, the program's exit) is written for a plain build and
stretched by SLOWDOWN, once, here: each wait of the harness takes the
limit of a plain build and stretches it itself, and a test that waits in
a loop of its own (or for a process) takes its end from Deadline(seconds).
How long a test lets the program take for something it measures (an exit
after a close, the answer to a click) is scaled(seconds). Tolerances on
the countdown's own schedule are not stretched: the countdown keeps to the
wall clock in every build.

The build tells the tests its factor through KESSOLO_SLOWDOWN: CTest sets it
from the sanitizers the build uses (tests/e2e/CMakeLists.txt), which also
stretch CTest's own time limits by it. Unset, it is 1. KESSOLO_SANITIZE
names the build's sanitizers (empty in a plain build): a sanitizer's
runtime has needs of its own (memory it keeps, descriptors it opens), so a
test of the program's own memory or descriptors is only meaningful without
one.
"""

import os
import time


SLOWDOWN = float(os.environ.get("KESSOLO_SLOWDOWN") or 1)
SANITIZERS = os.environ.get("KESSOLO_SANITIZE", "")


def scaled(seconds):
    """A limit of `seconds` in a plain build, in this build."""
    return seconds * SLOWDOWN


class Deadline:
    """The end of a wait of `seconds` in a plain build, from now, in this
    build. limit is the stretched length, for messages."""

    def __init__(self, seconds):
        self.limit = scaled(seconds)
        self.end = time.monotonic() + self.limit

    def expired(self):
        return time.monotonic() >= self.end

    def left(self):
        """Seconds still to go, never below zero (a timeout to pass on)."""
        return max(0.0, self.end - time.monotonic())

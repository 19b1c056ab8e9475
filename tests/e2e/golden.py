# SPDX-License-Identifier: MIT
"""The golden pictures of tests/golden as the end-to-end tests expect them
of the real window, and a wait for the window to show a golden picture
that, when it never does, names the first differing pixel with both colours
and writes the actual picture and a diff (PNG files) next to the test's log."""

import os
import time

from xharness.picture import Picture, read_png

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")


def picture(name):
    """The golden picture NAME.png as a Picture."""
    return read_png(os.path.join(GOLDEN_DIR, name + ".png"))


def _output_dir():
    out = os.environ.get("TEST_OUTPUT_DIR") or os.path.join(os.getcwd(), "golden-out")
    os.makedirs(out, exist_ok=True)
    return out


def _diff(golden, actual):
    """Differing pixels in magenta over a faded copy of the golden picture."""
    out = bytearray(len(golden.rgb))
    for i in range(0, len(golden.rgb), 3):
        if golden.rgb[i:i + 3] != actual.rgb[i:i + 3]:
            out[i:i + 3] = b"\xff\x00\xff"
        else:
            out[i:i + 3] = bytes(191 + v // 4 for v in golden.rgb[i:i + 3])
    return bytes(out)


def mismatch(golden_name, golden, actual, label):
    """The message for a picture that is not the golden one; writes the
    actual picture and the diff into the output directory."""
    out = _output_dir()
    stem = os.path.join(out, "%s-%s" % (label, golden_name))
    actual.save_png(stem + "-actual.png")
    if (actual.width, actual.height) != (golden.width, golden.height):
        return ("%s: the window is %dx%d, the golden picture %s.png %dx%d\n  actual picture: %s"
                % (label, actual.width, actual.height, golden_name, golden.width, golden.height,
                   stem + "-actual.png"))
    Picture(golden.width, golden.height, _diff(golden, actual)).save_png(stem + "-diff.png")
    first, count = None, 0
    for i in range(0, len(golden.rgb), 3):
        if golden.rgb[i:i + 3] != actual.rgb[i:i + 3]:
            count += 1
            if first is None:
                first = i // 3
    x, y = first % golden.width, first // golden.width
    want = tuple(golden.rgb[3 * first:3 * first + 3])
    got = tuple(actual.rgb[3 * first:3 * first + 3])
    return ("%s: first differing pixel (%d, %d): golden %s, actual %s; %d pixels of %s.png differ"
            "\n  actual picture: %s-actual.png\n  differences in magenta: %s-diff.png"
            % (label, x, y, want, got, count, golden_name, stem, stem))


def wait_golden(session, golden_name, timeout=2.0, label=None):
    """Captures the session's window until it shows the golden picture, for
    `timeout` seconds of a plain build (stretched by the harness's slowdown
    factor); fails with the first differing pixel when it never does."""
    from x11session import scaled
    golden = picture(golden_name)
    label = label or golden_name
    deadline = time.monotonic() + scaled(timeout)
    while True:
        got = session.capture()
        if (got.width, got.height) == (golden.width, golden.height) and got.rgb == golden.rgb:
            return got
        if time.monotonic() > deadline:
            raise AssertionError(mismatch(golden_name, golden, got, label))
        time.sleep(0.05)

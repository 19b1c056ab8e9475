# SPDX-License-Identifier: MIT
"""The golden pictures of tests/golden, as the end-to-end tests expect the
real window to show them, and what a wait for a picture leaves behind when
the window never shows it: the actual picture and a diff (PNG files) next
to the test's log, and a message naming the first differing pixel with
both colours."""

import os

from .picture import Picture, read_png

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "golden")


def picture(name):
    """The golden picture NAME.png as a Picture."""
    return read_png(os.path.join(GOLDEN_DIR, name + ".png"))


def _output_dir():
    out = os.environ.get("TEST_OUTPUT_DIR") or os.path.join(os.getcwd(), "golden-out")
    os.makedirs(out, exist_ok=True)
    return out


def _diff(expected, actual):
    """Differing pixels in magenta over a faded copy of the expected picture."""
    out = bytearray(len(expected.rgb))
    for i in range(0, len(expected.rgb), 3):
        if expected.rgb[i:i + 3] != actual.rgb[i:i + 3]:
            out[i:i + 3] = b"\xff\x00\xff"
        else:
            out[i:i + 3] = bytes(191 + v // 4 for v in expected.rgb[i:i + 3])
    return bytes(out)


def mismatch(name, expected, actual):
    """The message for a window that does not show the expected picture;
    writes NAME-actual.png, NAME-expected.png and (at the same size)
    NAME-diff.png into the output directory."""
    stem = os.path.join(_output_dir(), name)
    actual.save_png(stem + "-actual.png")
    expected.save_png(stem + "-expected.png")
    if (actual.width, actual.height) != (expected.width, expected.height):
        return ("%s: the window is %dx%d, the expected picture %dx%d\n  actual picture: %s-actual.png"
                "\n  expected picture: %s-expected.png"
                % (name, actual.width, actual.height, expected.width, expected.height, stem, stem))
    Picture(expected.width, expected.height, _diff(expected, actual)).save_png(stem + "-diff.png")
    first, count = None, 0
    for i in range(0, len(expected.rgb), 3):
        if expected.rgb[i:i + 3] != actual.rgb[i:i + 3]:
            count += 1
            if first is None:
                first = i // 3
    x, y = first % expected.width, first // expected.width
    want = tuple(expected.rgb[3 * first:3 * first + 3])
    got = tuple(actual.rgb[3 * first:3 * first + 3])
    return ("%s: first differing pixel (%d, %d): expected %s, actual %s; %d pixels differ"
            "\n  actual picture: %s-actual.png\n  expected picture: %s-expected.png"
            "\n  differences in magenta: %s-diff.png"
            % (name, x, y, want, got, count, stem, stem, stem))

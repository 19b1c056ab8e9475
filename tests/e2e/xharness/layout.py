# SPDX-License-Identifier: MIT
"""Facts about the programs' windows that the tests and scripts aim with:
the window sizes, where the knobs and the info button are, and the
caption's count."""

import re

# Window sizes of the two programs.
WINDOW_SIZE = {"kessolo": (229, 119), "plain": (220, 110)}

LABELS = ["0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0",
          "5.5", "6.0", "6.5", "7.0", "7.5", "8.0", "8.5", "9.0", "9.5"]


def knob_label_point(label):
    """A point on the label of the knob showing `label`: the group starts at
    (10, 10); rows are 14 px apart below the title, five knobs per column,
    columns 55 px apart; the label follows the 7 px box glyph and the 3 px
    space glyph, each with one blank column after it."""
    k = LABELS.index(label)
    x = 10 + 55 * (k // 5)
    y = 10 + 14 * (k % 5 + 1)
    return x + 7 + 1 + 3 + 1 + 1, y + 4


# The info button's click area: 14 x 11 pixels from (216, 110); the window
# ends at x = 228, y = 118.
INFO_BUTTON_POINTS = [(216, 110), (222, 115), (228, 118)]

COUNT_CAPTION = re.compile(r"^(\d+)/(\d+)$")


def parse_count(caption):
    m = COUNT_CAPTION.match(caption or "")
    return (int(m.group(1)), int(m.group(2))) if m else None

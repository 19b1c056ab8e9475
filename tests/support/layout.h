// SPDX-License-Identifier: MIT
// Where the radio group of both programs' windows puts its knobs, as the
// tests aim at them and draw them. The group starts at (10, 10) in the
// window: its title on the first row, then the knobs, five to a column,
// rows 14 pixels apart (one and a half heights of the size-2 glyphs, 9
// pixels, the half rounded up), columns 55 pixels apart.
#ifndef KESSOLO_TEST_LAYOUT_H
#define KESSOLO_TEST_LAYOUT_H

struct Point {
    int x, y;
};

constexpr Point kGroupStart{10, 10};
constexpr int kKnobsPerColumn = 5;
constexpr int kKnobRowStep = 14;
constexpr int kKnobColumnStep = 55;

// The top-left corner of knob k, counted from 0: the corner of its box glyph.
constexpr Point knobCorner(int k) {
    return {kGroupStart.x + kKnobColumnStep * (k / kKnobsPerColumn),
            kGroupStart.y + kKnobRowStep * (k % kKnobsPerColumn + 1)};
}

// A point on the label of knob k (from 0): past the 7-pixel box glyph and
// the 3-pixel space glyph, each with its blank column, one column into the
// first letter, and halfway down the row.
constexpr Point knobLabelPoint(int k) {
    const Point c = knobCorner(k);
    return {c.x + 7 + 1 + 3 + 1 + 1, c.y + 4};
}

#endif

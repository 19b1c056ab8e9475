// SPDX-License-Identifier: MIT
// The codes the widgets and the event loop hand each other.
#ifndef KESSOLO_CODES_H
#define KESSOLO_CODES_H

// Editing keys that carry no character in SDL's key event: the event loop
// hands them to the widgets as these codes, which the edit field expects.
inline constexpr char kKeyBackspace = 8;
inline constexpr char kKeyLeft = 28;
inline constexpr char kKeyRight = 29;
inline constexpr char kKeyDelete = 127;

// The code of a user event says what it asks for:
//   below kCursorAtBase     an element was clicked (its own click code);
//   kCursorAtBase + x * 1000 + y     start the text cursor at (x, y);
//   kCursorColourBase + r * 1000000 + g * 1000 + b     the colour behind the
//                                   cursor, which erasing it paints.
// The ranges do not overlap: x < 99000 and y < 1000 keep a cursor position
// below kCursorColourFrom.
inline constexpr int kCursorAtBase = 1000000;
inline constexpr int kCursorColourFrom = 100000000;
inline constexpr int kCursorColourBase = 1000000000;

constexpr bool cursorPositionFits(int x, int y) { return x >= 0 && x <= 98999 && y >= 0 && y <= 999; }
constexpr int cursorAtCode(int x, int y) { return kCursorAtBase + x * 1000 + y; }
constexpr int cursorColourCode(int r, int g, int b) { return kCursorColourBase + r * 1000000 + g * 1000 + b; }

// What such a code asks for, read back.
constexpr bool isCursorColourCode(int code) { return code >= kCursorColourFrom; }
constexpr bool isCursorAtCode(int code) { return code >= kCursorAtBase && code < kCursorColourFrom; }
struct CursorAt {
    int x, y;
};
constexpr CursorAt cursorAtOf(int code) {
    return {(code - kCursorAtBase) / 1000, (code - kCursorAtBase) % 1000};
}
struct CursorColour {
    int r, g, b;
};
constexpr CursorColour cursorColourOf(int code) {
    return {code / 1000000 - kCursorColourBase / 1000000, (code % 1000000) / 1000, code % 1000};
}

#endif

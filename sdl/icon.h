// SPDX-License-Identifier: MIT
// The program's icon (the teacup of the desktop entry), built into the
// binary: sdl/icon.cpp is generated from the 48x48 PNG by scripts/embed-icon.
#ifndef KESSOLO_ICON_H
#define KESSOLO_ICON_H

// Width and height in pixels.
constexpr int kIconSize = 48;

// The size of a mask of one bit per pixel, each row padded to whole bytes.
constexpr int kIconBytes = (kIconSize + 7) / 8 * kIconSize;

// kIconSize rows of kIconSize pixels from the top, each pixel four bytes:
// red, green, blue, alpha (not premultiplied).
extern const unsigned char kIconRGBA[];

#endif

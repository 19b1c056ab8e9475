// SPDX-License-Identifier: MIT
// Golden pictures: RGB images read from and written to PNG files, the
// picture a surface holds, the picture the display was last shown, and the
// pixel-for-pixel comparison with a committed reference image.
#ifndef KESSOLO_TEST_GOLDEN_H
#define KESSOLO_TEST_GOLDEN_H

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures.h"

// An RGB picture, 3 bytes per pixel, row by row from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Uint8> rgb;

    Image() = default;
    Image(int w, int h, Rgb fill = kBlack);
    Rgb at(int x, int y) const;
    void put(int x, int y, Rgb c);
};

// The pixels of a surface of any depth, as RGB.
Image snapshot(SDL_Surface* s);

// PNG files of 8-bit RGB; false with a reason in `error` when it fails.
bool readPng(const std::string& path, Image& image, std::string& error);
bool writePng(const std::string& path, const Image& image, std::string& error);

// What the display surface showed after its last SDL_Flip or SDL_UpdateRect:
// the test binaries put themselves between the toolkit and those two SDL
// calls and copy the updated part of the surface before passing the call on.
// Black, the size of the display surface, when nothing was shown since the
// display was opened or reset.
Image presentedPicture();
// How many times the display was updated since the last reset.
int presentCount();
void resetPresented();

// The path of the committed image tests/golden/NAME.png.
std::string goldenPath(const std::string& name);

// Compares `actual` with the committed image tests/golden/NAME.png pixel for
// pixel. `format` is the pixel format the picture was drawn in: where it
// cannot hold a colour exactly (8 or 16 bits per pixel), the golden colour is
// taken as that format shows it. On a mismatch it writes NAME-actual.png and
// NAME-diff.png into the test output directory and names the first differing
// pixel with both colours.
//
// With KESSOLO_GOLDEN_WRITE=1 in the environment it writes the golden image
// instead (from a 24- or 32-bit picture only), for a new or changed picture,
// which then has to be reviewed by eye before it is committed.
::testing::AssertionResult matchesGolden(const Image& actual, const std::string& name,
                                         const SDL_PixelFormat* format = nullptr);

// "(r, g, b)".
std::string rgbText(Rgb c);

// The font sheet, golden image "font": the 80 glyphs in the order of
// symbole::allGlyphs, ten to a row. Each glyph has a slot 10 pixels wide
// with a band of 9 rows for size 1 above a band of 11 rows for size 2; in its
// band the glyph cell (its width by 7 or 9 rows) starts one pixel right of and
// below the band's corner. Margins are white, the cell pale yellow, drawn
// pixels black.
namespace fontsheet {
constexpr int kPerRow = 10;
constexpr int kSlotWidth = 10;
constexpr int kBand1 = 9;
constexpr int kBand2 = 11;
constexpr int kRows = 8;
constexpr Rgb kMargin{255, 255, 255};
constexpr Rgb kCell{255, 236, 160};
constexpr Rgb kInk{0, 0, 0};
// Top-left corner of the glyph cell of glyph number k at size 1 or 2.
inline int cellX(int k) { return (k % kPerRow) * kSlotWidth + 1; }
inline int cellY(int k, int size) { return (k / kPerRow) * (kBand1 + kBand2) + (size == 1 ? 0 : kBand1) + 1; }
}  // namespace fontsheet

// The bitmap of a glyph as the reviewed font sheet shows it, rows of '#'
// (drawn) and '.' (left alone); empty when the glyph is not in the sheet.
// Tests build expected pictures from these, never from the font's own tables.
const std::vector<std::string>& goldenGlyph(const GlyphTable& table, int size);

#endif

// SPDX-License-Identifier: MIT
// The whole font as pictures: every glyph in both sizes, and every byte of
// the character map drawn through Text, compared with the reviewed golden
// images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "golden.h"
#include "pictures.h"
#include "text.h"

namespace {

class FontSheet : public WidgetTest {};

void fill(SDL_Surface* s, int x, int y, int w, int h, Rgb c) {
    SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
               static_cast<Uint16>(h)};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
}

// Draws one glyph record with the text widget at (x, y): first its cell, the
// box the widget grows while drawing, in `cell`, then the glyph in black.
void drawGlyph(SDL_Surface* s, const GlyphTable& table, unsigned int size, int x, int y, Rgb cell) {
    Text t;
    t.setStartPos(x, y);
    t.lin(table, size);
    if (t.BV_minx <= t.BV_maxx)
        fill(s, t.BV_minx, t.BV_miny, t.BV_maxx - t.BV_minx + 1, t.BV_maxy - t.BV_miny + 1, cell);
    t.setStartPos(x, y);
    t.lin(table, size);
}

// Draws a text through Text::set and paint at (x, y) in glyph size `size`,
// with the box it grows filled in `cell` underneath.
void drawText(SDL_Surface* s, const std::string& text, int size, int x, int y, Rgb cell) {
    Text t;
    t.set(text, x, y, size, "");
    t.paint(0, -1, -1, -1);
    if (t.BV_minx <= t.BV_maxx)
        fill(s, t.BV_minx, t.BV_miny, t.BV_maxx - t.BV_minx + 1, t.BV_maxy - t.BV_miny + 1, cell);
    t.set(text, x, y, size, "");
    t.paint(0, -1, -1, -1);
}

// The character map sheet: bytes 0 to 255 in a grid of 16 by 16 slots of 10
// pixels, byte b in column b % 16 and row b / 16, first at size 1 (slots 9
// rows high), then at size 2 (11 rows); below, the two-byte units of
// kTwoByteUnits in slots of 20 pixels, eight to a row, at size 1 and then
// at size 2. Every slot is white, the box the text grew pale yellow; a byte
// that draws nothing leaves its slot white.
const std::vector<std::string> kTwoByteUnits = {
    "~0",
    "~1",
    "~2",
    "~",
    "\xC3\x84",
    "\xC3\x96",
    "\xC3\x9C",
    "\xC3\x9F",
    "\xC3\xA4",
    "\xC3\xB6",
    "\xC3\xBC",
    "\xC3\x41",
    "\xC3",
    "A!B",
    "a\xFF"
    "b",
    "\xC4\xE4",
};

Image charMapSheet(Revision r) {
    setRevision(r);
    constexpr int kW = 160, kH = 16 * 9 + 16 * 11 + 2 * (9 + 11);
    ScopedScreen screen(kW, kH);
    screen.fill(kWhite);
    const Rgb cell = fontsheet::kCell;
    ::testing::internal::CaptureStdout();  // the plain revision traces every paint
    int y0 = 0;
    for (int size : {1, 2}) {
        const int band = size == 1 ? 9 : 11;
        for (int b = 0; b < 256; ++b)
            drawText(screen, std::string(1, static_cast<char>(b)), size, (b % 16) * 10 + 1,
                     y0 + (b / 16) * band + 1, cell);
        y0 += 16 * band;
    }
    for (int size : {1, 2}) {
        const int band = size == 1 ? 9 : 11;
        for (std::size_t k = 0; k < kTwoByteUnits.size(); ++k)
            drawText(screen, kTwoByteUnits[k], size, static_cast<int>(k % 8) * 20 + 1,
                     y0 + static_cast<int>(k / 8) * band + 1, cell);
        y0 += 2 * band;
    }
    ::testing::internal::GetCapturedStdout();
    return snapshot(screen);
}

}  // namespace

TEST_F(FontSheet, EveryGlyphInBothSizes) {
    using namespace fontsheet;
    ScopedScreen screen(kPerRow * kSlotWidth, kRows * (kBand1 + kBand2));
    screen.fill(kMargin);
    for (int k = 0; k < 80; ++k)
        for (unsigned int size : {1u, 2u})
            drawGlyph(screen, *symbole::allGlyphs[k].table, size, cellX(k), cellY(k, static_cast<int>(size)),
                      kCell);
    const Image drawn = snapshot(screen);
    EXPECT_TRUE(matchesGolden(drawn, "font"));
    // Name the glyphs that differ, each by its first differing pixel.
    Image golden;
    std::string error;
    if (!readPng(goldenPath("font"), golden, error) || golden.width != drawn.width ||
        golden.height != drawn.height)
        return;
    for (int k = 0; k < 80; ++k)
        for (int size : {1, 2}) {
            const int x0 = cellX(k) - 1, y0 = cellY(k, size) - 1, h = size == 1 ? kBand1 : kBand2;
            [&] {
                for (int y = y0; y < y0 + h; ++y)
                    for (int x = x0; x < x0 + kSlotWidth; ++x)
                        if (drawn.at(x, y) != golden.at(x, y)) {
                            ADD_FAILURE()
                                << "glyph " << symbole::allGlyphs[k].name << " at size " << size
                                << " differs from the font sheet, first in its cell's column " << x - x0 - 1
                                << ", row " << y - y0 - 1 << ": sheet " << rgbText(golden.at(x, y))
                                << ", drawn " << rgbText(drawn.at(x, y));
                            return;
                        }
            }();
        }
}

TEST_F(FontSheet, EveryByteThroughTextInTheKessoloRevision) {
    EXPECT_TRUE(matchesGolden(charMapSheet(Revision::Kessolo), "charmap-kessolo"));
}

TEST_F(FontSheet, EveryByteThroughTextInThePlainRevision) {
    EXPECT_TRUE(matchesGolden(charMapSheet(Revision::Plain), "charmap-plain"));
}

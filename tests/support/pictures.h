// SPDX-License-Identifier: MIT
// Test helpers: SDL surfaces of a chosen depth, pixel reads, and expected
// pictures that tests build from glyph bitmaps and layout rules.
#ifndef KESSOLO_TEST_PICTURES_H
#define KESSOLO_TEST_PICTURES_H

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "symbole.h"
#include "view.h"

struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb&) const = default;
};
// Test messages show a colour as (r, g, b).
void PrintTo(const Rgb& c, std::ostream* os);

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};

// Test names and messages show a revision as Kessolo or Plain.
inline void PrintTo(Revision r, std::ostream* os) { *os << (r == Revision::Kessolo ? "Kessolo" : "Plain"); }

// A software surface with 1, 2, 3 or 4 bytes per pixel. The 8-bit surface
// gets a fixed 3-3-2 palette, so that black, white and pure red map exactly.
SDL_Surface* makeSurface(int w, int h, int bytesPerPixel);

// Owns a surface for the length of a test and makes it the display surface
// (BasicView::BV_screen), restoring the previous one afterwards.
class ScopedScreen {
public:
    ScopedScreen(int w, int h, int bytesPerPixel = 4);
    ~ScopedScreen();
    SDL_Surface* get() const { return surface_; }
    operator SDL_Surface*() const { return surface_; }
    void fill(Rgb c);

private:
    SDL_Surface* surface_;
    SDL_Surface* previous_;
};

Uint32 rawPixel(SDL_Surface* s, int x, int y);
Rgb pixelAt(SDL_Surface* s, int x, int y);
// The colour as a pixel of the surface holds it: itself at 24 and 32 bits
// per pixel, the nearest the format has at 8 and 16.
Rgb asShownOn(SDL_Surface* s, Rgb c);

// An expected picture: one character per pixel. Tests draw into it with their
// own layout rules and compare it with a surface through a character-to-colour
// table; characters missing from the table are not compared.
class Canvas {
public:
    Canvas(int w, int h, char fill = '.');
    explicit Canvas(const std::vector<std::string>& rows);

    int width() const { return w_; }
    int height() const { return h_; }
    char at(int x, int y) const;
    void put(int x, int y, char c);                         // ignores points outside
    void fillRect(int x0, int y0, int x1, int y1, char c);  // inclusive corners
    void hline(int x0, int x1, int y, char c);
    void vline(int x, int y0, int y1, char c);
    // Copies the set pixels of the glyph at `size`, as the reviewed font sheet
    // shows it, with its top-left cell at (x, y); returns the glyph's width.
    int glyph(int x, int y, const GlyphTable& table, int size, char c = '#');
    // Paints ASCII rows ('#' set, anything else left) with the top-left at (x, y).
    void art(int x, int y, const std::vector<std::string>& rows, char c = '#');

    // Compares the surface region starting at (x0, y0) with the picture.
    ::testing::AssertionResult matches(SDL_Surface* s, const std::map<char, Rgb>& colours, int x0 = 0,
                                       int y0 = 0) const;

private:
    int w_, h_;
    std::vector<std::string> rows_;
};

// The rows of a glyph as '#' and '.', taken from the reviewed font sheet
// (goldenGlyph in golden.h), never from the font's own tables.
std::vector<std::string> recordRows(const GlyphTable& table, int size);

// The glyph the font draws for one printable ASCII character (space,
// - . , : / < > # @, digits and letters), chosen by the test's own table.
const GlyphTable& glyphFor(char c);

// Text laid out as the text widget lays out one line: the glyph cells side
// by side with one blank column after each. Returns the pen after the last.
int drawText(Canvas& c, int x, int y, std::string_view s, int size, char ch = '#');

// Removes every user event from SDL's queue and returns their codes in order.
std::vector<int> takeUserCodes();

#endif

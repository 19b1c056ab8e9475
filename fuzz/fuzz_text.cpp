// SPDX-License-Identifier: MIT
// Fuzzes Text::set and Text::paint on a small fenced surface.
//
// Input: byte 0 chooses the revision, the glyph size, the form and the
// drawing colour; bytes 1-2 the x position, bytes 3-4 the y position, byte 5
// the cursor index, byte 6 the background colour given to the second paint;
// the rest is the text, at most 64 bytes.
//
// Every round sets the text, paints it twice and checks: nothing is written
// outside the surface (the fence), every written pixel has the drawing colour
// and lies inside the bounding box, the box is empty exactly when nothing
// was drawn and otherwise starts where the text starts, and a second paint
// changes neither the picture, nor the box, nor the result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "guarded_surface.h"
#include "text.h"
#include "view.h"

namespace {

constexpr int kW = 40, kH = 30;
// The bytes before the text, and the longest text tried: eight lines of
// eight glyphs, more than the surface shows at either glyph size. Every
// byte of text costs a glyph drawn four times, so longer inputs only make
// each run slower.
constexpr size_t kHeaderBytes = 7, kMaxTextBytes = 64;
GuardedSurface* gSurface = nullptr;

// A coordinate on an axis of `extent` pixels: inside, at the edges (and at
// the 999 the empty bounding box uses), somewhat beyond, or far beyond.
int coordinate(uint8_t kind, uint8_t v, int extent) {
    const int edges[] = {-20,        -12,        -9,         -8,         -7,         -6,     -5,
                         -4,         -3,         -2,         -1,         0,          1,      2,
                         extent - 5, extent - 4, extent - 3, extent - 2, extent - 1, extent, extent + 1,
                         extent + 2, 990,        998,        999,        1000};
    switch (kind % 4) {
        case 0: return v % extent;
        case 1: return edges[v % (sizeof edges / sizeof edges[0])];
        case 2: return static_cast<int8_t>(v) * 13;
        default: return static_cast<int8_t>(v) * 257;
    }
}

struct Colour {
    int r, g, b;
};

struct Case {
    std::string text;
    int x, y;
    int size;
    std::string form;
    Colour colour;
    int cursor;
    int background;  // red of the second paint's background; -1 keeps it
};

bool boxEmpty(const Text& t) { return t.BV_minx > t.BV_maxx; }

void checkBoxIsReset(const Text& t) {
    check(t.BV_minx == 999 && t.BV_miny == 999 && t.BV_maxx == 0 && t.BV_maxy == 0,
          "set did not empty the bounding box");
}

// Checks the picture and the box after a paint on a surface that was
// kUntouched everywhere before.
KESSOLO_FUZZ_NO_COVERAGE void checkPaint(const Text& t, const Case& c, Uint32 ink) {
    SDL_Surface* s = gSurface->surface();
    bool wrote = false;
    for (int y = 0; y < s->h; ++y) {
        if (gSurface->rowUntouched(y)) continue;
        for (int x = 0; x < s->w; ++x) {
            const Uint32 v = gSurface->at(x, y);
            if (v == kUntouched) continue;
            wrote = true;
            check(v == ink, "a pixel was written in another colour than the drawing colour");
            check(t.isIn(x, y), "a pixel was written outside the bounding box");
        }
    }
    if (boxEmpty(t)) {
        checkBoxIsReset(t);
        check(!wrote, "pixels were written but the bounding box is empty");
        return;
    }
    check(t.BV_minx <= t.BV_maxx && t.BV_miny <= t.BV_maxy, "bounding box corners crossed");
    check(c.size == 1 || c.size == 2, "a glyph size without records grew the bounding box");
    const bool turned = c.form.find("90") != std::string::npos;
    check(t.TX_90 == turned, "TX_90 does not follow the form");
    // Every line starts at the start position: upright text at its left
    // column, turned text at its bottom row. 999 and 0 are where the empty
    // box starts, so a start beyond them leaves that edge at 999 or 0.
    if (turned)
        check(t.BV_maxy == std::max(t.BV_StartY, 0), "turned text does not end at its start row");
    else
        check(t.BV_minx == std::min(t.BV_StartX, 999), "upright text does not start at its start column");
    check(t.BV_rect.x == static_cast<Sint16>(t.BV_minx) && t.BV_rect.y == static_cast<Sint16>(t.BV_miny) &&
              t.BV_rect.w == static_cast<Uint16>(t.BV_maxx - t.BV_minx) &&
              t.BV_rect.h == static_cast<Uint16>(t.BV_maxy - t.BV_miny),
          "BV_rect does not follow the bounding box");
}

void runRound(Text& t, const Case& c) {
    SDL_Surface* s = gSurface->surface();
    const Uint32 ink = SDL_MapRGB(s->format, static_cast<Uint8>(c.colour.r), static_cast<Uint8>(c.colour.g),
                                  static_cast<Uint8>(c.colour.b));
    check(ink != kUntouched, "the drawing colour maps onto the untouched marker");
    gSurface->clear();

    t.BV_paintIt = true;
    t.BV_R3 = c.colour.r;
    t.BV_G3 = c.colour.g;
    t.BV_B3 = c.colour.b;
    t.set(c.text, c.x, c.y, c.size, c.form);
    checkBoxIsReset(t);
    check(t.BV_StartX == c.x && t.BV_StartY == c.y, "set placed the text elsewhere");
    check(t.BV_Text == c.text, "set changed the text (German, no lookup)");

    const int rhg = t.BV_Rhg, ghg = t.BV_Ghg, bhg = t.BV_Bhg;
    const int first = t.paint(c.cursor, -1, -1, -1);
    check(t.BV_Rhg == rhg && t.BV_Ghg == ghg && t.BV_Bhg == bhg, "paint(-1, ...) changed the background");
    check(t.TX_CursPos == static_cast<unsigned int>(c.cursor), "paint did not take the cursor index");
    checkPaint(t, c, ink);
    if (c.cursor == 0 && !c.text.empty()) {
        const int start = t.TX_90 ? t.BV_StartY : t.BV_StartX;
        check(first == start - 1, "the pen at byte 0 is not the start position");
    }

    const std::vector<Uint32> picture = gSurface->picture();
    const int minx = t.BV_minx, miny = t.BV_miny, maxx = t.BV_maxx, maxy = t.BV_maxy;

    const int second = t.paint(c.cursor, c.background, -1, -1);
    if (c.background >= 0)
        check(t.BV_Rhg == c.background && t.BV_Ghg == -1 && t.BV_Bhg == -1,
              "paint(r, -1, -1) did not set exactly the background fields");
    check(second == first, "a second paint reported another pen position");
    check(t.BV_minx == minx && t.BV_miny == miny && t.BV_maxx == maxx && t.BV_maxy == maxy,
          "a second paint changed the bounding box");
    check(gSurface->picture() == picture, "a second paint changed the picture");

    t.BV_paintIt = false;
    gSurface->clear();
    check(t.paint(c.cursor + 1, 7, 7, 7) == 0, "a switched-off text did not answer 0");
    check(t.TX_CursPos == static_cast<unsigned int>(c.cursor), "a switched-off text took the cursor index");
    for (int y = 0; y < kH; ++y) check(gSurface->rowUntouched(y), "a switched-off text drew");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dropStandardOutput();
    gSurface = new GuardedSurface(kW, kH);
    BasicView::BV_screen = gSurface->surface();
    BasicView::BV_LangIsGerman = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int sizes[] = {1, 2, 1, 2, 1, 2, 0, 3};
    static const char* const forms[] = {"", "u", "90", "u90"};
    static const Colour colours[] = {{0, 0, 0}, {255, 0, 0}, {0x1FF, -1, 0x17F}, {255, 255, 255}};

    if (size > kHeaderBytes + kMaxTextBytes) return -1;  // not kept in the corpus
    Input in(data, size);
    const uint8_t flags = in.byte();
    const uint8_t xKind = in.byte(), xValue = in.byte();
    const uint8_t yKind = in.byte(), yValue = in.byte();
    const uint8_t cursor = in.byte();
    const uint8_t background = in.byte();

    setRevision(flags & 1 ? Revision::Plain : Revision::Kessolo);
    Case c;
    c.size = sizes[(flags >> 1) & 7];
    c.form = forms[(flags >> 4) & 3];
    c.colour = colours[(flags >> 6) & 3];
    c.x = coordinate(xKind, xValue, kW);
    c.y = coordinate(yKind, yValue, kH);
    c.cursor = cursor == 255 ? -1 : cursor;
    c.background = background >= 128 ? -1 : background;
    c.text = in.rest();
    Text t;
    runRound(t, c);

    // The same text turned the other way: a new set of the painted text.
    const bool turned = c.form.find("90") != std::string::npos;
    c.form = turned ? (c.form.find('u') != std::string::npos ? "u" : "") : c.form + "90";
    runRound(t, c);
    return 0;
}

// SPDX-License-Identifier: MIT
#include "pictures.h"

#include <cstring>
#include <sstream>

#include "golden.h"
#include "view.h"

void PrintTo(const Rgb& c, std::ostream* os) {
    *os << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ')';
}

// The caller owns the surface and frees it. A depth other than 1 to 4 bytes gives null.
SDL_Surface* makeSurface(int w, int h, int bytesPerPixel) {
    SDL_Surface* s = nullptr;
    switch (bytesPerPixel) {
        case 1: {
            s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
            SDL_Color colours[256];
            // The index is split into three bits of red, three of green and two of blue, each
            // stretched to 0 to 255. Index 181 has the parts 5, 5 and 1 and becomes (182, 182,
            // 85).
            for (int i = 0; i < 256; ++i) {
                colours[i].r = static_cast<Uint8>(((i >> 5) & 7) * 255 / 7);
                colours[i].g = static_cast<Uint8>(((i >> 2) & 7) * 255 / 7);
                colours[i].b = static_cast<Uint8>((i & 3) * 255 / 3);
            }
            SDL_SetColors(s, colours, 0, 256);
            break;
        }
        case 2: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0); break;
        case 3: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0); break;
        case 4: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0); break;
        default: break;
    }
    return s;
}

// The screen in use before is remembered, so these objects can nest as long as they are destroyed
// in reverse order.
ScopedScreen::ScopedScreen(int w, int h, int bytesPerPixel)
    : surface_(makeSurface(w, h, bytesPerPixel)), previous_(BasicView::BV_screen) {
    BasicView::BV_screen = surface_;
}

ScopedScreen::~ScopedScreen() {
    // The old pointer goes back before the surface is freed, so BV_screen does not point to freed
    // memory.
    BasicView::BV_screen = previous_;
    SDL_FreeSurface(surface_);
}

void ScopedScreen::fill(Rgb c) {
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, c.r, c.g, c.b));
}

Uint32 rawPixel(SDL_Surface* s, int x, int y) {
    const int bpp = s->format->BytesPerPixel;
    // The pitch is in bytes and can be more than the width times bpp, since SDL may pad rows. The
    // coordinates must lie inside the surface.
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
    switch (bpp) {
        case 1: return *p;
        case 2: {
            // Copying the bytes avoids reading through a pointer of another type.
            Uint16 v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3:
            // No integer type is three bytes wide, so the value is put together in the machine's
            // byte order and can be compared with SDL_MapRGB's result. On a little-endian machine
            // 0x010203 lies in memory as 03 02 01.
            return SDL_BYTEORDER == SDL_BIG_ENDIAN ? (Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2])
                                                   : (Uint32(p[2]) << 16 | Uint32(p[1]) << 8 | p[0]);
        default: {
            Uint32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

Rgb pixelAt(SDL_Surface* s, int x, int y) {
    Rgb c{};
    SDL_GetRGB(rawPixel(s, x, y), s->format, &c.r, &c.g, &c.b);
    return c;
}

Rgb asShownOn(SDL_Surface* s, Rgb c) {
    Rgb shown{};
    SDL_GetRGB(SDL_MapRGB(s->format, c.r, c.g, c.b), s->format, &shown.r, &shown.g, &shown.b);
    return shown;
}

Canvas::Canvas(int w, int h, char fill)
    : w_(w), h_(h), rows_(static_cast<std::size_t>(h), std::string(w, fill)) {}

// The first row sets the width. No other row may be shorter, because at() does not check its
// indices.
Canvas::Canvas(const std::vector<std::string>& rows)
    : w_(rows.empty() ? 0 : static_cast<int>(rows[0].size())),
      h_(static_cast<int>(rows.size())),
      rows_(rows) {}

char Canvas::at(int x, int y) const {
    return rows_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

void Canvas::put(int x, int y, char c) {
    // Points outside are dropped, so the shapes, glyphs and text drawn through here may run over
    // the edge.
    if (x >= 0 && y >= 0 && x < w_ && y < h_)
        rows_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
}

// Both corners are included: (0, 0) to (2, 1) sets six cells. Corners in the wrong order draw
// nothing.
void Canvas::fillRect(int x0, int y0, int x1, int y1, char c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) put(x, y, c);
}

void Canvas::hline(int x0, int x1, int y, char c) { fillRect(x0, y, x1, y, c); }

void Canvas::vline(int x, int y0, int y1, char c) { fillRect(x, y0, x, y1, c); }

// Returns the glyph's full width even where it was clipped, so text keeps its spacing. A glyph
// missing from the font sheet draws nothing and gives 0.
int Canvas::glyph(int x, int y, const GlyphTable& table, int size, char c) {
    const std::vector<std::string> rows = recordRows(table, size);
    art(x, y, rows, c);
    return rows.empty() ? 0 : static_cast<int>(rows[0].size());
}

void Canvas::art(int x, int y, const std::vector<std::string>& rows, char c) {
    // Only '#' is written; other characters leave what was drawn before.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t col = 0; col < rows[r].size(); ++col)
            if (rows[r][col] == '#') put(x + static_cast<int>(col), y + static_cast<int>(r), c);
}

::testing::AssertionResult Canvas::matches(SDL_Surface* s, const std::map<char, Rgb>& colours, int x0,
                                           int y0) const {
    std::ostringstream diff;
    int wrong = 0;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const auto it = colours.find(at(x, y));
            // A character without a colour in the table means that this pixel is not checked.
            if (it == colours.end()) continue;
            const int sx = x0 + x, sy = y0 + y;
            if (sx < 0 || sy < 0 || sx >= s->w || sy >= s->h) {
                // Every wrong pixel is counted, but only the first ten are listed.
                if (wrong++ < 10) diff << "\n  (" << sx << ", " << sy << ") lies outside the surface";
                continue;
            }
            const Rgb want = it->second;
            // Pixel values are compared rather than colours, so a colour the format cannot hold is
            // rounded the same way on both sides.
            const Uint32 expected = SDL_MapRGB(s->format, want.r, want.g, want.b);
            if (rawPixel(s, sx, sy) != expected) {
                const Rgb got = pixelAt(s, sx, sy);
                if (wrong++ < 10)
                    diff << "\n  (" << sx << ", " << sy << ") expected '" << at(x, y) << "' " << rgbText(want)
                         << ", got " << rgbText(got);
            }
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    // Show the picture as drawn, in the characters of the table, for reading.
    std::ostringstream drawn;
    // At most 60 rows of 120 columns are shown, to keep the message readable.
    for (int y = 0; y < h_ && y < 60; ++y) {
        drawn << "\n  ";
        for (int x = 0; x < w_ && x < 120; ++x) {
            const int sx = x0 + x, sy = y0 + y;
            char shown = '?';
            if (sx >= 0 && sy >= 0 && sx < s->w && sy < s->h) {
                const Uint32 v = rawPixel(s, sx, sy);
                // When two characters map to the same pixel value, the later one in the map is
                // shown. A '?' stays for a colour not in the table or a place outside the surface.
                for (const auto& [ch, rgb] : colours)
                    if (SDL_MapRGB(s->format, rgb.r, rgb.g, rgb.b) == v) shown = ch;
            }
            drawn << shown;
        }
    }
    return ::testing::AssertionFailure()
           << wrong << " pixels differ:" << diff.str() << "\nsurface:" << drawn.str();
}

std::vector<std::string> recordRows(const GlyphTable& table, int size) { return goldenGlyph(table, size); }

const GlyphTable& glyphFor(char c) {
    static const std::map<char, std::string_view> signs = {
        {' ', "sB"},  {'-', "sStr"}, {'.', "sP"},   {',', "sK"},  {':', "sDP"},
        {'/', "sSl"}, {'<', "sPfl"}, {'>', "sPfr"}, {'#', "sKa"}, {'@', "sAt"}};
    // Signs are looked up; digits and letters get a prefix, so '7' gives "z7" and 'q' gives "bq".
    // Any other character leaves the name empty.
    std::string name;
    if (const auto it = signs.find(c); it != signs.end())
        name = it->second;
    else if (c >= '0' && c <= '9')
        name = std::string("z") + c;
    else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        name = std::string("b") + c;
    for (const auto& g : symbole::allGlyphs)
        if (g.name == name) return *g.table;
    ADD_FAILURE() << "no glyph for '" << c << "'";
    // The failure above does not stop the test, so a valid glyph has to be returned.
    return symbole::sB;
}

int drawText(Canvas& c, int x, int y, std::string_view s, int size, char ch) {
    // One blank column follows each glyph: widths 7 and 3 from x = 10 lead to 18 and then 22. The
    // result is thus where further text would continue.
    for (char k : s) x += c.glyph(x, y, glyphFor(k), size, ch) + 1;
    return x;
}

std::vector<int> takeUserCodes() {
    std::vector<int> codes;
    SDL_Event ev;
    // The mask takes out SDL_USEREVENT alone and leaves other events queued. Codes come oldest
    // first, and an error, which is negative, ends the loop as an empty queue does.
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_USEREVENT)) > 0)
        codes.push_back(ev.user.code);
    return codes;
}

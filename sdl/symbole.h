// SPDX-License-Identifier: MIT
// The built-in bitmap font: 80 glyphs, each in two sizes, and the character map.
#ifndef KESSOLO_SYMBOLE_H
#define KESSOLO_SYMBOLE_H

#include <cstddef>
#include <span>
#include <string_view>

// A glyph table holds two glyph records, size 1 first, then size 2, and in a
// few tables some extra zero words. A record is the marker word 99, the size,
// the number of rows, the number of columns, then one word (0 or 1) per pixel,
// row by row from the top.
using GlyphTable = std::span<const unsigned int>;

namespace symbole {
extern const GlyphTable sB, sStr, sP, sK, sDP, sSl, sPfl, sPfr, sKa, sKaKr, sAt;
extern const GlyphTable z0, z1, z2, z3, z4, z5, z6, z7, z8, z9;
extern const GlyphTable bA, bB, bC, bD, bE, bF, bG, bH, bI, bJ, bK, bL, bM, bN, bO, bP, bQ, bR, bS, bT, bU,
    bV, bW, bX, bY, bZ;
extern const GlyphTable ba, bb, bc, bd, be, bf, bg, bh, bi, bj, bk, bl, bm, bn, bo, bp, bq, br, bs, bt, bu,
    bv, bw, bx, by, bz;
extern const GlyphTable bAe, bOe, bUe, bae, boe, bue, bsz;

struct NamedGlyph {
    std::string_view name;
    const GlyphTable* table;
};
// All 80 glyphs with their names, in the order declared above.
extern const NamedGlyph allGlyphs[80];
}  // namespace symbole

// The record of size `size` in `table`: the first word 99 that is directly
// followed by a word equal to `size`. Empty when the table has none.
GlyphTable findRecord(GlyphTable table, unsigned int size);

// One unit of a text as the character map reads it.
struct CharUnit {
    enum Kind { Glyph, LineBreak, Nothing } kind;
    const GlyphTable* glyph;  // set when kind is Glyph
    std::size_t length;       // bytes the unit takes: 1 or 2
};

// Decodes the unit that starts at byte `i` of `text` (i < text.size()).
// tildeEscape: '~' starts a two-byte escape ("~0" crossed box, "~1" empty box)
// instead of standing for the crossed box itself.
CharUnit mapChar(std::string_view text, std::size_t i, bool tildeEscape);

#endif

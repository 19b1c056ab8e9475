// SPDX-License-Identifier: MIT
// The built-in bitmap font and the character map that turns text bytes into
// glyphs.
#include "symbole.h"

#include <array>
#include <cstdint>

namespace {

// Holds a small bitmap font and turns text bytes into its glyphs. At compile time glyph() packs
// two pictures of a character into one word table, a size-1 and a size-2 record, each with the
// header marker, size, rows, columns and then one word for each pixel. mapChar looks at one place
// in a text and answers with a glyph table, a line break or nothing, together with the number of
// bytes used up; findRecord cuts the record of one size out of such a table. Everything here is
// constant, so the functions can be called in any order.
constexpr unsigned int kMarker = 99;
// Capitals and digits fill the first five rows; the last two take what hangs below the line, as in
// bg and bp.
constexpr std::size_t kRows1 = 7;  // every size-1 glyph
constexpr std::size_t kRows2 = 9;  // every size-2 glyph

// Reached only for a character other than '#' or '.' in a bitmap; as it is
// not constexpr, such a bitmap fails to compile.
void badPixelCharacter() {}

// Builds one glyph table at compile time from two bitmaps written as rows of
// '#' (drawn) and '.' (left alone): 7 rows of W1 pixels for size 1, then 9
// rows of W2 pixels for size 2. Gap zero words go between the two records,
// Tail zero words after the second.
template <std::size_t W1, std::size_t W2, std::size_t Gap = 0, std::size_t Tail = 0, std::size_t N1,
          std::size_t N2>
constexpr std::array<unsigned int, 4 + kRows1 * W1 + Gap + 4 + kRows2 * W2 + Tail> glyph(
    const char (&size1)[N1], const char (&size2)[N2]) {
    // The literal's closing zero adds one to its length: a width of 3 needs 7 * 3 + 1 = 22. A row
    // with a pixel too many or too few stops the build unless another row makes up for it, since
    // only the total is checked.
    static_assert(N1 == kRows1 * W1 + 1, "a size-1 bitmap is 7 rows of W1 pixels");
    static_assert(N2 == kRows2 * W2 + 1, "a size-2 bitmap is 9 rows of W2 pixels");
    // glyph<3, 4> without padding has 4 + 21 + 4 + 36 = 65 words. The braces zero them all, which
    // the padding relies on, as nothing writes to it later.
    std::array<unsigned int, 4 + kRows1 * W1 + Gap + 4 + kRows2 * W2 + Tail> words{};
    std::size_t n = 0;
    // Appends one record at n, which the lambda shares with the function, so the second call goes
    // on where the first and the gap left off.
    auto record = [&](unsigned int size, std::size_t rows, std::size_t cols, const char* bits) {
        // Pixel words are only 0 or 1, and rows and columns stay far below 99 in these glyphs, so
        // within a table the marker is found only at the start of a record.
        words[n++] = kMarker;
        words[n++] = size;
        words[n++] = static_cast<unsigned int>(rows);
        words[n++] = static_cast<unsigned int>(cols);
        for (std::size_t k = 0; k < rows * cols; ++k) {
            if (bits[k] != '#' && bits[k] != '.') badPixelCharacter();
            words[n++] = bits[k] == '#' ? 1 : 0;
        }
    };
    record(1, kRows1, W1, size1);
    // With W1 = 3 the first record fills words 0 to 24; a gap of 2 puts the second at word 27
    // instead of 25.
    n += Gap;  // the array starts zeroed
    record(2, kRows2, W2, size2);
    return words;
}

}  // namespace

namespace symbole {

// Each glyph: glyph<width at size 1, width at size 2[, zero words between the
// records, zero words after them]>(the 7 size-1 rows, the 9 size-2 rows).

constexpr auto sB_words = glyph<3, 3>(
    "..."
    "..."
    "..."
    "..."
    "..."
    "..."
    "...",

    "..."
    "..."
    "..."
    "..."
    "..."
    "..."
    "..."
    "..."
    "...");
const GlyphTable sB{sB_words};

// The bar sits in the third row at size 1 and in the fourth at size 2, the middle of the five and
// seven rows that a capital fills.
constexpr auto sStr_words = glyph<3, 4>(
    "..."
    "..."
    "###"
    "..."
    "..."
    "..."
    "...",

    "...."
    "...."
    "...."
    "####"
    "...."
    "...."
    "...."
    "...."
    "....");
const GlyphTable sStr{sStr_words};

// One column wide, which makes this one of the shortest tables: 4 + 7 + 4 + 9 = 24 words. The dot
// lies in the last row that a capital fills.
constexpr auto sP_words = glyph<1, 1>(
    "."
    "."
    "."
    "."
    "#"
    "."
    ".",

    "."
    "."
    "."
    "."
    "."
    "."
    "#"
    "."
    ".");
const GlyphTable sP{sP_words};

// The same dot as in sP with one more below it, which reaches into the rows for descenders.
constexpr auto sK_words = glyph<1, 1>(
    "."
    "."
    "."
    "."
    "#"
    "#"
    ".",

    "."
    "."
    "."
    "."
    "."
    "."
    "#"
    "#"
    ".");
const GlyphTable sK{sK_words};

constexpr auto sDP_words = glyph<1, 1>(
    "."
    "#"
    "."
    "."
    "#"
    "."
    ".",

    "."
    "."
    "#"
    "."
    "."
    "."
    "#"
    "."
    ".");
const GlyphTable sDP{sDP_words};

constexpr auto sSl_words = glyph<4, 5>(
    "...."
    "...#"
    "..#."
    ".#.."
    "#..."
    "...."
    "....",

    "....."
    "....."
    "....#"
    "...#."
    "..#.."
    ".#..."
    "#...."
    "....."
    ".....");
const GlyphTable sSl{sSl_words};

// kSingleByte gives this arrow to '<', so that character in a text never shows as a plain angle.
// With 6 and 8 columns it and sPfr are the widest glyphs here.
constexpr auto sPfl_words = glyph<6, 8>(
    "..#..."
    ".#...."
    "######"
    ".#...."
    "..#..."
    "......"
    "......",

    "...#...."
    "..#....."
    ".#......"
    "########"
    ".#......"
    "..#....."
    "...#...."
    "........"
    "........");
const GlyphTable sPfl{sPfl_words};

constexpr auto sPfr_words = glyph<6, 8>(
    "...#.."
    "....#."
    "######"
    "....#."
    "...#.."
    "......"
    "......",

    "....#..."
    ".....#.."
    "......#."
    "########"
    "......#."
    ".....#.."
    "....#..."
    "........"
    "........");
const GlyphTable sPfr{sPfr_words};

// Stands for '#' and, where mapChar resolves tildes, for "~1".
constexpr auto sKa_words = glyph<5, 7>(
    "#####"
    "#...#"
    "#...#"
    "#...#"
    "#####"
    "....."
    ".....",

    "#######"
    "#.....#"
    "#.....#"
    "#.....#"
    "#.....#"
    "#.....#"
    "#######"
    "......."
    ".......");
const GlyphTable sKa{sKa_words};

// Has the outline and widths of sKa with a cross added inside, so either can take the other's
// place without a change of width. It has no entry in kSingleByte; in mapChar only the tilde
// branches lead to it.
constexpr auto sKaKr_words = glyph<5, 7>(
    "#####"
    "##.##"
    "#.#.#"
    "##.##"
    "#####"
    "....."
    ".....",

    "#######"
    "##...##"
    "#.#.#.#"
    "#..#..#"
    "#.#.#.#"
    "##...##"
    "#######"
    "......."
    ".......");
const GlyphTable sKaKr{sKaKr_words};

constexpr auto sAt_words = glyph<5, 5>(
    ".###."
    "#...#"
    "#.###"
    "#.##."
    "#...."
    ".####"
    ".....",

    ".###."
    "#...#"
    "#..##"
    "#.#.#"
    "#.#.#"
    "#..##"
    "#...."
    ".####"
    ".....");
const GlyphTable sAt{sAt_words};

// Digits are 3 columns wide at size 1 and 4 at size 2, apart from z1. At size 2 the pixels are
// exactly those of bO; at size 1 bO is a column wider.
constexpr auto z0_words = glyph<3, 4>(
    ".#."
    "#.#"
    "#.#"
    "#.#"
    ".#."
    "..."
    "...",

    ".##."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable z0{z0_words};

// One column narrower than the other digits at both sizes. Two zero words follow the second
// record, for 4 + 14 + 4 + 27 + 2 = 51 in all; findRecord measures a record by its own header and
// so leaves them out.
constexpr auto z1_words = glyph<2, 3, 0, 2>(
    ".#"
    "##"
    ".#"
    ".#"
    ".#"
    ".."
    "..",

    ".##"
    "#.#"
    "..#"
    "..#"
    "..#"
    "..#"
    "..#"
    "..."
    "...");
const GlyphTable z1{z1_words};

// Two zero words part the records here, so the second begins at word 27. findRecord searches for
// the marker instead of assuming a place, and so copes with the shift.
constexpr auto z2_words = glyph<3, 4, 2, 0>(
    "##."
    "..#"
    ".#."
    "#.."
    "###"
    "..."
    "...",

    ".##."
    "#..#"
    "...#"
    "..#."
    ".#.."
    "#..."
    "####"
    "...."
    "....");
const GlyphTable z2{z2_words};

constexpr auto z3_words = glyph<3, 4>(
    "##."
    "..#"
    "##."
    "..#"
    "##."
    "..."
    "...",

    ".##."
    "#..#"
    "...#"
    ".##."
    "...#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable z3{z3_words};

constexpr auto z4_words = glyph<3, 4>(
    "..#"
    ".#."
    "#.#"
    "###"
    "..#"
    "..."
    "...",

    "..#."
    ".#.."
    "#..."
    "#.#."
    "####"
    "..#."
    "..#."
    "...."
    "....");
const GlyphTable z4{z4_words};

constexpr auto z5_words = glyph<3, 4>(
    "###"
    "#.."
    "##."
    "..#"
    "##."
    "..."
    "...",

    "####"
    "#..."
    "#..."
    "###."
    "...#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable z5{z5_words};

constexpr auto z6_words = glyph<3, 4>(
    ".##"
    "#.."
    "##."
    "#.#"
    ".#."
    "..."
    "...",

    ".##."
    "#..#"
    "#..."
    "###."
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable z6{z6_words};

constexpr auto z7_words = glyph<3, 4>(
    "###"
    "..#"
    ".##"
    "..#"
    "..#"
    "..."
    "...",

    "####"
    "...#"
    "..#."
    "..#."
    ".#.."
    ".#.."
    ".#.."
    "...."
    "....");
const GlyphTable z7{z7_words};

constexpr auto z8_words = glyph<3, 4>(
    ".#."
    "#.#"
    ".#."
    "#.#"
    ".#."
    "..."
    "...",

    ".##."
    "#..#"
    "#..#"
    ".##."
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable z8{z8_words};

constexpr auto z9_words = glyph<3, 4>(
    ".#."
    "#.#"
    ".##"
    "..#"
    "##."
    "..."
    "...",

    ".##."
    "#..#"
    "#..#"
    ".###"
    "...#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable z9{z9_words};

constexpr auto bA_words = glyph<4, 4>(
    ".##."
    "#..#"
    "#..#"
    "####"
    "#..#"
    "...."
    "....",

    ".##."
    "#..#"
    "#..#"
    "#..#"
    "####"
    "#..#"
    "#..#"
    "...."
    "....");
const GlyphTable bA{bA_words};

constexpr auto bB_words = glyph<4, 4>(
    "###."
    "#..#"
    "###."
    "#..#"
    "###."
    "...."
    "....",

    "###."
    "#..#"
    "#..#"
    "###."
    "#..#"
    "#..#"
    "###."
    "...."
    "....");
const GlyphTable bB{bB_words};

constexpr auto bC_words = glyph<3, 4>(
    ".##"
    "#.."
    "#.."
    "#.."
    ".##"
    "..."
    "...",

    ".##."
    "#..#"
    "#..."
    "#..."
    "#..."
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bC{bC_words};

constexpr auto bD_words = glyph<3, 4>(
    "##."
    "#.#"
    "#.#"
    "#.#"
    "##."
    "..."
    "...",

    "###."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "###."
    "...."
    "....");
const GlyphTable bD{bD_words};

constexpr auto bE_words = glyph<3, 4>(
    "###"
    "#.."
    "###"
    "#.."
    "###"
    "..."
    "...",

    "####"
    "#..."
    "#..."
    "####"
    "#..."
    "#..."
    "####"
    "...."
    "....");
const GlyphTable bE{bE_words};

constexpr auto bF_words = glyph<3, 4>(
    "###"
    "#.."
    "###"
    "#.."
    "#.."
    "..."
    "...",

    "####"
    "#..."
    "#..."
    "####"
    "#..."
    "#..."
    "#..."
    "...."
    "....");
const GlyphTable bF{bF_words};

constexpr auto bG_words = glyph<3, 4>(
    ".##"
    "#.."
    "###"
    "#.#"
    ".##"
    "..."
    "...",

    ".###"
    "#..."
    "#..."
    "#.##"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bG{bG_words};

constexpr auto bH_words = glyph<3, 4>(
    "#.#"
    "#.#"
    "###"
    "#.#"
    "#.#"
    "..."
    "...",

    "#..#"
    "#..#"
    "#..#"
    "####"
    "#..#"
    "#..#"
    "#..#"
    "...."
    "....");
const GlyphTable bH{bH_words};

// At size 1 this is the same picture as bi; the two differ only at size 2, where bi has a gap
// under its dot.
constexpr auto bI_words = glyph<1, 1>(
    "#"
    "#"
    "#"
    "#"
    "#"
    "."
    ".",

    "#"
    "#"
    "#"
    "#"
    "#"
    "#"
    "#"
    "."
    ".");
const GlyphTable bI{bI_words};

constexpr auto bJ_words = glyph<2, 3>(
    ".#"
    ".#"
    ".#"
    ".#"
    "#."
    ".."
    "..",

    "..#"
    "..#"
    "..#"
    "..#"
    "..#"
    "..#"
    "##."
    "..."
    "...");
const GlyphTable bJ{bJ_words};

constexpr auto bK_words = glyph<4, 5>(
    "#..#"
    "#.#."
    "##.."
    "###."
    "#..#"
    "...."
    "....",

    "#...#"
    "#..#."
    "#.#.."
    "###.."
    "#..#."
    "#...#"
    "#...#"
    "....."
    ".....");
const GlyphTable bK{bK_words};

constexpr auto bL_words = glyph<3, 3>(
    "#.."
    "#.."
    "#.."
    "#.."
    "###"
    "..."
    "...",

    "#.."
    "#.."
    "#.."
    "#.."
    "#.."
    "#.."
    "###"
    "..."
    "...");
const GlyphTable bL{bL_words};

// Five columns at both sizes. At size 1 only bM and bm are this wide among the letters.
constexpr auto bM_words = glyph<5, 5>(
    "#...#"
    "##.##"
    "#.#.#"
    "#...#"
    "#...#"
    "....."
    ".....",

    "#...#"
    "##.##"
    "#.#.#"
    "#...#"
    "#...#"
    "#...#"
    "#...#"
    "....."
    ".....");
const GlyphTable bM{bM_words};

constexpr auto bN_words = glyph<4, 5>(
    "#..#"
    "##.#"
    "##.#"
    "#.##"
    "#..#"
    "...."
    "....",

    "#...#"
    "##..#"
    "#.#.#"
    "#.#.#"
    "#..##"
    "#..##"
    "#...#"
    "....."
    ".....");
const GlyphTable bN{bN_words};

constexpr auto bO_words = glyph<4, 4>(
    ".##."
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....",

    ".##."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bO{bO_words};

constexpr auto bP_words = glyph<3, 4>(
    "##."
    "#.#"
    "##."
    "#.."
    "#.."
    "..."
    "...",

    "###."
    "#..#"
    "#..#"
    "###."
    "#..."
    "#..."
    "#..."
    "...."
    "....");
const GlyphTable bP{bP_words};

constexpr auto bQ_words = glyph<4, 4>(
    ".##."
    "#..#"
    "#..#"
    "#.##"
    ".###"
    "...."
    "....",

    ".##."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "#.##"
    ".###"
    "...."
    "....");
const GlyphTable bQ{bQ_words};

constexpr auto bR_words = glyph<3, 4>(
    "##."
    "#.#"
    "##."
    "##."
    "#.#"
    "..."
    "...",

    "###."
    "#..#"
    "#..#"
    "###."
    "##.."
    "#.#."
    "#..#"
    "...."
    "....");
const GlyphTable bR{bR_words};

constexpr auto bS_words = glyph<3, 4>(
    ".##"
    "#.."
    ".#."
    "..#"
    "##."
    "..."
    "...",

    ".##."
    "#..#"
    "#..."
    ".##."
    "...#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bS{bS_words};

constexpr auto bT_words = glyph<3, 3>(
    "###"
    ".#."
    ".#."
    ".#."
    ".#."
    "..."
    "...",

    "###"
    ".#."
    ".#."
    ".#."
    ".#."
    ".#."
    ".#."
    "..."
    "...");
const GlyphTable bT{bT_words};

// At size 1, bU, bV and bue have the same pixels; only size 2 tells them apart.
constexpr auto bU_words = glyph<3, 4>(
    "#.#"
    "#.#"
    "#.#"
    "#.#"
    ".#."
    "..."
    "...",

    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bU{bU_words};

constexpr auto bV_words = glyph<3, 5>(
    "#.#"
    "#.#"
    "#.#"
    "#.#"
    ".#."
    "..."
    "...",

    "#...#"
    "#...#"
    "#...#"
    "#...#"
    "#...#"
    ".#.#."
    "..#.."
    "....."
    ".....");
const GlyphTable bV{bV_words};

// At size 1 only the row of the bar, the fourth instead of the third, tells this from bH.
constexpr auto bW_words = glyph<3, 5>(
    "#.#"
    "#.#"
    "#.#"
    "###"
    "#.#"
    "..."
    "...",

    "#...#"
    "#...#"
    "#...#"
    "#...#"
    "#.#.#"
    "##.##"
    "#...#"
    "....."
    ".....");
const GlyphTable bW{bW_words};

constexpr auto bX_words = glyph<3, 5>(
    "#.#"
    "#.#"
    ".#."
    "#.#"
    "#.#"
    "..."
    "...",

    "#...#"
    "#...#"
    ".#.#."
    "..#.."
    ".#.#."
    "#...#"
    "#...#"
    "....."
    ".....");
const GlyphTable bX{bX_words};

constexpr auto bY_words = glyph<3, 5>(
    "#.#"
    "#.#"
    ".#."
    ".#."
    ".#."
    "..."
    "...",

    "#...#"
    "#...#"
    "#...#"
    ".#.#."
    "..#.."
    "..#.."
    "..#.."
    "....."
    ".....");
const GlyphTable bY{bY_words};

constexpr auto bZ_words = glyph<3, 5>(
    "###"
    "..#"
    ".#."
    "#.."
    "###"
    "..."
    "...",

    "#####"
    "....#"
    "...#."
    "..#.."
    ".#..."
    "#...."
    "#####"
    "....."
    ".....");
const GlyphTable bZ{bZ_words};

// Small letters without an upper stroke start in the second row at size 1 and in the third at size
// 2, which leaves room above for the dots of bae, boe and bue.
constexpr auto ba_words = glyph<3, 4>(
    "..."
    ".##"
    "#.#"
    "#.#"
    ".##"
    "..."
    "...",

    "...."
    "...."
    ".###"
    "#..#"
    "#..#"
    "#..#"
    ".###"
    "...."
    "....");
const GlyphTable ba{ba_words};

constexpr auto bb_words = glyph<3, 4>(
    "#.."
    "##."
    "#.#"
    "#.#"
    "##."
    "..."
    "...",

    "#..."
    "#..."
    "###."
    "#..#"
    "#..#"
    "#..#"
    "###."
    "...."
    "....");
const GlyphTable bb{bb_words};

constexpr auto bc_words = glyph<3, 4>(
    "..."
    ".##"
    "#.."
    "#.."
    ".##"
    "..."
    "...",

    "...."
    "...."
    ".###"
    "#..."
    "#..."
    "#..."
    ".###"
    "...."
    "....");
const GlyphTable bc{bc_words};

constexpr auto bd_words = glyph<3, 4>(
    "..#"
    ".##"
    "#.#"
    "#.#"
    ".##"
    "..."
    "...",

    "...#"
    "...#"
    ".###"
    "#..#"
    "#..#"
    "#..#"
    ".###"
    "...."
    "....");
const GlyphTable bd{bd_words};

constexpr auto be_words = glyph<3, 4>(
    "..."
    ".#."
    "###"
    "#.."
    ".##"
    "..."
    "...",

    "...."
    "...."
    ".##."
    "#..#"
    "###."
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable be{be_words};

constexpr auto bf_words = glyph<3, 4>(
    "..#"
    ".#."
    "###"
    ".#."
    ".#."
    "..."
    "...",

    "..##"
    ".#.."
    "###."
    ".#.."
    ".#.."
    ".#.."
    ".#.."
    "...."
    "....");
const GlyphTable bf{bf_words};

// Uses the last two rows at both sizes for its loop, as bj, bp, bq, by and bsz do for their
// strokes.
constexpr auto bg_words = glyph<3, 4>(
    "..."
    ".##"
    "#.#"
    "#.#"
    ".##"
    "..#"
    "##.",

    "...."
    "...."
    ".###"
    "#..#"
    "#..#"
    "#..#"
    ".###"
    "#..#"
    ".##.");
const GlyphTable bg{bg_words};

constexpr auto bh_words = glyph<3, 4>(
    "#.."
    "##."
    "#.#"
    "#.#"
    "#.#"
    "..."
    "...",

    "#..."
    "#..."
    "###."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    "...."
    "....");
const GlyphTable bh{bh_words};

constexpr auto bi_words = glyph<1, 1>(
    "#"
    "#"
    "#"
    "#"
    "#"
    "."
    ".",

    "#"
    "."
    "#"
    "#"
    "#"
    "#"
    "#"
    "."
    ".");
const GlyphTable bi{bi_words};

constexpr auto bj_words = glyph<2, 2>(
    ".#"
    ".#"
    ".#"
    ".#"
    ".#"
    ".#"
    "#.",

    ".#"
    ".."
    ".#"
    ".#"
    ".#"
    ".#"
    ".#"
    ".#"
    "#.");
const GlyphTable bj{bj_words};

constexpr auto bk_words = glyph<3, 4>(
    "#.."
    "#.#"
    "##."
    "##."
    "#.#"
    "..."
    "...",

    "#..."
    "#..."
    "#..#"
    "#.#."
    "##.."
    "#.#."
    "#..#"
    "...."
    "....");
const GlyphTable bk{bk_words};

constexpr auto bl_words = glyph<2, 2>(
    "#."
    "#."
    "#."
    "#."
    ".#"
    ".."
    "..",

    "#."
    "#."
    "#."
    "#."
    "#."
    "#."
    ".#"
    ".."
    "..");
const GlyphTable bl{bl_words};

constexpr auto bm_words = glyph<5, 5>(
    "....."
    "##.#."
    "#.#.#"
    "#.#.#"
    "#.#.#"
    "....."
    ".....",

    "....."
    "....."
    "##.#."
    "#.#.#"
    "#.#.#"
    "#.#.#"
    "#.#.#"
    "....."
    ".....");
const GlyphTable bm{bm_words};

constexpr auto bn_words = glyph<3, 3>(
    "..."
    "##."
    "#.#"
    "#.#"
    "#.#"
    "..."
    "...",

    "..."
    "..."
    "##."
    "#.#"
    "#.#"
    "#.#"
    "#.#"
    "..."
    "...");
const GlyphTable bn{bn_words};

constexpr auto bo_words = glyph<3, 4>(
    "..."
    ".#."
    "#.#"
    "#.#"
    ".#."
    "..."
    "...",

    "...."
    "...."
    ".##."
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bo{bo_words};

constexpr auto bp_words = glyph<3, 4>(
    "..."
    "##."
    "#.#"
    "#.#"
    "##."
    "#.."
    "#..",

    "...."
    "...."
    "###."
    "#..#"
    "#..#"
    "#..#"
    "###."
    "#..."
    "#...");
const GlyphTable bp{bp_words};

constexpr auto bq_words = glyph<3, 4>(
    "..."
    ".##"
    "#.#"
    "#.#"
    ".##"
    "..#"
    "..#",

    "...."
    "...."
    ".###"
    "#..#"
    "#..#"
    "#..#"
    ".###"
    "...#"
    "...#");
const GlyphTable bq{bq_words};

// One zero word lies between the records: the second begins at word 26, and the table has 4 + 21 +
// 1 + 4 + 36 = 66 words.
constexpr auto br_words = glyph<3, 4, 1, 0>(
    "..."
    ".##"
    ".#."
    "##."
    ".#."
    "..."
    "...",

    "...."
    "...."
    "###."
    "#..#"
    "#..."
    "#..."
    "#..."
    "...."
    "....");
const GlyphTable br{br_words};

constexpr auto bs_words = glyph<3, 4>(
    "..."
    ".##"
    "#.."
    "..#"
    "##."
    "..."
    "...",

    "...."
    "...."
    ".##."
    "#..#"
    ".##."
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bs{bs_words};

constexpr auto bt_words = glyph<3, 4>(
    ".#."
    "###"
    ".#."
    ".#."
    "..#"
    "..."
    "...",

    ".#.."
    ".#.."
    "###."
    ".#.."
    ".#.."
    ".#.."
    "..#."
    "...."
    "....");
const GlyphTable bt{bt_words};

constexpr auto bu_words = glyph<3, 4>(
    "..."
    "#.#"
    "#.#"
    "#.#"
    ".##"
    "..."
    "...",

    "...."
    "...."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    ".###"
    "...."
    "....");
const GlyphTable bu{bu_words};

constexpr auto bv_words = glyph<3, 3>(
    "..."
    "#.#"
    "#.#"
    "..."
    ".#."
    "..."
    "...",

    "..."
    "..."
    "#.#"
    "#.#"
    "#.#"
    "#.#"
    ".#."
    "..."
    "...");
const GlyphTable bv{bv_words};

constexpr auto bw_words = glyph<4, 5>(
    "...."
    "#..#"
    "#..#"
    "####"
    "#..#"
    "...."
    "....",

    "....."
    "....."
    "#...#"
    "#...#"
    "#.#.#"
    "##.##"
    "#...#"
    "....."
    ".....");
const GlyphTable bw{bw_words};

constexpr auto bx_words = glyph<3, 3>(
    "..."
    "#.#"
    ".#."
    ".#."
    "#.#"
    "..."
    "...",

    "..."
    "..."
    "#.#"
    "#.#"
    ".#."
    "#.#"
    "#.#"
    "..."
    "...");
const GlyphTable bx{bx_words};

constexpr auto by_words = glyph<3, 3>(
    "..."
    "#.#"
    "#.#"
    "#.#"
    ".#."
    ".#."
    "#..",

    "..."
    "..."
    "#.#"
    "#.#"
    "#.#"
    "#.#"
    ".#."
    ".#."
    "#..");
const GlyphTable by{by_words};

constexpr auto bz_words = glyph<3, 3>(
    "..."
    "###"
    "..#"
    "#.."
    "###"
    "..."
    "...",

    "..."
    "..."
    "###"
    "..#"
    ".#."
    "#.."
    "###"
    "..."
    "...");
const GlyphTable bz{bz_words};

// The dots take the top row, so the letter below is a row shorter than in bA: four rows at size 1,
// six at size 2. The glyph as a whole keeps the height of a capital.
constexpr auto bAe_words = glyph<4, 4>(
    "#..#"
    ".##."
    "#..#"
    "####"
    "#..#"
    "...."
    "....",

    "#..#"
    ".##."
    "#..#"
    "#..#"
    "####"
    "#..#"
    "#..#"
    "...."
    "....");
const GlyphTable bAe{bAe_words};

constexpr auto bOe_words = glyph<4, 4>(
    "#..#"
    ".##."
    "#..#"
    "#..#"
    ".##."
    "...."
    "....",

    "#..#"
    ".##."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bOe{bOe_words};

// A blank row follows the dots, as without it they would run into the sides of the letter; that
// leaves three rows for the letter at size 1 and five at size 2.
constexpr auto bUe_words = glyph<3, 4>(
    "#.#"
    "..."
    "#.#"
    "#.#"
    ".#."
    "..."
    "...",

    "#..#"
    "...."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bUe{bUe_words};

// The pixels of ba with dots in the empty top row; the larger picture keeps a blank row between
// the two.
constexpr auto bae_words = glyph<3, 4>(
    "#.#"
    ".##"
    "#.#"
    "#.#"
    ".##"
    "..."
    "...",

    "#..#"
    "...."
    ".###"
    "#..#"
    "#..#"
    "#..#"
    ".###"
    "...."
    "....");
const GlyphTable bae{bae_words};

constexpr auto boe_words = glyph<3, 4>(
    "#.#"
    ".#."
    "#.#"
    "#.#"
    ".#."
    "..."
    "...",

    "#..#"
    "...."
    ".##."
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable boe{boe_words};

// Not simply bu with dots: the last row is rounded as in bU, and at size 1 the dots touch the
// sides, which yields exactly the picture of bU.
constexpr auto bue_words = glyph<3, 4>(
    "#.#"
    "#.#"
    "#.#"
    "#.#"
    ".#."
    "..."
    "...",

    "#..#"
    "...."
    "#..#"
    "#..#"
    "#..#"
    "#..#"
    ".##."
    "...."
    "....");
const GlyphTable bue{bue_words};

// The left stroke runs on through the two lowest rows, as in bp. mapChar reaches this glyph by the
// single byte 0xDF and by the pair 0xC3 0x9F.
constexpr auto bsz_words = glyph<3, 4>(
    ".#."
    "#.#"
    "##."
    "#.#"
    "##."
    "#.."
    "#..",

    ".##."
    "#..#"
    "#..#"
    "#.#."
    "#..#"
    "#..#"
    "#.#."
    "#..."
    "#...");
const GlyphTable bsz{bsz_words};

// constinit: ready before any other unit's static initialisers run.
// One group of glyphs to a line.
// clang-format off
constinit const NamedGlyph allGlyphs[80] = {
    {"sB", &sB},   {"sStr", &sStr}, {"sP", &sP},   {"sK", &sK},   {"sDP", &sDP},
    {"sSl", &sSl}, {"sPfl", &sPfl}, {"sPfr", &sPfr}, {"sKa", &sKa}, {"sKaKr", &sKaKr},
    {"sAt", &sAt},
    {"z0", &z0},   {"z1", &z1},   {"z2", &z2},   {"z3", &z3},   {"z4", &z4},
    {"z5", &z5},   {"z6", &z6},   {"z7", &z7},   {"z8", &z8},   {"z9", &z9},
    {"bA", &bA},   {"bB", &bB},   {"bC", &bC},   {"bD", &bD},   {"bE", &bE},
    {"bF", &bF},   {"bG", &bG},   {"bH", &bH},   {"bI", &bI},   {"bJ", &bJ},
    {"bK", &bK},   {"bL", &bL},   {"bM", &bM},   {"bN", &bN},   {"bO", &bO},
    {"bP", &bP},   {"bQ", &bQ},   {"bR", &bR},   {"bS", &bS},   {"bT", &bT},
    {"bU", &bU},   {"bV", &bV},   {"bW", &bW},   {"bX", &bX},   {"bY", &bY},
    {"bZ", &bZ},
    {"ba", &ba},   {"bb", &bb},   {"bc", &bc},   {"bd", &bd},   {"be", &be},
    {"bf", &bf},   {"bg", &bg},   {"bh", &bh},   {"bi", &bi},   {"bj", &bj},
    {"bk", &bk},   {"bl", &bl},   {"bm", &bm},   {"bn", &bn},   {"bo", &bo},
    {"bp", &bp},   {"bq", &bq},   {"br", &br},   {"bs", &bs},   {"bt", &bt},
    {"bu", &bu},   {"bv", &bv},   {"bw", &bw},   {"bx", &bx},   {"by", &by},
    {"bz", &bz},
    {"bAe", &bAe}, {"bOe", &bOe}, {"bUe", &bUe}, {"bae", &bae}, {"boe", &boe},
    {"bue", &bue}, {"bsz", &bsz},
};
// clang-format on

}  // namespace symbole

// Walks the words until it meets the marker followed by the wanted size and returns the whole
// record, header included. For sStr and size 2 the match is at word 25, the length is 4 + 9 * 4 =
// 40, and words 25 to 64 come back. A size the table lacks, or an empty table, gives an empty
// result.
GlyphTable findRecord(GlyphTable table, unsigned int size) {
    // Written as i + 1 < size, not i < size - 1, which would wrap round to a huge number for an
    // empty table.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (table[i] != kMarker || table[i + 1] != size) continue;
        // The first match decides; a record cut off by the end of the table
        // counts as none.
        if (table.size() - i < 4) return {};
        // Worked out in 64 bits: the product of two 32-bit words plus 4 still fits there, so no
        // header can wrap the length to a small value.
        const std::uint64_t length = 4 + std::uint64_t{table[i + 2]} * std::uint64_t{table[i + 3]};
        if (length > table.size() - i) return {};
        return table.subspan(i, static_cast<std::size_t>(length));
    }
    return {};
}

namespace {

// Glyph of every byte that stands for one by itself; null for the rest.
// Line feed, 0xC3 and '~' never reach this table.
constexpr std::array<const GlyphTable*, 256> kSingleByte = [] {
    using namespace symbole;
    // Starts with null in every entry; a byte without an assignment below, such as '!' or '_',
    // makes mapChar answer Nothing.
    std::array<const GlyphTable*, 256> map{};
    map[' '] = &sB;
    map['-'] = &sStr;
    map['.'] = &sP;
    map[','] = &sK;
    map[':'] = &sDP;
    map['/'] = &sSl;
    map['<'] = &sPfl;
    map['>'] = &sPfr;
    map['#'] = &sKa;
    map['@'] = &sAt;
    // The position in the list is the digit's value, so the order matters: index 7 must hold &z7
    // for map['7'].
    const GlyphTable* digits[] = {&z0, &z1, &z2, &z3, &z4, &z5, &z6, &z7, &z8, &z9};
    for (int k = 0; k < 10; ++k) map['0' + k] = digits[k];
    // Must stay in alphabetical order, as must the small letters, because the loop below counts on
    // from 'A' and 'a': k = 2 fills 'C' with bC and 'c' with bc. ASCII keeps each alphabet in one
    // unbroken run.
    const GlyphTable* capitals[] = {&bA, &bB, &bC, &bD, &bE, &bF, &bG, &bH, &bI, &bJ, &bK, &bL, &bM,
                                    &bN, &bO, &bP, &bQ, &bR, &bS, &bT, &bU, &bV, &bW, &bX, &bY, &bZ};
    const GlyphTable* smalls[] = {&ba, &bb, &bc, &bd, &be, &bf, &bg, &bh, &bi, &bj, &bk, &bl, &bm,
                                  &bn, &bo, &bp, &bq, &br, &bs, &bt, &bu, &bv, &bw, &bx, &by, &bz};
    for (int k = 0; k < 26; ++k) {
        map['A' + k] = capitals[k];
        map['a' + k] = smalls[k];
    }
    // The umlauts and the sharp s in ISO 8859-1.
    map[0xC4] = &bAe;
    map[0xD6] = &bOe;
    map[0xDC] = &bUe;
    map[0xDF] = &bsz;
    map[0xE4] = &bae;
    map[0xF6] = &boe;
    map[0xFC] = &bue;
    return map;
}();

// The second byte of a UTF-8 pair led by 0xC3; only the umlauts and the
// sharp s have a glyph.
const GlyphTable* afterC3(unsigned char second) {
    using namespace symbole;
    // For U+00C0 to U+00FF the second byte is the code minus 0x40: U+00E4 arrives as 0xC3 0xA4.
    // The cases are thus the ISO 8859-1 entries of kSingleByte seen through UTF-8, and a letter
    // added to one list needs adding to the other.
    switch (second) {
        case 0x84: return &bAe;
        case 0x96: return &bOe;
        case 0x9C: return &bUe;
        case 0x9F: return &bsz;
        case 0xA4: return &bae;
        case 0xB6: return &boe;
        case 0xBC: return &bue;
        // Other letters of this block, such as U+00E9, come out as Nothing, but mapChar still
        // counts two bytes, so their second half is not looked up by itself.
        default: return nullptr;
    }
}

// Keeps the length even when there is no glyph, so that a caller can step over bytes that show
// nothing.
CharUnit unit(const GlyphTable* glyph, std::size_t length) {
    return {glyph ? CharUnit::Glyph : CharUnit::Nothing, glyph, length};
}

}  // namespace

// Classifies what starts at byte i and says how many bytes belong to it. The length is 1 or 2 and
// never 0, so a loop that adds it to i gets to the end; it is 2 only when a second byte exists.
// Texts may mix ISO 8859-1 and UTF-8 umlauts: 0xE4 alone and 0xC3 0xA4 both give bae.
CharUnit mapChar(std::string_view text, std::size_t i, bool tildeEscape) {
    if (i >= text.size()) return {CharUnit::Nothing, nullptr, 1};
    // Plain char may be signed; 0xE4 would then be -28 and no use as an index into kSingleByte.
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool last = i + 1 == text.size();
    switch (byte) {
        case '\n': return {CharUnit::LineBreak, nullptr, 1};
        case 0xC3:
            // A lead byte at the very end has no partner to take.
            if (last) return unit(nullptr, 1);
            return unit(afterC3(static_cast<unsigned char>(text[i + 1])), 2);
        case '~':
            // With the escape off, '~' is itself the crossed box. With it on, the next byte is
            // part of the unit: in "a~1b" position 1 gives sKa with length 2, and 'b' follows at
            // position 3.
            if (!tildeEscape) return unit(&symbole::sKaKr, 1);
            if (last) return unit(nullptr, 1);
            switch (text[i + 1]) {
                case '0': return unit(&symbole::sKaKr, 2);
                case '1': return unit(&symbole::sKa, 2);
                // Any other byte after the tilde is swallowed with it: "~x" takes two bytes and
                // shows nothing.
                default: return unit(nullptr, 2);
            }
        default: return unit(kSingleByte[byte], 1);
    }
}

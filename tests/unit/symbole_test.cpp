// The glyph tables, the record lookup and the character map.
#include "symbole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace sy = symbole;

struct GlyphWidths {
    std::string_view name;
    const GlyphTable* table;
    unsigned int width1, width2;  // columns at size 1 and size 2
};

// Every glyph in declaration order with the widths of its two bitmaps.
const GlyphWidths kWidths[80] = {
    {"sB", &sy::sB, 3, 3},       {"sStr", &sy::sStr, 3, 4}, {"sP", &sy::sP, 1, 1},
    {"sK", &sy::sK, 1, 1},       {"sDP", &sy::sDP, 1, 1},   {"sSl", &sy::sSl, 4, 5},
    {"sPfl", &sy::sPfl, 6, 8},   {"sPfr", &sy::sPfr, 6, 8}, {"sKa", &sy::sKa, 5, 7},
    {"sKaKr", &sy::sKaKr, 5, 7}, {"sAt", &sy::sAt, 5, 5},   {"z0", &sy::z0, 3, 4},
    {"z1", &sy::z1, 2, 3},       {"z2", &sy::z2, 3, 4},     {"z3", &sy::z3, 3, 4},
    {"z4", &sy::z4, 3, 4},       {"z5", &sy::z5, 3, 4},     {"z6", &sy::z6, 3, 4},
    {"z7", &sy::z7, 3, 4},       {"z8", &sy::z8, 3, 4},     {"z9", &sy::z9, 3, 4},
    {"bA", &sy::bA, 4, 4},       {"bB", &sy::bB, 4, 4},     {"bC", &sy::bC, 3, 4},
    {"bD", &sy::bD, 3, 4},       {"bE", &sy::bE, 3, 4},     {"bF", &sy::bF, 3, 4},
    {"bG", &sy::bG, 3, 4},       {"bH", &sy::bH, 3, 4},     {"bI", &sy::bI, 1, 1},
    {"bJ", &sy::bJ, 2, 3},       {"bK", &sy::bK, 4, 5},     {"bL", &sy::bL, 3, 3},
    {"bM", &sy::bM, 5, 5},       {"bN", &sy::bN, 4, 5},     {"bO", &sy::bO, 4, 4},
    {"bP", &sy::bP, 3, 4},       {"bQ", &sy::bQ, 4, 4},     {"bR", &sy::bR, 3, 4},
    {"bS", &sy::bS, 3, 4},       {"bT", &sy::bT, 3, 3},     {"bU", &sy::bU, 3, 4},
    {"bV", &sy::bV, 3, 5},       {"bW", &sy::bW, 3, 5},     {"bX", &sy::bX, 3, 5},
    {"bY", &sy::bY, 3, 5},       {"bZ", &sy::bZ, 3, 5},     {"ba", &sy::ba, 3, 4},
    {"bb", &sy::bb, 3, 4},       {"bc", &sy::bc, 3, 4},     {"bd", &sy::bd, 3, 4},
    {"be", &sy::be, 3, 4},       {"bf", &sy::bf, 3, 4},     {"bg", &sy::bg, 3, 4},
    {"bh", &sy::bh, 3, 4},       {"bi", &sy::bi, 1, 1},     {"bj", &sy::bj, 2, 2},
    {"bk", &sy::bk, 3, 4},       {"bl", &sy::bl, 2, 2},     {"bm", &sy::bm, 5, 5},
    {"bn", &sy::bn, 3, 3},       {"bo", &sy::bo, 3, 4},     {"bp", &sy::bp, 3, 4},
    {"bq", &sy::bq, 3, 4},       {"br", &sy::br, 3, 4},     {"bs", &sy::bs, 3, 4},
    {"bt", &sy::bt, 3, 4},       {"bu", &sy::bu, 3, 4},     {"bv", &sy::bv, 3, 3},
    {"bw", &sy::bw, 4, 5},       {"bx", &sy::bx, 3, 3},     {"by", &sy::by, 3, 3},
    {"bz", &sy::bz, 3, 3},       {"bAe", &sy::bAe, 4, 4},   {"bOe", &sy::bOe, 4, 4},
    {"bUe", &sy::bUe, 3, 4},     {"bae", &sy::bae, 3, 4},   {"boe", &sy::boe, 3, 4},
    {"bue", &sy::bue, 3, 4},     {"bsz", &sy::bsz, 3, 4},
};

const GlyphTable* tableNamed(std::string_view name) {
    for (const auto& g : kWidths)
        if (g.name == name) return g.table;
    ADD_FAILURE() << "no glyph named " << name;
    return nullptr;
}

std::string_view nameOf(const GlyphTable* table) {
    for (const auto& g : kWidths)
        if (g.table == table) return g.name;
    return "(unknown table)";
}

// Zero words that a table carries between and after its two records.
struct Extra {
    std::size_t between, after;
};
Extra extraWords(std::string_view name) {
    if (name == "z2") return {2, 0};
    if (name == "br") return {1, 0};
    if (name == "z1") return {0, 2};
    return {0, 0};
}

// The pixel rows of a record as '#' and '.'.
std::vector<std::string> pixelRows(GlyphTable record) {
    std::vector<std::string> rows;
    if (record.size() < 4) return rows;
    const unsigned int h = record[2], w = record[3];
    if (record.size() != 4 + std::size_t{h} * w) return rows;
    for (unsigned int y = 0; y < h; ++y) {
        std::string row;
        for (unsigned int x = 0; x < w; ++x) row += record[4 + y * w + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A copy of some words or bytes on the heap with nothing after them, so that
// the address sanitizer catches any read past the end.
template <class T>
class Exact {
public:
    explicit Exact(const std::vector<T>& items)
        : size_(items.size()), data_(new T[items.size() ? items.size() : 1]) {
        if (size_) std::memcpy(data_.get(), items.data(), size_ * sizeof(T));
    }
    std::span<const T> span() const { return {data_.get(), size_}; }
    std::string_view view() const { return {data_.get(), size_}; }
    const T* data() const { return data_.get(); }

private:
    std::size_t size_;
    std::unique_ptr<T[]> data_;
};

Exact<char> bytes(std::string_view s) { return Exact<char>(std::vector<char>(s.begin(), s.end())); }

}  // namespace

// ---------------------------------------------------------------- tables

TEST(GlyphTables, AllGlyphsListsEveryTableByNameInDeclarationOrder) {
    for (std::size_t k = 0; k < 80; ++k) {
        EXPECT_EQ(sy::allGlyphs[k].name, kWidths[k].name) << "entry " << k;
        EXPECT_EQ(sy::allGlyphs[k].table, kWidths[k].table) << kWidths[k].name;
    }
}

TEST(GlyphTables, BothRecordsFoundWithHeightWidthAndPlace) {
    for (const auto& g : kWidths) {
        SCOPED_TRACE(std::string(g.name));
        const GlyphTable t = *g.table;
        const Extra extra = extraWords(g.name);

        const GlyphTable r1 = findRecord(t, 1);
        ASSERT_EQ(r1.size(), 4 + 7 * g.width1);
        EXPECT_EQ(r1.data(), t.data()) << "size 1 starts the table";
        EXPECT_EQ(r1[0], 99u);
        EXPECT_EQ(r1[1], 1u);
        EXPECT_EQ(r1[2], 7u);
        EXPECT_EQ(r1[3], g.width1);

        const GlyphTable r2 = findRecord(t, 2);
        ASSERT_EQ(r2.size(), 4 + 9 * g.width2);
        EXPECT_EQ(r2.data(), t.data() + r1.size() + extra.between);
        EXPECT_EQ(r2[0], 99u);
        EXPECT_EQ(r2[1], 2u);
        EXPECT_EQ(r2[2], 9u);
        EXPECT_EQ(r2[3], g.width2);

        ASSERT_EQ(t.size(), r1.size() + extra.between + r2.size() + extra.after);
        for (std::size_t k = 0; k < extra.between; ++k) EXPECT_EQ(t[r1.size() + k], 0u);
        for (std::size_t k = t.size() - extra.after; k < t.size(); ++k) EXPECT_EQ(t[k], 0u);

        EXPECT_TRUE(findRecord(t, 0).empty());
        EXPECT_TRUE(findRecord(t, 3).empty());
    }
}

TEST(GlyphTables, PixelWordsAreZeroOrOneAndOnlyTheSpaceIsBlank) {
    for (const auto& g : kWidths) {
        SCOPED_TRACE(std::string(g.name));
        for (unsigned int size : {1u, 2u}) {
            const GlyphTable r = findRecord(*g.table, size);
            ASSERT_GE(r.size(), 4u);
            unsigned int set = 0;
            for (std::size_t k = 4; k < r.size(); ++k) {
                EXPECT_LE(r[k], 1u) << "size " << size << " word " << k;
                set += r[k];
            }
            if (g.name == "sB") {
                EXPECT_EQ(set, 0u);
            } else {
                EXPECT_GT(set, 0u) << "size " << size;
            }
        }
        // The marker stands at the two record starts and nowhere else.
        unsigned int markers = 0;
        for (unsigned int w : *g.table) markers += w == 99;
        EXPECT_EQ(markers, 2u);
    }
}

struct Drawing {
    std::string_view name;
    const GlyphTable* table;
    unsigned int size;
    std::vector<std::string> rows;
};

// Capitals, letters with descenders, digits, umlauts, the boxes and the at
// sign, as they are meant to look.
const std::vector<Drawing> kDrawings = {
    {"bA",
     &sy::bA,
     1,
     {
         ".##.",
         "#..#",
         "#..#",
         "####",
         "#..#",
         "....",
         "....",
     }},
    {"bA",
     &sy::bA,
     2,
     {
         ".##.",
         "#..#",
         "#..#",
         "#..#",
         "####",
         "#..#",
         "#..#",
         "....",
         "....",
     }},
    {"bK",
     &sy::bK,
     1,
     {
         "#..#",
         "#.#.",
         "##..",
         "###.",
         "#..#",
         "....",
         "....",
     }},
    {"bK",
     &sy::bK,
     2,
     {
         "#...#",
         "#..#.",
         "#.#..",
         "###..",
         "#..#.",
         "#...#",
         "#...#",
         ".....",
         ".....",
     }},
    {"bW",
     &sy::bW,
     1,
     {
         "#.#",
         "#.#",
         "#.#",
         "###",
         "#.#",
         "...",
         "...",
     }},
    {"bW",
     &sy::bW,
     2,
     {
         "#...#",
         "#...#",
         "#...#",
         "#...#",
         "#.#.#",
         "##.##",
         "#...#",
         ".....",
         ".....",
     }},
    {"bg",
     &sy::bg,
     1,
     {
         "...",
         ".##",
         "#.#",
         "#.#",
         ".##",
         "..#",
         "##.",
     }},
    {"bg",
     &sy::bg,
     2,
     {
         "....",
         "....",
         ".###",
         "#..#",
         "#..#",
         "#..#",
         ".###",
         "#..#",
         ".##.",
     }},
    {"bj",
     &sy::bj,
     1,
     {
         ".#",
         ".#",
         ".#",
         ".#",
         ".#",
         ".#",
         "#.",
     }},
    {"bj",
     &sy::bj,
     2,
     {
         ".#",
         "..",
         ".#",
         ".#",
         ".#",
         ".#",
         ".#",
         ".#",
         "#.",
     }},
    {"bp",
     &sy::bp,
     1,
     {
         "...",
         "##.",
         "#.#",
         "#.#",
         "##.",
         "#..",
         "#..",
     }},
    {"bp",
     &sy::bp,
     2,
     {
         "....",
         "....",
         "###.",
         "#..#",
         "#..#",
         "#..#",
         "###.",
         "#...",
         "#...",
     }},
    {"by",
     &sy::by,
     1,
     {
         "...",
         "#.#",
         "#.#",
         "#.#",
         ".#.",
         ".#.",
         "#..",
     }},
    {"by",
     &sy::by,
     2,
     {
         "...",
         "...",
         "#.#",
         "#.#",
         "#.#",
         "#.#",
         ".#.",
         ".#.",
         "#..",
     }},
    {"z0",
     &sy::z0,
     1,
     {
         ".#.",
         "#.#",
         "#.#",
         "#.#",
         ".#.",
         "...",
         "...",
     }},
    {"z0",
     &sy::z0,
     2,
     {
         ".##.",
         "#..#",
         "#..#",
         "#..#",
         "#..#",
         "#..#",
         ".##.",
         "....",
         "....",
     }},
    {"z2",
     &sy::z2,
     1,
     {
         "##.",
         "..#",
         ".#.",
         "#..",
         "###",
         "...",
         "...",
     }},
    {"z2",
     &sy::z2,
     2,
     {
         ".##.",
         "#..#",
         "...#",
         "..#.",
         ".#..",
         "#...",
         "####",
         "....",
         "....",
     }},
    {"z5",
     &sy::z5,
     1,
     {
         "###",
         "#..",
         "##.",
         "..#",
         "##.",
         "...",
         "...",
     }},
    {"z5",
     &sy::z5,
     2,
     {
         "####",
         "#...",
         "#...",
         "###.",
         "...#",
         "#..#",
         ".##.",
         "....",
         "....",
     }},
    {"bAe",
     &sy::bAe,
     1,
     {
         "#..#",
         ".##.",
         "#..#",
         "####",
         "#..#",
         "....",
         "....",
     }},
    {"bAe",
     &sy::bAe,
     2,
     {
         "#..#",
         ".##.",
         "#..#",
         "#..#",
         "####",
         "#..#",
         "#..#",
         "....",
         "....",
     }},
    {"bue",
     &sy::bue,
     1,
     {
         "#.#",
         "#.#",
         "#.#",
         "#.#",
         ".#.",
         "...",
         "...",
     }},
    {"bue",
     &sy::bue,
     2,
     {
         "#..#",
         "....",
         "#..#",
         "#..#",
         "#..#",
         "#..#",
         ".##.",
         "....",
         "....",
     }},
    {"bsz",
     &sy::bsz,
     1,
     {
         ".#.",
         "#.#",
         "##.",
         "#.#",
         "##.",
         "#..",
         "#..",
     }},
    {"bsz",
     &sy::bsz,
     2,
     {
         ".##.",
         "#..#",
         "#..#",
         "#.#.",
         "#..#",
         "#..#",
         "#.#.",
         "#...",
         "#...",
     }},
    {"sKa",
     &sy::sKa,
     1,
     {
         "#####",
         "#...#",
         "#...#",
         "#...#",
         "#####",
         ".....",
         ".....",
     }},
    {"sKa",
     &sy::sKa,
     2,
     {
         "#######",
         "#.....#",
         "#.....#",
         "#.....#",
         "#.....#",
         "#.....#",
         "#######",
         ".......",
         ".......",
     }},
    {"sKaKr",
     &sy::sKaKr,
     1,
     {
         "#####",
         "##.##",
         "#.#.#",
         "##.##",
         "#####",
         ".....",
         ".....",
     }},
    {"sKaKr",
     &sy::sKaKr,
     2,
     {
         "#######",
         "##...##",
         "#.#.#.#",
         "#..#..#",
         "#.#.#.#",
         "##...##",
         "#######",
         ".......",
         ".......",
     }},
    {"sAt",
     &sy::sAt,
     1,
     {
         ".###.",
         "#...#",
         "#.###",
         "#.##.",
         "#....",
         ".####",
         ".....",
     }},
    {"sAt",
     &sy::sAt,
     2,
     {
         ".###.",
         "#...#",
         "#..##",
         "#.#.#",
         "#.#.#",
         "#..##",
         "#....",
         ".####",
         ".....",
     }},
};

TEST(GlyphBitmaps, MatchTheirDrawings) {
    for (const auto& d : kDrawings) {
        SCOPED_TRACE(std::string(d.name) + " size " + std::to_string(d.size));
        EXPECT_EQ(pixelRows(findRecord(*d.table, d.size)), d.rows);
    }
}

// ---------------------------------------------------------------- lookup

struct LookupCase {
    const char* what;
    std::vector<unsigned int> words;
    unsigned int size;
    long start;  // word index of the record, -1 for none
    std::size_t length;
};

TEST(FindRecord, FirstMarkerFollowedByTheSizeAndNeverPastTheEnd) {
    const std::vector<LookupCase> cases = {
        {"empty table", {}, 1, -1, 0},
        {"marker alone", {99}, 1, -1, 0},
        {"marker and size only", {99, 1}, 1, -1, 0},
        {"rows but no cols", {99, 1, 1}, 1, -1, 0},
        {"pixels cut short", {99, 1, 1, 2, 1}, 1, -1, 0},
        {"whole record", {99, 1, 1, 2, 1, 0}, 1, 0, 6},
        {"record with no pixels", {99, 1, 0, 5}, 1, 0, 4},
        {"behind zero words", {0, 0, 99, 1, 1, 1, 1}, 1, 2, 5},
        {"other size first", {99, 2, 1, 1, 0, 99, 1, 1, 1, 1}, 1, 5, 5},
        {"other size second", {99, 2, 1, 1, 0, 99, 1, 1, 1, 1}, 2, 0, 5},
        {"marker after marker", {99, 99, 1, 1, 1, 1}, 1, 1, 5},
        {"size not present", {99, 1, 1, 1, 1}, 2, -1, 0},
        {"size word without marker", {98, 1, 1, 1, 1}, 1, -1, 0},
        {"first match decides", {99, 1, 3, 3, 0, 99, 1, 1, 1, 1}, 1, -1, 0},
        // Dimensions whose product in 32 bits would wrap to 1 and to 0.
        {"huge dimensions", {99, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 1}, 1, -1, 0},
        {"dimensions of 2^16", {99, 1, 0x10000u, 0x10000u}, 1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Exact<unsigned int> table(c.words);
        const GlyphTable r = findRecord(table.span(), c.size);
        if (c.start < 0) {
            EXPECT_TRUE(r.empty());
        } else {
            EXPECT_EQ(r.data(), table.data() + c.start);
            EXPECT_EQ(r.size(), c.length);
        }
    }
}

// ---------------------------------------------------------------- character map

namespace {

// Bytes that stand for a glyph by themselves, with the glyph's name.
std::map<unsigned char, std::string> singleByteGlyphs() {
    std::map<unsigned char, std::string> m = {
        {' ', "sB"},   {'-', "sStr"}, {'.', "sP"},   {',', "sK"},   {':', "sDP"},  {'/', "sSl"},
        {'<', "sPfl"}, {'>', "sPfr"}, {'#', "sKa"},  {'@', "sAt"},  {0xC4, "bAe"}, {0xD6, "bOe"},
        {0xDC, "bUe"}, {0xDF, "bsz"}, {0xE4, "bae"}, {0xF6, "boe"}, {0xFC, "bue"},
    };
    for (char c = '0'; c <= '9'; ++c) m[c] = std::string("z") + c;
    for (char c = 'A'; c <= 'Z'; ++c) m[c] = std::string("b") + c;
    for (char c = 'a'; c <= 'z'; ++c) m[c] = std::string("b") + c;
    return m;
}

// Reads a whole text unit by unit: glyph names, "LF" for a line break,
// "none" for nothing, each with the bytes it took.
std::string walk(std::string_view text, bool tildeEscape) {
    const Exact<char> exact = bytes(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const CharUnit u = mapChar(exact.view(), i, tildeEscape);
        if (!out.empty()) out += ' ';
        switch (u.kind) {
            case CharUnit::Glyph: out += nameOf(u.glyph); break;
            case CharUnit::LineBreak: out += "LF"; break;
            case CharUnit::Nothing: out += "none"; break;
        }
        out += ':' + std::to_string(u.length);
        if (u.length == 0) break;
        i += u.length;
    }
    return out;
}

}  // namespace

TEST(CharMap, EveryOrdinaryByteMapsToItsGlyphOrToNothing) {
    const auto glyphs = singleByteGlyphs();
    ASSERT_EQ(glyphs.size(), 79u);  // all glyphs but the crossed box
    for (int b = 0; b < 256; ++b) {
        if (b == '\n' || b == 0xC3 || b == '~') continue;
        const std::string text(1, static_cast<char>(b));
        for (bool escape : {false, true}) {
            SCOPED_TRACE("byte " + std::to_string(b) + (escape ? " escape" : " plain"));
            // A second byte after it must not change a one-byte unit.
            const CharUnit u = mapChar(text + "0", 0, escape);
            EXPECT_EQ(u.length, 1u);
            const auto it = glyphs.find(static_cast<unsigned char>(b));
            if (it == glyphs.end()) {
                EXPECT_EQ(u.kind, CharUnit::Nothing);
            } else {
                ASSERT_EQ(u.kind, CharUnit::Glyph);
                EXPECT_EQ(nameOf(u.glyph), it->second);
            }
        }
    }
}

TEST(CharMap, Utf8AndLatin1UmlautsSelectTheSameGlyph) {
    struct Umlaut {
        unsigned char utf8Second, latin1;
        std::string_view name;
    };
    const Umlaut umlauts[] = {
        {0x84, 0xC4, "bAe"}, {0x96, 0xD6, "bOe"}, {0x9C, 0xDC, "bUe"}, {0x9F, 0xDF, "bsz"},
        {0xA4, 0xE4, "bae"}, {0xB6, 0xF6, "boe"}, {0xBC, 0xFC, "bue"},
    };
    for (const auto& u : umlauts) {
        SCOPED_TRACE(std::string(u.name));
        const std::string utf8 = {'\xC3', static_cast<char>(u.utf8Second)};
        const std::string latin1(1, static_cast<char>(u.latin1));
        for (bool escape : {false, true}) {
            const CharUnit a = mapChar(utf8, 0, escape);
            const CharUnit b = mapChar(latin1, 0, escape);
            ASSERT_EQ(a.kind, CharUnit::Glyph);
            ASSERT_EQ(b.kind, CharUnit::Glyph);
            EXPECT_EQ(a.glyph, tableNamed(u.name));
            EXPECT_EQ(b.glyph, a.glyph);
            EXPECT_EQ(a.length, 2u);
            EXPECT_EQ(b.length, 1u);
        }
    }
}

TEST(CharMap, LeadByteC3TakesAnyOtherSecondByteAndSelectsNothing) {
    const unsigned char umlautSeconds[] = {0x84, 0x96, 0x9C, 0x9F, 0xA4, 0xB6, 0xBC};
    for (int b = 0; b < 256; ++b) {
        bool umlaut = false;
        for (unsigned char s : umlautSeconds) umlaut |= s == b;
        if (umlaut) continue;
        SCOPED_TRACE("second byte " + std::to_string(b));
        const std::string text = {'\xC3', static_cast<char>(b)};
        const CharUnit u = mapChar(text, 0, true);
        EXPECT_EQ(u.kind, CharUnit::Nothing);
        EXPECT_EQ(u.length, 2u);
    }
}

struct UnitCase {
    std::string_view text;
    std::size_t at;
    bool tildeEscape;
    CharUnit::Kind kind;
    std::string_view glyph;  // for kind Glyph
    std::size_t length;
};

TEST(CharMap, SingleUnits) {
    const UnitCase cases[] = {
        // '~' stands for the crossed box by itself...
        {"~", 0, false, CharUnit::Glyph, "sKaKr", 1},
        {"~0", 0, false, CharUnit::Glyph, "sKaKr", 1},
        {"~0", 1, false, CharUnit::Glyph, "z0", 1},
        {"~1", 0, false, CharUnit::Glyph, "sKaKr", 1},
        // ...or starts an escape that always takes two bytes.
        {"~0", 0, true, CharUnit::Glyph, "sKaKr", 2},
        {"~1", 0, true, CharUnit::Glyph, "sKa", 2},
        {"~2", 0, true, CharUnit::Nothing, "", 2},
        {"~~", 0, true, CharUnit::Nothing, "", 2},
        {"~\n", 0, true, CharUnit::Nothing, "", 2},
        {"~", 0, true, CharUnit::Nothing, "", 1},
        {"A~", 1, true, CharUnit::Nothing, "", 1},
        // A lead byte with nothing after it.
        {"\xC3", 0, false, CharUnit::Nothing, "", 1},
        {"AB\xC3", 2, true, CharUnit::Nothing, "", 1},
        {"\xC3\x41", 0, false, CharUnit::Nothing, "", 2},
        // Line feeds and unknown bytes.
        {"\n", 0, false, CharUnit::LineBreak, "", 1},
        {"A\nB", 1, true, CharUnit::LineBreak, "", 1},
        {"A!B", 1, false, CharUnit::Nothing, "", 1},
        {"A!B", 2, false, CharUnit::Glyph, "bB", 1},
        {"?", 0, true, CharUnit::Nothing, "", 1},
    };
    for (const auto& c : cases) {
        const Exact<char> text = bytes(c.text);
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)) + " at " + std::to_string(c.at) +
                     (c.tildeEscape ? " escape" : " plain"));
        const CharUnit u = mapChar(text.view(), c.at, c.tildeEscape);
        EXPECT_EQ(u.kind, c.kind);
        EXPECT_EQ(u.length, c.length);
        if (c.kind == CharUnit::Glyph) {
            EXPECT_EQ(nameOf(u.glyph), c.glyph);
        }
    }
}

TEST(CharMap, WholeTexts) {
    struct TextCase {
        std::string_view text;
        bool tildeEscape;
        std::string_view units;
    };
    const TextCase cases[] = {
        {"A!B", false, "bA:1 none:1 bB:1"},
        {"~0 0.5", true, "sKaKr:2 sB:1 z0:1 sP:1 z5:1"},
        {"~ 0.5", false, "sKaKr:1 sB:1 z0:1 sP:1 z5:1"},
        {"~0 0.5", false, "sKaKr:1 z0:1 sB:1 z0:1 sP:1 z5:1"},
        {"~1~2~", true, "sKa:2 none:2 none:1"},
        {"Gr\xC3\xBC\xDF", false, "bG:1 br:1 bue:2 bsz:1"},
        {"\xC3\x41\xC3", true, "none:2 none:1"},
        {"Tee\n\nfertig", true, "bT:1 be:1 be:1 LF:1 LF:1 bf:1 be:1 br:1 bt:1 bi:1 bg:1"},
        {"<-/@,:#>", false, "sPfl:1 sStr:1 sSl:1 sAt:1 sK:1 sDP:1 sKa:1 sPfr:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(walk(c.text, c.tildeEscape), c.units);
    }
}

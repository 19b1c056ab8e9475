// SPDX-License-Identifier: MIT
// The record lookup and the character map, by hand-made cases and
// invariants. What every glyph and every byte draws is checked as pictures
// against the reviewed font sheets (font_sheet_test.cpp).
#include "symbole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The name of a glyph table, for messages.
std::string_view nameOf(const GlyphTable* table) {
    for (const auto& g : symbole::allGlyphs)
        if (g.table == table) return g.name;
    return "(unknown table)";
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

TEST(CharMap, Utf8PairsSelectTheGlyphOfTheirLatin1Byte) {
    // C3 xx is UTF-8 for the Latin-1 byte xx + 0x40: the pair selects the
    // glyph that byte selects alone, if that byte is one of the umlauts or
    // the sharp s, and nothing otherwise; it always takes two bytes.
    for (int second = 0; second < 256; ++second) {
        SCOPED_TRACE("second byte " + std::to_string(second));
        const std::string pair = {'\xC3', static_cast<char>(second)};
        for (bool escape : {false, true}) {
            const CharUnit u = mapChar(bytes(pair).view(), 0, escape);
            EXPECT_EQ(u.length, 2u);
            const CharUnit* alone = nullptr;
            CharUnit latin1{};
            if (second >= 0x80 && second <= 0xBF) {
                const std::string one(1, static_cast<char>(second + 0x40));
                latin1 = mapChar(bytes(one).view(), 0, escape);
                alone = &latin1;
            }
            if (alone && alone->kind == CharUnit::Glyph) {
                ASSERT_EQ(u.kind, CharUnit::Glyph);
                EXPECT_EQ(nameOf(u.glyph), nameOf(alone->glyph));
            } else {
                EXPECT_EQ(u.kind, CharUnit::Nothing);
            }
        }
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

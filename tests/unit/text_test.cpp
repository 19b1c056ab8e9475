// SPDX-License-Identifier: MIT
// Text: glyph placement, spacing, line feeds, underline, turned text, the
// reported cursor x, bounding boxes and the differences between the revisions.
#include "text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "pictures.h"

namespace {

namespace sy = symbole;

// The two inks of the expected pictures: blank cells must be white on the screen and drawn cells
// black. The test that draws in another colour passes its own map instead.
const std::map<char, Rgb> kInk = {{'.', kWhite}, {'#', kBlack}};

// Upright text as it must appear: each glyph cell at the pen, one blank
// column after it. Returns the pen after the last glyph.
int layOut(Canvas& c, int x, int y, const std::vector<const GlyphTable*>& glyphs, int size, char ink = '#') {
    // Canvas::glyph returns the glyph's width in columns, so the pen moves by that plus the blank
    // column. 'A' at size 1 is 4 wide: from x = 10 the pen goes to 15.
    for (const GlyphTable* g : glyphs) x += c.glyph(x, y, *g, size, ink) + 1;
    // The pen has already passed the blank column, so the last drawn column is the returned value
    // minus 2. The tests use end - 2 for the right edge of boxes and underlines.
    return x;
}

// Turned text: glyph row r lies on column col + r and glyph column k on row
// row - k; the next glyph starts its width plus one rows higher.
int layOutTurned(Canvas& c, int col, int row, const std::vector<const GlyphTable*>& glyphs, int size) {
    // Built cell by cell from the glyph's rows, because Canvas::glyph is used here for upright
    // glyphs. Column k of the glyph goes up the screen, hence the minus sign on the row.
    for (const GlyphTable* g : glyphs) {
        const std::vector<std::string> rows = recordRows(*g, size);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t k = 0; k < rows[r].size(); ++k)
                if (rows[r][k] == '#') c.put(col + static_cast<int>(r), row - static_cast<int>(k), '#');
        // The width is the length of a row string; a record without rows counts as width 0 and
        // still moves the pen by the blank row. For "AB" at size 1 from row 50 the pen goes to 45,
        // then to 40.
        row -= static_cast<int>(rows.empty() ? 0 : rows[0].size()) + 1;
    }
    return row;
}

// Both corners belong to the box: a glyph 4 wide and 7 high at (10, 20) has the box (10, 20)-(13,
// 26).
struct Box {
    int minx, miny, maxx, maxy;
};

::testing::AssertionResult hasBox(const Text& t, Box b) {
    if (t.BV_minx == b.minx && t.BV_miny == b.miny && t.BV_maxx == b.maxx && t.BV_maxy == b.maxy)
        return ::testing::AssertionSuccess();
    // The message gives all four sides of both boxes, so a failure shows at once which side is
    // off.
    return ::testing::AssertionFailure()
           << "box (" << t.BV_minx << ", " << t.BV_miny << ")-(" << t.BV_maxx << ", " << t.BV_maxy
           << "), expected (" << b.minx << ", " << b.miny << ")-(" << b.maxx << ", " << b.maxy << ")";
}

// What set leaves behind and what a text that drew nothing keeps. The minimum lies above the
// maximum on both axes, so no point can be inside.
constexpr Box kEmptyBox{999, 999, 0, 0};

// Gives each test a white screen and a parent at the origin, so that the coordinates handed to set
// are screen coordinates unless a test moves the parent.
class TextWidget : public ToolkitTest {
protected:
    static constexpr int kW = 80, kH = 70;

    void SetUp() override {
        ToolkitTest::SetUp();
        // Text does not clear its cells when it paints, so the white ground must come from here.
        // Tests that paint several texts in a loop fill the screen again before each one.
        screen_.fill(kWhite);
        dad_.BV_StartX = 0;
        dad_.BV_StartY = 0;
    }

    // A text bound to the parent's origin, as a container's add does.
    Text placed() {
        Text t;
        // The pointers lead to the fixture's dad_, not into the text itself, so they stay valid
        // when the text is returned by value and for as long as the test runs.
        t.BV_StartXDad = &dad_.BV_StartX;
        t.BV_StartYDad = &dad_.BV_StartY;
        return t;
    }
    // Sets and paints a text; the returned text holds the state after painting.
    Text drawn(const std::string& s, int x, int y, int size, const std::string& form = "", int curs = 0) {
        Text t = placed();
        t.set(s, x, y, size, form);
        // The three -1 ask for no background colour. The cursor byte matters only to tests that
        // look at the reported x or at TX_CursPos afterwards.
        t.paint(curs, -1, -1, -1);
        return t;
    }
    Canvas blank() const { return Canvas(kW, kH, '.'); }

    ScopedScreen screen_{kW, kH};
    BasicView dad_;
};

// ---------------------------------------------------------------- upright text

TEST_F(TextWidget, SingleLetterAtSizeOneOnEveryDepth) {
    for (int bpp : {1, 2, 3, 4}) {
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        // This smaller screen takes the place of the fixture's for one pass; the text is drawn
        // into it and compared against it.
        ScopedScreen s(40, 40, bpp);
        s.fill(kWhite);
        const Text t = drawn("A", 10, 20, 1);

        Canvas want(40, 40, '.');
        EXPECT_EQ(want.glyph(10, 20, sy::bA, 1), 4);
        EXPECT_TRUE(want.matches(s, kInk));
        EXPECT_TRUE(hasBox(t, {10, 20, 13, 26}));
        EXPECT_EQ(t.BV_rect.x, 10);
        EXPECT_EQ(t.BV_rect.y, 20);
        // The rectangle holds the differences of the box's sides, not counts of cells: 13 - 10 = 3
        // for 4 columns, and below 26 - 20 = 6 for 7 rows.
        EXPECT_EQ(t.BV_rect.w, 3);
        EXPECT_EQ(t.BV_rect.h, 6);
        // The pen is left where a next glyph would start: 10 + 4 columns + 1 blank = 15.
        EXPECT_EQ(t.TX_posx, 15);
        EXPECT_EQ(t.TX_posy, 20);
        EXPECT_EQ(t.TX_SB, 4);
        EXPECT_EQ(t.TX_SH, 7);
    }
}

TEST_F(TextWidget, GlyphsStandSideBySideWithOneBlankColumn) {
    const int x0 = 6, y0 = 4;
    const Text t = drawn("0.5", x0, y0, 2);

    Canvas want = blank();
    // The widths are 4, 1 and 4, so the pen runs 6, 11, 13, 18.
    const int end = layOut(want, x0, y0, {&sy::z0, &sy::sP, &sy::z5}, 2);
    EXPECT_EQ(end, x0 + 12);  // '0' at x0..x0+3, '.' at x0+5, '5' at x0+7..x0+10
    EXPECT_TRUE(want.matches(screen_, kInk));
    EXPECT_TRUE(hasBox(t, {x0, y0, x0 + 10, y0 + 8}));
    EXPECT_EQ(t.TX_posx, end);
    // The width is that of the last glyph drawn, the '5'; the '.' before it is just 1 wide.
    EXPECT_EQ(t.TX_SB, 4);
    EXPECT_EQ(t.TX_SH, 9);
}

TEST_F(TextWidget, DrawsInItsDrawingColourCutToEightBitsAndNeverClearsItsCells) {
    // On a red ground any cell the text cleared to white or to its background colour would show up
    // as a mismatch.
    screen_.fill(kRed);
    Text t = placed();
    // Only the low eight bits of a colour part count: 511 & 255 is 255 and 256 & 255 is 0, which
    // together with the blue 255 makes magenta.
    t.BV_R3 = 511;  // 255
    t.BV_G3 = 256;  // 0
    t.BV_B3 = 255;
    t.set("AB", 3, 5, 1, "u");
    t.paint(0, 0, 0, 255);  // a background colour does not paint anything

    Canvas want(kW, kH, 'r');
    layOut(want, 3, 5, {&sy::bA, &sy::bB}, 1, 'm');
    // 'A' covers columns 3 to 6 and 'B' 8 to 11. The line runs through the blank column between
    // them, on row 5 + 6 = 11, in the same colour as the glyphs.
    want.hline(3, 11, 11, 'm');
    EXPECT_TRUE(want.matches(screen_, {{'r', kRed}, {'m', {255, 0, 255}}}));
}

TEST_F(TextWidget, StartIsTheParentOriginReadWhenSet) {
    dad_.BV_StartX = 5;
    dad_.BV_StartY = 7;
    Text t = placed();
    t.set("A", 10, 20, 1, "");
    // set adds the parent's origin to the given place: 5 + 10 = 15 and 7 + 20 = 27. The sum is
    // stored, so a container that moves must set its texts again to move them.
    EXPECT_EQ(t.BV_StartX, 15);
    EXPECT_EQ(t.BV_StartY, 27);
    dad_.BV_StartX = 30;  // moves after set do not move the text
    dad_.BV_StartY = 30;
    t.paint(0, -1, -1, -1);

    Canvas want = blank();
    want.glyph(15, 27, sy::bA, 1);
    EXPECT_TRUE(want.matches(screen_, kInk));
    EXPECT_TRUE(hasBox(t, {15, 27, 18, 33}));
}

TEST_F(TextWidget, RepeatedPaintsDrawTheSameAndKeepTheBox) {
    Text t = placed();
    t.set("Tee 3.0", 2, 3, 2, "u");
    t.paint(0, -1, -1, -1);
    // Taken after the first paint, since set empties the box and paint fills it.
    const Box first{t.BV_minx, t.BV_miny, t.BV_maxx, t.BV_maxy};
    const int pen = t.TX_posx;
    // No set in between: the second paint must start again from the text's start and not from
    // where the first one left the pen.
    t.paint(0, -1, -1, -1);
    EXPECT_TRUE(hasBox(t, first));
    EXPECT_EQ(t.TX_posx, pen);

    Canvas want = blank();
    const int end = layOut(want, 2, 3, {&sy::bT, &sy::be, &sy::be, &sy::sB, &sy::z3, &sy::sP, &sy::z0}, 2);
    // Size 2 glyphs are 9 rows high, so the bottom row is 3 + 8 = 11.
    want.hline(2, end - 2, 11, '#');
    EXPECT_TRUE(want.matches(screen_, kInk));
    EXPECT_TRUE(hasBox(t, {2, 3, end - 2, 11}));
}

// ---------------------------------------------------------------- the cursor x

TEST_F(TextWidget, PaintReportsThePenBeforeTheChosenByteMinusOne) {
    // The result is the pen's x just before the unit that starts at byte curs, less one. It counts
    // bytes, not glyphs, so a two-byte unit moves curs by two.
    const struct {
        const char* text;
        int size;
        int x;
        int curs;
        int result;
    } cases[] = {
        {"0.5", 2, 6, 0, 5},     // x0 - 1
        {"0.5", 2, 6, 1, 10},    // x0 + 4: the pen stands at x0 + 5 before '.'
        {"0.5", 2, 6, 2, 12},    // before '5' at x0 + 7
        {"A\nB", 1, 10, 1, 14},  // before the line feed
        {"A\nB", 1, 10, 2, 9},   // the new line starts at the text's start
        {"A!B", 1, 10, 1, 14},   // the '!' takes no room
        {"A!B", 1, 10, 2, 14},
        {"\xC3\x84"
         "B",
         1, 10, 0, 9},
        {"\xC3\x84"
         "B",
         1, 10, 2, 14},
        {"~0A", 1, 10, 2, 15},  // the escape takes two bytes and draws a box of 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at byte " + std::to_string(c.curs));
        // A fresh text for each case, because a recorded cursor x outlives both set and paint and
        // could hide a case that records nothing.
        Text t = placed();
        t.set(c.text, c.x, 20, c.size, "");
        EXPECT_EQ(t.paint(c.curs, -1, -1, -1), c.result);
        EXPECT_EQ(t.TX_CursPos, static_cast<unsigned int>(c.curs));
    }
}

TEST_F(TextWidget, AByteThatStartsNoUnitKeepsTheEarlierCursorX) {
    Text t = placed();
    t.set(
        "\xC3\x84"
        "B",
        10, 20, 1, "");
    // The text has three bytes, so byte 3 is its end and no unit starts there; the new text has no
    // earlier x to fall back on.
    EXPECT_EQ(t.paint(3, -1, -1, -1), -1) << "nothing recorded yet";
    // The two-byte unit draws one glyph 4 wide, so the pen before 'B' is at 15 and the result is
    // 14. The calls below lean on this recorded value, so their order matters.
    EXPECT_EQ(t.paint(2, -1, -1, -1), 14);
    EXPECT_EQ(t.paint(1, -1, -1, -1), 14) << "second byte of a two-byte unit";
    EXPECT_EQ(t.paint(3, -1, -1, -1), 14) << "at the end of the text";
    EXPECT_EQ(t.paint(100, -1, -1, -1), 14) << "beyond the end";
    t.set("AB", 10, 20, 1, "");
    // "AB" has no byte 7, so the 14 recorded for the previous text comes back. A caller that wants
    // a fresh value must pass a byte at which a unit starts.
    EXPECT_EQ(t.paint(7, -1, -1, -1), 14) << "set keeps the recorded x";
}

// ---------------------------------------------------------------- underline

TEST_F(TextWidget, AFormContainingUUnderlinesTheBottomRowOfTheCells) {
    // The form is searched for a small 'u' anywhere in it; a capital 'U' does not count, and other
    // characters have no effect on the line.
    const struct {
        const char* form;
        bool underlined;
    } cases[] = {{"u", true}, {"abuc", true}, {"uu", true}, {"", false}, {"U", false}, {"x9", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("form '") + c.form + "'");
        screen_.fill(kWhite);
        const int x0 = 6, y0 = 4;
        drawn("0.5", x0, y0, 2, c.form);
        Canvas want = blank();
        layOut(want, x0, y0, {&sy::z0, &sy::sP, &sy::z5}, 2);
        // One line from the first to the last drawn column of the text, on the lowest of the 9
        // rows, so it also fills the gaps between glyphs.
        if (c.underlined) want.hline(x0, x0 + 10, y0 + 8, '#');
        EXPECT_TRUE(want.matches(screen_, kInk));
    }
}

TEST_F(TextWidget, NoUnderlineWhenTheTextDrewNothing) {
    // Empty, or made of units that draw nothing. The lone "~" belongs here because it is an
    // unfinished escape under the Kessolo rule; under the Plain rule it would draw the crossed
    // box.
    for (const char* s : {"", "!", "\xC3", "~", "?;"}) {
        SCOPED_TRACE(std::string("text '") + s + "'");
        screen_.fill(kWhite);
        const Text t = drawn(s, 10, 20, 1, "u");
        EXPECT_TRUE(blank().matches(screen_, kInk));
        EXPECT_TRUE(hasBox(t, kEmptyBox));
    }
}

TEST_F(TextWidget, UnderlinedLinesRunUnderTheWholeBox) {
    const Text t = drawn("AB\nA", 10, 20, 1, "u");
    Canvas want = blank();
    layOut(want, 10, 20, {&sy::bA, &sy::bB}, 1);
    layOut(want, 10, 27, {&sy::bA}, 1);
    // There is one line for the whole text, not one per text line: it lies under the last line but
    // is as wide as the widest, 10 to 18, although the 'A' above it ends at 13.
    want.hline(10, 18, 33, '#');
    EXPECT_TRUE(want.matches(screen_, kInk));
    EXPECT_TRUE(hasBox(t, {10, 20, 18, 33}));
}

// ---------------------------------------------------------------- line feeds

TEST_F(TextWidget, ALineFeedStartsTheNextLineOneFontHeightLower) {
    struct Placed {
        const GlyphTable* glyph;
        int x, y;
    };
    // The step is 7 rows at size 1 and 9 at size 2. Lines without glyphs move the pen but do not
    // widen the box: after a leading feed the box starts at 27, and a trailing feed leaves its
    // bottom at 26.
    const struct {
        const char* name;
        const char* text;
        int size;
        std::vector<Placed> glyphs;
        Box box;
    } cases[] = {
        {"one line feed", "A\nB", 1, {{&sy::bA, 10, 20}, {&sy::bB, 10, 27}}, {10, 20, 13, 33}},
        {"two line feeds", "A\n\nB", 1, {{&sy::bA, 10, 20}, {&sy::bB, 10, 34}}, {10, 20, 13, 40}},
        {"back to the start column",
         "AB\nA",
         1,
         {{&sy::bA, 10, 20}, {&sy::bB, 15, 20}, {&sy::bA, 10, 27}},
         {10, 20, 18, 33}},
        {"size 2", "A\nB", 2, {{&sy::bA, 10, 20}, {&sy::bB, 10, 29}}, {10, 20, 13, 37}},
        {"leading line feed, size 1", "\nA", 1, {{&sy::bA, 10, 27}}, {10, 27, 13, 33}},
        {"leading line feed, size 2", "\nA", 2, {{&sy::bA, 10, 29}}, {10, 29, 13, 37}},
        {"trailing line feed", "A\n", 1, {{&sy::bA, 10, 20}}, {10, 20, 13, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Text t = placed();
        // set leaves TX_SH at 0, yet a leading feed must step a full line on the very first paint,
        // before any glyph has given a height.
        t.set(c.text, 10, 20, c.size, "");
        Canvas want = blank();
        for (const Placed& p : c.glyphs) want.glyph(p.x, p.y, *p.glyph, c.size);
        // Painted twice without a new set: the second paint lands on the first.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE("paint " + std::to_string(pass + 1));
            // Clearing before each pass makes a second paint that lands elsewhere visible, instead
            // of leaving the first picture in place to match.
            screen_.fill(kWhite);
            t.paint(0, -1, -1, -1);
            EXPECT_TRUE(want.matches(screen_, kInk));
            EXPECT_TRUE(hasBox(t, c.box));
        }
    }
}

// ---------------------------------------------------------------- turned text

TEST_F(TextWidget, NinetyTurnsTheTextAQuarterCounterClockwise) {
    const Text t = drawn("AB", 10, 50, 1, "90", 1);
    EXPECT_TRUE(t.TX_90);

    Canvas want = blank();
    // Two glyphs of width 4, each with one blank row, take the pen from row 50 to 45 and then to
    // 40.
    EXPECT_EQ(layOutTurned(want, 10, 50, {&sy::bA, &sy::bB}, 1), 40);
    // 'A': rows on columns 10..16, columns on rows 50..47; 'B' from row 45.
    EXPECT_TRUE(want.matches(screen_, kInk));
    // The 7 glyph rows give the width, columns 10 to 16. The last glyph starts at row 45 and is 4
    // wide, so it ends at row 42, the top of the box.
    EXPECT_TRUE(hasBox(t, {10, 42, 16, 50}));
    // In turned text TX_posx is the pen along the writing direction, so it holds a screen row, and
    // TX_posy holds the column.
    EXPECT_EQ(t.TX_posx, 40);
    EXPECT_EQ(t.TX_posy, 10);
}

TEST_F(TextWidget, TurnedTextReportsTheRowOfThePen) {
    Text t = placed();
    t.set("AB", 10, 50, 1, "90");
    // The same rule as for upright text, applied to the row: 50 - 1 = 49 before 'A', and 45 - 1 =
    // 44 before 'B'.
    EXPECT_EQ(t.paint(0, -1, -1, -1), 49);
    EXPECT_EQ(t.paint(1, -1, -1, -1), 44);
}

TEST_F(TextWidget, TurnedUnderlineRunsAlongTheFootColumn) {
    const Text t = drawn("AB", 10, 50, 1, "u90");
    Canvas want = blank();
    layOutTurned(want, 10, 50, {&sy::bA, &sy::bB}, 1);
    // The foot of a turned glyph is its rightmost column, 10 + 6 = 16, so the underline becomes a
    // vertical line there over the full height of the box.
    want.vline(16, 42, 50, '#');
    EXPECT_TRUE(want.matches(screen_, kInk));
    EXPECT_TRUE(hasBox(t, {10, 42, 16, 50}));
}

TEST_F(TextWidget, TurnedLineFeedReturnsToTheStartRowOneLineToTheRight) {
    const Text t = drawn("A\nB", 10, 50, 1, "90");
    Canvas want = blank();
    layOutTurned(want, 10, 50, {&sy::bA}, 1);
    // A line of size 1 is 7 high, which turned means 7 columns to the right: 10 + 7 = 17. The row
    // goes back to 50.
    layOutTurned(want, 17, 50, {&sy::bB}, 1);
    EXPECT_TRUE(want.matches(screen_, kInk));
    EXPECT_TRUE(hasBox(t, {10, 47, 23, 50}));
}

TEST_F(TextWidget, TurnedThenSetUprightIsDrawnUprightAndUnderlined) {
    Text t = placed();
    t.set("AB", 10, 50, 1, "90");
    t.paint(0, -1, -1, -1);
    ASSERT_TRUE(t.TX_90);

    screen_.fill(kWhite);
    t.set("AB", 10, 20, 1, "u");
    // TX_90 is worked out from the form by paint. Between set and paint it still describes the
    // text painted before, so it must not be read as the orientation of the new one.
    EXPECT_TRUE(t.TX_90) << "set alone does not change the orientation";
    t.paint(0, -1, -1, -1);
    EXPECT_FALSE(t.TX_90);

    Canvas want = blank();
    layOut(want, 10, 20, {&sy::bA, &sy::bB}, 1);
    // The underline must follow the new orientation too: a row at 20 + 6 = 26, not a column left
    // over from the turned text.
    want.hline(10, 18, 26, '#');
    EXPECT_TRUE(want.matches(screen_, kInk));
    EXPECT_TRUE(hasBox(t, {10, 20, 18, 26}));
}

// ---------------------------------------------------------------- bytes outside the font

TEST_F(TextWidget, BytesOutsideTheRepertoireLeaveNoGap) {
    Canvas want = blank();
    const int end = layOut(want, 10, 20, {&sy::bA, &sy::bB}, 1);
    // "AB" is the plain case the others must equal. The literals with \x80 and \xFF are split
    // before the 'B' because a hex escape takes in every hex digit after it, and 'B' is one.
    for (const char* s : {"AB", "A!B", "A?B", "A\tB", "A\rB", "A;B", "A\"B", "A'B",
                          "A\x80"
                          "B",
                          "A\xFF"
                          "B",
                          "!A(B)", "A%&*+=B"}) {
        SCOPED_TRACE(s);
        screen_.fill(kWhite);
        const Text t = drawn(s, 10, 20, 1);
        EXPECT_TRUE(want.matches(screen_, kInk));
        // Unknown bytes at the front, as in "!A(B)", must not shift the left edge from 10, nor may
        // those at the end move the pen.
        EXPECT_TRUE(hasBox(t, {10, 20, end - 2, 26}));
        EXPECT_EQ(t.TX_posx, end);
    }
}

TEST_F(TextWidget, AnUnfinishedUnitAtTheEndDrawsNothing) {
    Canvas want = blank();
    want.glyph(10, 20, sy::bA, 1);
    // In the last text the lead byte takes the 'A' after it as its second byte; that pair names no
    // glyph, so both bytes vanish and the second 'A' is not drawn.
    for (const char* s : {"A\xC3", "A~",
                          "A\xC3"
                          "A"}) {
        SCOPED_TRACE(s);
        screen_.fill(kWhite);
        const Text t = drawn(s, 10, 20, 1);
        EXPECT_TRUE(want.matches(screen_, kInk));
        EXPECT_TRUE(hasBox(t, {10, 20, 13, 26}));
        EXPECT_EQ(t.TX_posx, 15);
    }
}

TEST_F(TextWidget, GlyphSizesOtherThanOneAndTwoDrawNothing) {
    // There are glyph records for sizes 1 and 2. With any other size the lookup finds nothing, so
    // no glyph moves the pen, the line feed leaves x at the start, and the underline has no box to
    // run under.
    for (int size : {0, 3, -1}) {
        SCOPED_TRACE("size " + std::to_string(size));
        screen_.fill(kWhite);
        const Text t = drawn("AB\nC", 10, 20, size, "u");
        EXPECT_TRUE(blank().matches(screen_, kInk));
        EXPECT_TRUE(hasBox(t, kEmptyBox));
        EXPECT_EQ(t.TX_posx, 10);
        EXPECT_EQ(t.TX_SB, 0);
        EXPECT_EQ(t.TX_SH, 0);
    }
}

// ---------------------------------------------------------------- the two '~' rules

TEST_F(TextWidget, BothRevisionsDrawTheCrossedKnobMarkerTheSame) {
    Canvas want = blank();
    // Expected from one canvas for both revisions: the marker differs in its bytes, "~0" against
    // "~", but selects the same glyph, and the space follows in both.
    const int end = layOut(want, 2, 2, {&sy::sKaKr, &sy::sB, &sy::z0, &sy::sP, &sy::z5}, 1);
    const struct {
        Revision revision;
        const char* marker;
    } cases[] = {{Revision::Kessolo, "~0 "}, {Revision::Plain, "~ "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        setRevision(c.revision);
        screen_.fill(kWhite);
        // The Plain revision prints a trace line at each paint; capturing it keeps it out of the
        // test's output. The captured text is dropped, as tracing has a test of its own.
        testing::internal::CaptureStdout();
        const Text t = drawn(std::string(c.marker) + "0.5", 2, 2, 1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(want.matches(screen_, kInk));
        EXPECT_TRUE(hasBox(t, {2, 2, end - 2, 8}));
    }
}

TEST_F(TextWidget, TheTildeIsAnEscapeOnlyInTheKessoloRevision) {
    // Under Kessolo '~' and the byte after it form one unit, even when the pair means nothing:
    // "~2A" loses its '2', and "~~0" loses both tildes and draws '0'. Under Plain each '~' is a
    // crossed box and the next byte is read by itself.
    const struct {
        Revision revision;
        const char* text;
        std::vector<const GlyphTable*> glyphs;
    } cases[] = {
        {Revision::Kessolo, "~0A", {&sy::sKaKr, &sy::bA}},
        {Revision::Kessolo, "~1A", {&sy::sKa, &sy::bA}},
        {Revision::Kessolo, "~2A", {&sy::bA}},
        {Revision::Kessolo, "~~0", {&sy::z0}},
        {Revision::Plain, "~0A", {&sy::sKaKr, &sy::z0, &sy::bA}},
        {Revision::Plain, "~1A", {&sy::sKaKr, &sy::z1, &sy::bA}},
        {Revision::Plain, "~2A", {&sy::sKaKr, &sy::z2, &sy::bA}},
        {Revision::Plain, "A~", {&sy::bA, &sy::sKaKr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.revision == Revision::Kessolo ? "kessolo " : "plain ") + c.text);
        setRevision(c.revision);
        screen_.fill(kWhite);
        testing::internal::CaptureStdout();
        drawn(c.text, 2, 2, 1);
        testing::internal::GetCapturedStdout();
        Canvas want = blank();
        layOut(want, 2, 2, c.glyphs, 1);
        EXPECT_TRUE(want.matches(screen_, kInk));
    }
}

// ---------------------------------------------------------------- paint arguments and switching off

TEST_F(TextWidget, OnlyTheRedArgumentDecidesWhetherTheBackgroundIsSet) {
    // A negative red sets all three parts to 255, whatever green and blue say: (-1, 5, 6) becomes
    // white. With red at 0 or more the three are taken as they are, so (0, -1, -1) keeps its -1
    // values.
    const struct {
        int r, g, b;
        int rhg, ghg, bhg;
    } cases[] = {
        {0, -1, -1, 0, -1, -1},
        {-1, 5, 6, 255, 255, 255},
        {10, 20, 30, 10, 20, 30},
        {-5, 0, 0, 255, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        Text t = placed();
        t.set("A", 10, 20, 1, "");
        t.paint(1, c.r, c.g, c.b);
        EXPECT_EQ(t.BV_Rhg, c.rhg);
        EXPECT_EQ(t.BV_Ghg, c.ghg);
        EXPECT_EQ(t.BV_Bhg, c.bhg);
        // A new text draws in black, and this checks that the background passed to paint does not
        // leak into the drawing colour.
        EXPECT_EQ(t.BV_R3, 0) << "the drawing colour is never changed";
    }
}

TEST_F(TextWidget, SwitchedOffTextAnswersZeroAndChangesNothing) {
    for (Revision rev : {Revision::Kessolo, Revision::Plain}) {
        SCOPED_TRACE(rev == Revision::Kessolo ? "kessolo" : "plain");
        setRevision(rev);
        testing::internal::CaptureStdout();
        Text t = placed();
        t.set("AB", 10, 20, 1, "u");
        // Leaves TX_CursPos at 1 and the background at 255, so that the values checked later
        // differ from the 0 and (10, 20, 30) of the switched-off paint.
        t.paint(1, -1, -1, -1);
        // The paint before filled the box; a new set empties it, so any box found at the end could
        // come only from the switched-off paint.
        t.set("AB", 10, 20, 1, "u");
        testing::internal::GetCapturedStdout();
        screen_.fill(kWhite);

        t.BV_paintIt = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(t.paint(0, 10, 20, 30), 0);
        // Under the Plain revision this also shows that the switch is tested before the trace line
        // is written.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(blank().matches(screen_, kInk));
        EXPECT_EQ(t.TX_CursPos, 1u);
        EXPECT_EQ(t.BV_Rhg, 255);
        EXPECT_EQ(t.BV_Ghg, 255);
        EXPECT_EQ(t.BV_Bhg, 255);
        EXPECT_TRUE(hasBox(t, kEmptyBox));
    }
}

// ---------------------------------------------------------------- set

TEST_F(TextWidget, SetEmptiesTheBoxAndKeepsPenAndCursor) {
    Text t = placed();
    // Three different values, so that a mix-up of the colour parts copied by set would show in
    // TX_Rmerk, TX_Gmerk and TX_Bmerk below.
    t.BV_R3 = 1;
    t.BV_G3 = 2;
    t.BV_B3 = 3;
    t.set("AB", 10, 50, 1, "90");
    t.paint(1, -1, -1, -1);
    // Makes sure the point lies in the painted box, columns 10 to 16 and rows 42 to 50; without
    // that, the check after set would prove nothing.
    ASSERT_TRUE(t.isIn(12, 48));

    t.set("Tee", 4, 5, 2, "u");
    EXPECT_TRUE(hasBox(t, kEmptyBox));
    EXPECT_FALSE(t.isIn(12, 48));
    // Even the new start is outside: a text that has been set but not yet painted cannot be hit by
    // isIn.
    EXPECT_FALSE(t.isIn(4, 5));
    EXPECT_EQ(t.BV_Text, "Tee");
    EXPECT_EQ(t.TX_Form, "u");
    EXPECT_EQ(t.TX_fak, 2);
    EXPECT_EQ(t.BV_StartX, 4);
    EXPECT_EQ(t.BV_StartY, 5);
    EXPECT_EQ(t.TX_SB, 0);
    EXPECT_EQ(t.TX_SH, 0);
    EXPECT_EQ(t.TX_abst, 1);
    EXPECT_EQ(t.TX_Rmerk, 1);
    EXPECT_EQ(t.TX_Gmerk, 2);
    EXPECT_EQ(t.TX_Bmerk, 3);
    // Pen, cursor and orientation keep what the last paint left.
    EXPECT_EQ(t.TX_posx, 40);
    EXPECT_EQ(t.TX_posy, 10);
    EXPECT_EQ(t.TX_CursPos, 1u);
    // This is the pen itself, row 45 before the 'B'; paint returned one less, 44.
    EXPECT_EQ(t.TX_CursPosX, 45u);
    EXPECT_TRUE(t.TX_90);
}

// ---------------------------------------------------------------- revisions: language lookup, trace

TEST_F(TextWidget, KessoloRevisionShowsTheTranslation) {
    // Translation needs both: the language switched away from German and an entry for the text.
    // The translation replaces the text in BV_Text, so every later paint draws it.
    BasicView::BV_LangIsGerman = false;
    BasicView::BV_mapLanFile["Hallo"] = "AB";
    Text t = placed();
    t.set("Hallo", 10, 20, 1, "");
    EXPECT_EQ(t.BV_Text, "AB");
    t.paint(0, -1, -1, -1);
    Canvas want = blank();
    layOut(want, 10, 20, {&sy::bA, &sy::bB}, 1);
    EXPECT_TRUE(want.matches(screen_, kInk));

    t.set("Neu", 10, 20, 1, "");
    // A text without a translation is shown as it is, although the lookup adds an empty entry for
    // it to the map.
    EXPECT_EQ(t.BV_Text, "Neu");
    // count has to come before the [] below, which would itself insert a missing key and hide that
    // set had made no lookup.
    ASSERT_EQ(BasicView::BV_mapLanFile.count("Neu"), 1u) << "set looks the text up";
    EXPECT_EQ(BasicView::BV_mapLanFile["Neu"], "");
}

TEST_F(TextWidget, KessoloRevisionWithoutLanguageFileLooksNothingUp) {
    Text t = placed();
    t.set("Hallo", 10, 20, 1, "");
    EXPECT_EQ(t.BV_Text, "Hallo");
    // Since a lookup leaves an entry even for an unknown text, an empty map shows that set made
    // none.
    EXPECT_TRUE(BasicView::BV_mapLanFile.empty());
}

TEST_F(TextWidget, PlainRevisionDoesNotTranslate) {
    setRevision(Revision::Plain);
    BasicView::BV_LangIsGerman = false;
    // A translation is present and the language is not German, so the revision alone keeps "Hallo"
    // from being replaced.
    BasicView::BV_mapLanFile["Hallo"] = "AB";
    Text t = placed();
    t.set("Hallo", 10, 20, 1, "");
    EXPECT_EQ(t.BV_Text, "Hallo");
    t.set("Neu", 10, 20, 1, "");
    EXPECT_EQ(t.BV_Text, "Neu");
    // Still just the "Hallo" entry made above: "Neu" was not looked up, or it would have left an
    // empty one.
    EXPECT_EQ(BasicView::BV_mapLanFile.size(), 1u);
}

TEST_F(TextWidget, OnlyThePlainRevisionTracesEveryPaint) {
    const struct {
        Revision revision;
        const char* out;
    } cases[] = {{Revision::Plain, "Text::paint()\nText::paint()\n"}, {Revision::Kessolo, ""}};
    for (const auto& c : cases) {
        setRevision(c.revision);
        Text t = placed();
        t.set("A", 10, 20, 1, "");
        // The capture starts after set, so just the output of the two paints is compared: one line
        // per paint under Plain, nothing under Kessolo.
        testing::internal::CaptureStdout();
        t.paint(0, -1, -1, -1);
        t.paint(0, -1, -1, -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
// RadBottGrup and RadBottKnopf: the column layout and markers as pixels,
// selection by click, the first-button rule and hidden groups.
#include "radbott.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"
#include "pictures.h"
#include "screen.h"
#include "view.h"

namespace {

int glyphRows(int size) { return size == 1 ? 7 : 9; }

// The tea timer's labels: "0.5", "1.0", ... "9.5".
std::string teaLabel(int k) { return std::to_string((k + 1) / 2) + (k % 2 == 0 ? ".5" : ".0"); }

struct GroupLayout {
    int gx, gy;  // the group's start
    std::string title;
    int count;
    int selected;  // from 1; 0 none
    int size;
    int rowStep;
    int perColumn = 5;
    int columnStep = 55;
};

// Top-left corner of knob k (from 0).
SDL_Rect knobAt(const GroupLayout& l, int k) {
    SDL_Rect r{};
    const int column = l.perColumn > 0 ? k / l.perColumn : k + 1;
    const int row = l.perColumn > 0 ? k % l.perColumn : 0;
    r.x = static_cast<Sint16>(l.gx + column * l.columnStep);
    r.y = static_cast<Sint16>(l.gy + l.rowStep * (row + 1));
    return r;
}

// The group as the layout rules draw it: the title underlined along the
// bottom row of its cells at the start, then the knobs in columns, each a
// box (crossed when selected), a space cell and the label.
Canvas groupPicture(int w, int h, const GroupLayout& l) {
    Canvas c(w, h, '.');
    if (!l.title.empty()) {
        const int pen = drawText(c, l.gx, l.gy, l.title, l.size);
        c.hline(l.gx, pen - 2, l.gy + glyphRows(l.size) - 1, '#');
    }
    for (int k = 0; k < l.count; ++k) {
        const SDL_Rect at = knobAt(l, k);
        int x = at.x;
        x += c.glyph(x, at.y, k + 1 == l.selected ? symbole::sKaKr : symbole::sKa, l.size) + 1;
        x += c.glyph(x, at.y, symbole::sB, l.size) + 1;
        drawText(c, x, at.y, teaLabel(k), l.size);
    }
    return c;
}

std::string titleFor(Revision r) {
    return r == Revision::Kessolo ? "Ziehen in Minuten:" : "Ziehen in Minuten";
}

// A window with a box at (3, 2) that holds the group, on a white surface.
class RadBottTest : public WidgetTest {
protected:
    static constexpr int kW = 220, kH = 100;
    static constexpr int kCode = 7;

    ScopedScreen screen{kW, kH};
    Box window;
    Box box;
    RadBottGrup group{kCode};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WidgetTest::SetUp());
        screen.fill(kWhite);
        window.set(0, 0, kW, kH, 0);
        window.add(&box);
        box.set(3, 2, 210, 95, 0);
        box.add(&group);
    }

    // set() as both programs do, with the given choice, size and labels.
    GroupLayout setUp(const std::string& title, int count, int welcher, int size, short perColumn = 5) {
        group.set(title, 5, 5, welcher, size, perColumn, 55);
        for (int k = 0; k < count; ++k) group.add(teaLabel(k));
        return GroupLayout{8, 7, title, count, welcher, size, size == 2 ? 14 : 11, perColumn, 55};
    }

    std::string paint() {
        testing::internal::CaptureStdout();
        group.paint();
        return testing::internal::GetCapturedStdout();
    }

    ::testing::AssertionResult shows(const GroupLayout& l) {
        return groupPicture(kW, kH, l).matches(screen, {{'.', kWhite}, {'#', kBlack}});
    }
};

struct LayoutCase {
    const char* name;
    Revision revision;
    int size;
};
// Test names and messages show the case by its name.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RadBottLayout : public RadBottTest, public ::testing::WithParamInterface<LayoutCase> {};

// Nineteen labels, five per column: columns of 5, 5, 5 and 4, the sixth
// crossed; the markers of the two revisions give the same picture.
TEST_P(RadBottLayout, NineteenLabelsInColumns) {
    const LayoutCase& c = GetParam();
    setRevision(c.revision);
    const GroupLayout l = setUp(titleFor(c.revision), 19, 6, c.size);
    // The plain revision's text widget writes a line for the title and each knob.
    std::string trace;
    if (c.revision == Revision::Plain)
        for (int i = 0; i < 20; ++i) trace += "Text::paint()\n";
    EXPECT_EQ(paint(), trace + "RadBottGrup::paint()\n");
    EXPECT_TRUE(shows(l));
    EXPECT_EQ(group.RB_H, glyphRows(c.size));
    EXPECT_EQ(group.GetChoice(), 6);
    EXPECT_EQ(group.GetChoicedText(), "3.0");
    // The nineteenth knob stands in the fourth column, fourth row.
    const RadBottKnopf& last = group.RB_array.back();
    EXPECT_EQ(last.BV_minx, 8 + 3 * 55);
    EXPECT_EQ(last.BV_miny, 7 + 4 * l.rowStep);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadBottLayout,
                         ::testing::Values(LayoutCase{"KessoloSize2", Revision::Kessolo, 2},
                                           LayoutCase{"KessoloSize1", Revision::Kessolo, 1},
                                           LayoutCase{"PlainSize2", Revision::Plain, 2},
                                           LayoutCase{"PlainSize1", Revision::Plain, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadBottTest, LabelsAddedAfterAPaintContinueTheColumns) {
    GroupLayout l = setUp("Zeit", 3, 2, 2);
    paint();
    for (int k = 3; k < 19; ++k) group.add(teaLabel(k));  // the knobs move in memory
    screen.fill(kWhite);
    paint();
    l.count = 19;
    EXPECT_TRUE(shows(l));
}

TEST_F(RadBottTest, NoChoiceDrawsEveryKnobEmpty) {
    for (int welcher : {0, 20}) {
        SCOPED_TRACE(welcher);
        RadBottGrup g(kCode);
        box.add(&g);
        g.set("Zeit", 5, 5, welcher, 2, 5, 55);
        for (int k = 0; k < 7; ++k) g.add(teaLabel(k));
        screen.fill(kWhite);
        testing::internal::CaptureStdout();
        g.paint();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(groupPicture(kW, kH, GroupLayout{8, 7, "Zeit", 7, 0, 2, 14})
                        .matches(screen, {{'.', kWhite}, {'#', kBlack}}));
    }
}

TEST_F(RadBottTest, ZeroPerColumnGivesEveryKnobItsOwnColumn) {
    const GroupLayout l = setUp("Zeit", 3, 1, 2, 0);
    paint();
    EXPECT_TRUE(shows(l));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(group.RB_array[k].BV_minx, 8 + (k + 1) * 55) << k;
        EXPECT_EQ(group.RB_array[k].BV_miny, 7 + 14) << k;
    }
}

TEST_F(RadBottTest, EmptyTitleStacksAColumnOnOneRow) {
    setUp("", 7, 1, 2);
    EXPECT_EQ(paint(), "RadBottGrup::paint()\n");
    EXPECT_EQ(group.RB_H, 0);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(group.RB_array[k].BV_miny, 7) << k;
        EXPECT_EQ(group.RB_array[k].BV_minx, 8 + k / 5 * 55) << k;
    }
}

TEST_F(RadBottTest, EmptyGroupStillTraces) {
    group.set("", 5, 5, 0, 2, 5, 55);
    EXPECT_EQ(paint(), "RadBottGrup::paint()\n");
    EXPECT_TRUE(Canvas(kW, kH, '.').matches(screen, {{'.', kWhite}}));
}

// Where a click lands and what follows.
struct ClickCase {
    const char* name;
    int welcher;  // choice before the click
    int dx, dy;   // the click, relative to the group's start (8, 7)
    bool taken;
    int choiceAfter;
};
// Test names and messages show the case by its name.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class RadBottClick : public RadBottTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RadBottClick, SelectsAndPostsTheGroupCode) {
    const ClickCase& c = GetParam();
    setUp("Zeit", 19, c.welcher, 2);
    paint();
    takeUserCodes();
    EXPECT_EQ(group.IfItemKlick(8 + c.dx, 7 + c.dy), c.taken);
    EXPECT_EQ(takeUserCodes(), c.taken ? std::vector<int>{kCode} : std::vector<int>{});
    EXPECT_EQ(group.GetChoice(), c.choiceAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadBottClick,
                         ::testing::Values(ClickCase{"FirstKnob", 6, 1, 15, true, 1},
                                           ClickCase{"NinthKnobLabel", 6, 55 + 14, 14 * 4 + 4, true, 9},
                                           ClickCase{"LastKnobLastCell", 6, 165 + 22, 14 * 4 + 8, true, 19},
                                           ClickCase{"SelectedKnobAgain", 6, 55 + 2, 14 + 2, true, 6},
                                           ClickCase{"OnTheTitle", 6, 2, 2, false, 6},
                                           ClickCase{"BetweenRows", 6, 2, 14 + 10, false, 6},
                                           ClickCase{"TitleWithoutChoice", 0, 2, 2, false, 1},
                                           ClickCase{"KnobWithoutChoice", 0, 57, 16, true, 6},
                                           ClickCase{"KnobBeyondTheLast", 25, 1, 15, true, 1},
                                           ClickCase{"OutsideTheGroup", 0, 300, 2, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadBottTest, NoClickHitsBeforeTheFirstPaint) {
    setUp("Zeit", 5, 0, 2);
    EXPECT_FALSE(group.IfItemKlick(9, 22));
    EXPECT_FALSE(group.IfItemKlick(999, 999));
    EXPECT_EQ(group.GetChoice(), 0);
    EXPECT_TRUE(takeUserCodes().empty());
}

TEST_F(RadBottTest, ANewChoiceIsDrawnAtTheNextPaint) {
    GroupLayout l = setUp("Zeit", 19, 6, 2);
    paint();
    ASSERT_TRUE(group.IfItemKlick(8 + 110 + 2, 7 + 14 * 4 + 2));  // knob 14
    screen.fill(kWhite);
    paint();
    l.selected = 14;
    EXPECT_TRUE(shows(l));
    EXPECT_EQ(group.GetChoicedText(), "7.0");
}

TEST_F(RadBottTest, KnobDrawsItsMarkerAndLabelAtItsOwnStart) {
    for (Revision rev : {Revision::Kessolo, Revision::Plain}) {
        SCOPED_TRACE(rev == Revision::Kessolo ? "kessolo" : "plain");
        setRevision(rev);
        screen.fill(kWhite);
        RadBottKnopf knob("4.5");
        knob.set(30, 40, 0, 0, 1);
        testing::internal::CaptureStdout();
        knob.mark();
        knob.set(100, 40, 0, 0, 2);
        knob.unmark();
        testing::internal::GetCapturedStdout();
        Canvas want(kW, kH, '.');
        int x = 30 + want.glyph(30, 40, symbole::sKaKr, 1) + 1 + 3 + 1;
        x = drawText(want, x, 40, "4.5", 1);
        EXPECT_EQ(knob.BV_minx, 30);
        x = 100 + want.glyph(100, 40, symbole::sKa, 2) + 1 + 3 + 1;
        x = drawText(want, x, 40, "4.5", 2);
        EXPECT_TRUE(want.matches(screen, {{'.', kWhite}, {'#', kBlack}}));
        // Its box grows over both drawings: 30..(last cell of the size-2 label).
        EXPECT_EQ(knob.BV_maxx, x - 2);
        EXPECT_EQ(knob.BV_maxy, 48);
    }
}

}  // namespace

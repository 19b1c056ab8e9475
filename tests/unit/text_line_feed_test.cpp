// SPDX-License-Identifier: MIT
// A line feed before the first glyph of a text: a text set once and painted
// many times (the info panel) starts one line lower on every paint; a text
// its widget sets anew before every paint (the radio group's title, as a
// language file may translate it with a leading '#') stays where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "pictures.h"
#include "radbott.h"
#include "text.h"

namespace {

const std::map<char, Rgb> kInk = {{'.', kWhite}, {'#', kBlack}};

// The empty box glyph ("~1" in kessolo) at size 1: 5 columns, 7 rows, the
// last two blank; drawn with its top-left cell at (2, 2) or, one line of
// size 1 lower, at (2, 9).
const std::vector<std::string> kBoxOnFirstLine = {
    "..........",  //
    "..........",  //
    "..#####...",  //
    "..#...#...",  //
    "..#...#...",  //
    "..#...#...",  //
    "..#####...",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
};
const std::vector<std::string> kBoxOnSecondLine = {
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..........",  //
    "..#####...",  //
    "..#...#...",  //
    "..#...#...",  //
    "..#...#...",  //
    "..#####...",  //
    "..........",  //
    "..........",  //
};

class LeadingLineFeed : public WidgetTest {
protected:
    static constexpr int kW = 10, kH = 16;
    ScopedScreen screen_{kW, kH};
};

TEST_F(LeadingLineFeed, StepsOnEveryPaintOfATextSetOnceAndOnNoPaintOfATextSetEachTime) {
    const struct {
        const char* name;
        bool setEveryPaint;
        const std::vector<std::string>& picture;
    } cases[] = {
        {"set once, painted many times", false, kBoxOnSecondLine},
        {"set anew before every paint", true, kBoxOnFirstLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Text t;
        t.TX_SetEveryPaint = c.setEveryPaint;
        t.set("\n~1", 2, 2, 1, "");
        // Three paints; only the text set anew before each gets a new set.
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE("paint " + std::to_string(pass + 1));
            if (pass > 0 && c.setEveryPaint) t.set("\n~1", 2, 2, 1, "");
            screen_.fill(kWhite);
            t.paint(1, -1, -1, -1);
            EXPECT_TRUE(Canvas(c.picture).matches(screen_, kInk));
        }
    }
}

TEST_F(LeadingLineFeed, InTheGroupTitleOfALanguageFileLeavesTheTitleOnItsRow) {
    // "#" in a translation is a line feed; the title is drawn underlined
    // along the bottom row of its cells, whatever the translation.
    const std::vector<std::string> kTitle = {
        "..........",  //
        "..........",  //
        "..#####...",  //
        "..#...#...",  //
        "..#...#...",  //
        "..#...#...",  //
        "..#####...",  //
        "..........",  //
        "..#####...",  //
        "..........",  //
        "..........",  //
        "..........",  //
        "..........",  //
        "..........",  //
        "..........",  //
        "..........",  //
    };
    for (const char* translation : {"~1", "\n~1"}) {
        SCOPED_TRACE(translation);
        BasicView::BV_LangIsGerman = false;
        BasicView::BV_mapLanFile["Ziehen in Minuten:"] = translation;
        RadBottGrup group(0);
        group.set("Ziehen in Minuten:", 2, 2, 0, 1, 5, 55);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE("paint " + std::to_string(pass + 1));
            screen_.fill(kWhite);
            group.paint();
            EXPECT_TRUE(Canvas(kTitle).matches(screen_, kInk));
        }
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
// Button: text-only and framed pictures, the click rectangle (the info
// button of the kessolo window included) and hidden buttons.
#include "button.h"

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

constexpr Rgb kGrey{222, 222, 222};

// The kessolo window's size, a grey surface and a window box as root.
class ButtonTest : public WidgetTest {
protected:
    static constexpr int kW = 229, kH = 119;

    ScopedScreen screen{kW, kH};
    Box window;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WidgetTest::SetUp());
        screen.fill(kGrey);
        window.set(0, 0, kW, kH, 0);
    }

    ::testing::AssertionResult shows(const Canvas& want) {
        return want.matches(screen, {{'.', kGrey}, {'w', kWhite}, {'#', kBlack}});
    }
};

TEST_F(ButtonTest, TextOnlyButtonDrawsItsLabelOnly) {
    Button info(0);
    window.add(&info);
    info.set(" qz", kW - 13, kH - 9, 13, 10, "n");
    EXPECT_TRUE(info.BT_TextOnly);
    EXPECT_EQ(info.BV_Text, " qz");
    info.paint();
    Canvas want(kW, kH, '.');
    drawText(want, kW - 13, kH - 9 + 3, " qz", 1);
    EXPECT_TRUE(shows(want));
}

TEST_F(ButtonTest, FramedButtonHasWhiteFillBlackFrameAndLabel) {
    for (const char* form : {"", "x", "u"}) {
        SCOPED_TRACE(std::string("form \"") + form + "\"");
        screen.fill(kGrey);
        Box box;
        window.add(&box);
        box.set(20, 30, 100, 60, 0);
        Button b(4);
        box.add(&b);
        const std::string f = form;
        b.set("ok", 10, 5, 30, 12, f);
        EXPECT_FALSE(b.BT_TextOnly);
        b.paint();
        // Rectangle from (30, 35), 30 wide and 12 high: fill over 30..59 x
        // 35..46, frame on x = 30, x = 60, y = 35, y = 47; label at (30, 38).
        Canvas want(kW, kH, '.');
        want.fillRect(30, 35, 59, 46, 'w');
        const int pen = drawText(want, 30, 38, "ok", 1);
        if (f == "u") want.hline(30, pen - 2, 38 + 6, '#');
        want.hline(30, 60, 35, '#');
        want.hline(30, 60, 47, '#');
        want.vline(30, 35, 47, '#');
        want.vline(60, 35, 47, '#');
        EXPECT_TRUE(shows(want));
    }
}

TEST_F(ButtonTest, TextOnlyWithUnderline) {
    Button b(0);
    window.add(&b);
    b.set("zz", 50, 50, 5, 5, "un");
    EXPECT_TRUE(b.BT_TextOnly);
    b.paint();
    Canvas want(kW, kH, '.');
    const int pen = drawText(want, 50, 53, "zz", 1);
    want.hline(50, pen - 2, 53 + 6, '#');
    EXPECT_TRUE(shows(want));
}

TEST_F(ButtonTest, LabelIsTranslatedButBVTextKeepsTheOriginal) {
    BasicView::BV_mapLanFile[" qz"] = "ab";
    BasicView::BV_LangIsGerman = false;
    Button b(0);
    window.add(&b);
    b.set(" qz", 100, 50, 13, 10, "n");
    b.paint();
    EXPECT_EQ(b.BV_Text, " qz");
    Canvas want(kW, kH, '.');
    drawText(want, 100, 53, "ab", 1);
    EXPECT_TRUE(shows(want));
}

TEST_F(ButtonTest, EveryClickPostsTheCodeAgain) {
    Button b(-17);
    window.add(&b);
    b.set("ok", 10, 10, 30, 12, "");
    EXPECT_TRUE(b.IfItemKlick(10, 10));
    EXPECT_TRUE(b.IfItemKlick(40, 22));
    EXPECT_EQ(takeUserCodes(), (std::vector<int>{-17, -17}));
    EXPECT_TRUE(shows(Canvas(kW, kH, '.'))) << "a click draws nothing";
}

TEST_F(ButtonTest, UnsetButtonIsNeverHit) {
    Button b(0);
    window.add(&b);
    for (int y = 0; y <= kH; y += 7)
        for (int x = 0; x <= kW; x += 7) ASSERT_FALSE(b.IfItemKlick(x, y)) << x << "," << y;
    EXPECT_TRUE(takeUserCodes().empty());
}

// The info button: set(" qz", 229 - 13, 119 - 9, 13, 10, "n") reacts on
// exactly the 14 x 11 points from (216, 110) to (229, 120), also where its
// label has no pixels.
TEST_F(ButtonTest, InfoButtonReactsOnItsWholeRectangle) {
    Button info(0);
    window.add(&info);
    info.set(" qz", kW - 13, kH - 9, 13, 10, "n");
    info.paint();
    int hits = 0;
    for (int y = 95; y <= 130; ++y)
        for (int x = 195; x <= 240; ++x) {
            const bool inside = x >= 216 && x <= 229 && y >= 110 && y <= 120;
            const bool hit = info.IfItemKlick(x, y);
            EXPECT_EQ(hit, inside) << "(" << x << ", " << y << ")";
            // Each hit posts the code once (the queue is emptied per click).
            EXPECT_EQ(takeUserCodes(), hit ? std::vector<int>{0} : std::vector<int>{});
            hits += hit;
        }
    EXPECT_EQ(hits, 14 * 11);
}

// Routed through the window, the button takes the clicks of its rectangle
// that the window itself (0..229 x 0..119) contains.
TEST_F(ButtonTest, InfoButtonThroughTheWindow) {
    Button info(0);
    window.add(&info);
    info.set(" qz", kW - 13, kH - 9, 13, 10, "n");
    for (int y = 95; y <= 125; ++y)
        for (int x = 195; x <= 235; ++x) {
            const bool inside = x >= 216 && x <= 229 && y >= 110 && y <= 119;
            EXPECT_EQ(window.IfItemKlick(x, y), inside) << "(" << x << ", " << y << ")";
            EXPECT_EQ(takeUserCodes().size(), inside ? 1u : 0u);
        }
}

}  // namespace

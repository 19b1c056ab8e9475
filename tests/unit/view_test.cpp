// SPDX-License-Identifier: MIT
// BasicView: bounding box, hit test, frame, clearing, updating, copies.
#include "view.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "golden.h"
#include "line.h"
#include "pictures.h"
#include "text.h"

namespace {

// Corners in the order left, top, right, bottom, unlike SDL_Rect, whose last two values are sizes:
// the box {10, 30, 20, 40} belongs to the rectangle {10, 30, 10, 10}.
struct Box {
    int minx, miny, maxx, maxy;
};

void expectBox(const BasicView& v, Box b) {
    EXPECT_EQ(v.BV_minx, b.minx);
    EXPECT_EQ(v.BV_miny, b.miny);
    EXPECT_EQ(v.BV_maxx, b.maxx);
    EXPECT_EQ(v.BV_maxy, b.maxy);
}

// The expected values come as int and are compared with the 16-bit fields of the rectangle, so a
// caller whose value does not fit must cut it first: a width of 70000 has to be passed as 4464.
void expectRect(const SDL_Rect& r, int x, int y, int w, int h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

// Writes the four bounds directly and leaves BV_rect as it was, so a rectangle checked afterwards
// was computed by the call under test and not by setMinMax.
void setBox(BasicView& v, Box b) {
    v.BV_minx = b.minx;
    v.BV_miny = b.miny;
    v.BV_maxx = b.maxx;
    v.BV_maxy = b.maxy;
}

const std::map<char, Rgb> kInk = {{'.', kWhite}, {'#', kBlack}};

// ---------------------------------------------------------------- new element

TEST(BasicViewFresh, NoPointIsInside) {
    // The minimum of the empty box (999) lies above its maximum (0), so no coordinate can satisfy
    // both bounds. Even 999 and 0 themselves fail one of the two.
    BasicView v;
    for (auto [x, y] :
         std::vector<std::pair<long, long>>{{0, 0}, {500, 500}, {999, 0}, {0, 999}, {999, 999}, {-1, -1}})
        EXPECT_FALSE(v.isIn(x, y)) << x << ", " << y;
}

// ---------------------------------------------------------------- setMinMax

TEST(BasicViewSetMinMax, GrowsTheBoxAndTheRectangleFollows) {
    const struct {
        const char* name;
        std::vector<std::pair<long, long>> points;
        Box box;
        SDL_Rect rect;
    } cases[] = {
        {"one point", {{10, 20}}, {10, 20, 10, 20}, {10, 20, 0, 0}},
        // The empty box starts at 999 / 0, so a first point beyond 999 keeps
        // the minimum and a first point below 0 keeps the maximum.
        {"first x beyond 999", {{1200, 5}}, {999, 5, 1200, 5}, {999, 5, 201, 0}},
        {"first point negative", {{-5, -7}}, {-5, -7, 0, 0}, {-5, -7, 5, 7}},
        {"two corners", {{10, 30}, {20, 40}}, {10, 30, 20, 40}, {10, 30, 10, 10}},
        {"two corners reversed", {{20, 40}, {10, 30}}, {10, 30, 20, 40}, {10, 30, 10, 10}},
        {"inner point changes nothing", {{10, 30}, {20, 40}, {15, 35}}, {10, 30, 20, 40}, {10, 30, 10, 10}},
        {"other diagonal", {{20, 30}, {10, 40}}, {10, 30, 20, 40}, {10, 30, 10, 10}},
        // Rectangle values are cut to 16 bits.
        {"wider than 16 bits", {{0, 0}, {70000, 1}}, {0, 0, 70000, 1}, {0, 0, static_cast<Uint16>(70000), 1}},
        {"x below -32768", {{-40000, 0}}, {-40000, 0, 0, 0}, {static_cast<Sint16>(-40000), 0, 40000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BasicView v;
        // The points of a case go into the same view one after the other. The rectangle's size is
        // maximum less minimum, not a count of pixels: x from 10 to 20 gives width 10, and a
        // single point gives 0.
        for (auto [x, y] : c.points) v.setMinMax(x, y);
        expectBox(v, c.box);
        expectRect(v.BV_rect, c.rect.x, c.rect.y, c.rect.w, c.rect.h);
    }
}

// A single point leaves a rectangle of width and height 0, yet the point counts as inside, because
// isIn goes by the bounds and includes them.
TEST(BasicViewSetMinMax, ThePointSetIsInside) {
    BasicView v;
    v.setMinMax(10, 20);
    EXPECT_TRUE(v.isIn(10, 20));
    EXPECT_FALSE(v.isIn(11, 20));
    EXPECT_FALSE(v.isIn(10, 19));
}

// ---------------------------------------------------------------- isIn

TEST(BasicViewIsIn, AllFourEdgesBelongToTheBox) {
    BasicView v;
    v.setMinMax(10, 30);
    v.setMinMax(20, 40);
    const struct {
        long x, y;
        bool in;
    } cases[] = {
        {10, 30, true},  {20, 40, true},  {10, 40, true},   {20, 30, true},   {15, 35, true},
        {21, 40, false}, {20, 41, false}, {9, 35, false},   {15, 29, false},  {9, 29, false},
        {21, 41, false}, {15, 41, false}, {-15, 35, false}, {15, -35, false},
    };
    // The outside points miss by one pixel on one side or on two. The last two are an inside point
    // with one sign turned, so a test that ignored the sign would accept them.
    for (const auto& c : cases) EXPECT_EQ(v.isIn(c.x, c.y), c.in) << c.x << ", " << c.y;
}

// ---------------------------------------------------------------- Kasten

Canvas frame(int w, int h, int x0, int y0, int x1, int y1) {
    // Both ends of the sides are inclusive, so for a rectangle x1 is x + w and y1 is y + h: {5, 5,
    // 210, 100} is framed from (5, 5) to (215, 105), one column and one row more than its size.
    Canvas c(w, h, '.');
    c.hline(x0, x1, y0, '#');
    c.hline(x0, x1, y1, '#');
    c.vline(x0, y0, y1, '#');
    c.vline(x1, y0, y1, '#');
    return c;
}

TEST(BasicViewKasten, OffsetZeroFramesTheRectangleInBlack) {
    for (int bpp : {1, 4}) {
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        ScopedScreen s(230, 120, bpp);
        s.fill(kWhite);
        BasicView v;
        v.BV_R3 = 255;  // the frame is black whatever the drawing colour
        // Kasten starts from BV_rect, not from the box: the box of this view is still empty, and
        // the frame appears around the rectangle set here.
        v.BV_rect = {5, 5, 210, 100};
        v.Kasten(0);
        expectRect(v.BV_rect, 5, 5, 210, 100);
        EXPECT_TRUE(frame(230, 120, 5, 5, 215, 105).matches(s, kInk));
    }
}

TEST(BasicViewKasten, OffsetWidensTheRectangleForGood) {
    ScopedScreen s(230, 120);
    s.fill(kWhite);
    BasicView v;
    v.BV_rect = {5, 5, 210, 100};
    // The offset moves the corner out by 2 and adds it twice to the size: 5 - 2 = 3 and 210 + 4 =
    // 214, so the right side is drawn at 3 + 214 = 217.
    v.Kasten(2);
    expectRect(v.BV_rect, 3, 3, 214, 104);
    EXPECT_TRUE(frame(230, 120, 3, 3, 217, 107).matches(s, kInk));

    // The second call goes on from the rectangle the first one stored, so the same offset gives a
    // larger frame. The first frame is not erased, which is why the expected picture holds both.
    v.Kasten(2);
    expectRect(v.BV_rect, 1, 1, 218, 108);
    Canvas both = frame(230, 120, 1, 1, 219, 109);
    const Canvas first = frame(230, 120, 3, 3, 217, 107);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 230; ++x)
            if (first.at(x, y) == '#') both.put(x, y, '#');
    EXPECT_TRUE(both.matches(s, kInk));
}

TEST(BasicViewKasten, FrameReachingPastTheTopLeftIsDrawnWhereItLies) {
    // x and y are read as signed: the left and top sides fall off the surface.
    ScopedScreen s(20, 20);
    s.fill(kWhite);
    BasicView v;
    v.BV_rect = {0, 0, 10, 10};
    v.Kasten(2);
    expectRect(v.BV_rect, -2, -2, 14, 14);
    Canvas want(20, 20, '.');
    // The far corner is -2 + 14 = 12, so just the right and bottom sides remain visible, each from
    // 0 to 12.
    want.vline(12, 0, 12, '#');
    want.hline(0, 12, 12, '#');
    EXPECT_TRUE(want.matches(s, kInk));
}

TEST(BasicViewKasten, NegativeOffsetNarrowsTheRectangle) {
    ScopedScreen s(20, 20);
    s.fill(kWhite);
    BasicView v;
    v.BV_rect = {2, 3, 10, 12};
    // Here the corner moves in by 1 and the size shrinks by 2, which puts the far corner at (3 +
    // 8, 4 + 10) = (11, 14).
    v.Kasten(-1);
    expectRect(v.BV_rect, 3, 4, 8, 10);
    EXPECT_TRUE(frame(20, 20, 3, 4, 11, 14).matches(s, kInk));
}

// ---------------------------------------------------------------- clearView

TEST(BasicViewClearView, FillsTheWidenedBoxWithTheBackground) {
    for (int bpp : {1, 2, 3, 4}) {
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        ScopedScreen s(40, 50, bpp);
        s.fill(kWhite);
        BasicView v;
        setBox(v, {10, 30, 20, 40});
        v.BV_Rhg = 255;
        v.BV_Ghg = 0;
        v.BV_Bhg = 0;
        // The rectangle is derived from the box: 10 - 1 = 9 for x and 20 - 10 + 2 = 12 for the
        // width. The fill then covers columns 9 to 20.
        v.clearView(1);
        expectRect(v.BV_rect, 9, 29, 12, 12);
        Canvas want(40, 50, '.');
        want.fillRect(9, 29, 20, 40, 'r');
        EXPECT_TRUE(want.matches(s, {{'.', kWhite}, {'r', kRed}}));
    }
}

TEST(BasicViewClearView, OffsetZeroLeavesTheLastColumnAndRow) {
    ScopedScreen s(40, 50);
    s.fill(kWhite);
    BasicView v;
    setBox(v, {10, 30, 20, 40});
    v.BV_Rhg = v.BV_Ghg = v.BV_Bhg = 0;
    // Width 10 from column 10 ends at 19. Column 20 and row 40 stay white although isIn counts
    // them as part of the box; an offset of at least 1 is needed to clear them.
    v.clearView(0);
    expectRect(v.BV_rect, 10, 30, 10, 10);
    Canvas want(40, 50, '.');
    want.fillRect(10, 30, 19, 39, '#');
    EXPECT_TRUE(want.matches(s, kInk));
}

TEST(BasicViewClearView, ColourComponentsAreCutToEightBits) {
    ScopedScreen s(10, 10);
    s.fill(kWhite);
    BasicView v;
    setBox(v, {2, 2, 5, 5});
    v.BV_Rhg = 511;   // 255
    v.BV_Ghg = 256;   // 0
    v.BV_Bhg = -256;  // 0
    v.clearView(0);
    // The fill covers 2 to 4 in both directions, so this pixel lies in its middle.
    EXPECT_EQ(pixelAt(s, 3, 3), kRed);
}

TEST(BasicViewClearView, IsClippedToTheSurface) {
    ScopedScreen s(10, 10);
    s.fill(kWhite);
    BasicView v;
    setBox(v, {0, 0, 5, 5});
    v.BV_Rhg = v.BV_Ghg = v.BV_Bhg = 0;
    v.clearView(1);
    // SDL fills the part of (-1, -1, 7, 7) inside the surface; the view keeps
    // the rectangle as it computed it.
    expectRect(v.BV_rect, -1, -1, 7, 7);
    Canvas want(10, 10, '.');
    // The rectangle runs from -1 to 5, of which 0 to 5 lies on the surface.
    want.fillRect(0, 0, 5, 5, '#');
    EXPECT_TRUE(want.matches(s, kInk));
}

// ---------------------------------------------------------------- updateView, FlipScreen

// The display surface of SDL's dummy video driver, for the calls that SDL only
// accepts on the display.
class DisplaySurface : public WidgetTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends only that function. The macro makes this one
        // return as well, before a video mode is set.
        ASSERT_NO_FATAL_FAILURE(WidgetTest::SetUp());
        // SDL owns the surface returned here, so the tests must not free it.
        BasicView::BV_screen = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
        ASSERT_NE(BasicView::BV_screen, nullptr) << SDL_GetError();
    }
    SDL_Surface* screen() const { return BasicView::BV_screen; }
};

TEST_F(DisplaySurface, UpdateViewSetsTheWidenedRectangleAndDrawsNothing) {
    const struct {
        const char* name;
        Box box;
        int o;
        SDL_Rect rect;
    } cases[] = {
        {"inside", {10, 30, 20, 40}, 1, {9, 29, 12, 12}},
        {"at the top-left corner", {0, 0, 5, 5}, 1, {-1, -1, 7, 7}},
        {"beyond the bottom-right corner", {60, 40, 100, 90}, 2, {58, 38, 44, 54}},
        {"empty box", {999, 999, 0, 0}, 0, {999, 999, static_cast<Uint16>(-999), static_cast<Uint16>(-999)}},
    };
    // The sizes follow from the box as in clearView: 100 - 60 + 4 = 44 for the third case,
    // reaching past the 64 columns of the display. The empty box gives 0 - 999, which is stored as
    // 64537.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 255, 255, 255));
        // A single black pixel as a marker. It lies inside the rectangle of the first case, so a
        // fill there would wipe it out, and drawing elsewhere would show against the white.
        punkt(screen(), 0, 0, 0, 12, 33);
        BasicView v;
        setBox(v, c.box);
        v.updateView(c.o);
        expectRect(v.BV_rect, c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        Canvas want(64, 48, '.');
        want.put(12, 33, '#');
        EXPECT_TRUE(want.matches(screen(), kInk));
    }
}

TEST_F(DisplaySurface, FlipScreenShowsTheWholeSurfaceAsDrawn) {
    SDL_FillRect(screen(), nullptr, SDL_MapRGB(screen()->format, 255, 255, 255));
    line(screen(), 0, 0, 0, 3, 4, 40, 4);
    // Comes after the drawing, so that the count below holds only what FlipScreen itself presents.
    resetPresented();
    BasicView v;
    v.FlipScreen();
    EXPECT_EQ(presentCount(), 1) << "FlipScreen did not update the display";
    Canvas want(64, 48, '.');
    want.hline(3, 40, 4, '#');
    EXPECT_TRUE(want.matches(screen(), kInk)) << "the surface itself is kept";
    const Image shown = presentedPicture();
    // Each differing pixel is counted, but only the first is reported with its place and colours,
    // which keeps a wholly wrong picture from flooding the output.
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (shown.at(x, y) != (want.at(x, y) == '#' ? kBlack : kWhite) && wrong++ == 0)
                ADD_FAILURE() << "the display shows " << rgbText(shown.at(x, y)) << " at (" << x << ", " << y
                              << "), the surface " << rgbText(pixelAt(screen(), x, y));
    EXPECT_EQ(wrong, 0) << "pixels the display does not show as drawn";
}

// ---------------------------------------------------------------- keys

TEST(BasicViewIsItemAktiv, AnswersTheActiveFlagWhateverTheCharacter) {
    BasicView plain;
    Text text;
    // The cast gives both list elements the same type, without which the loop's list could not be
    // deduced. Text is thereby called through its base class.
    for (BasicView* v : {&plain, static_cast<BasicView*>(&text)}) {
        for (bool aktiv : {false, true}) {
            // Set once before the run of characters, so a character that changed the flag would
            // also spoil the answers for those after it.
            v->BV_IsAktiv = aktiv;
            for (char c : {'a', 'Z', '\0', '\n', '\b', static_cast<char>(0xFF)}) {
                EXPECT_EQ(v->IsItemAktiv(c), aktiv) << int(c);
                EXPECT_EQ(v->BV_IsAktiv, aktiv) << "the flag itself is left alone";
            }
        }
    }
}

}  // namespace

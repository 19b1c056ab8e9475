// SPDX-License-Identifier: MIT
// Box: placement, painting with and without frame, the paint walk, click
// routing through a tree of boxes and key routing to the active edit field.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "button.h"
#include "edit.h"
#include "fixture.h"
#include "pictures.h"
#include "radbott.h"
#include "screen.h"
#include "text.h"
#include "view.h"

namespace {

// Blue is painted on the surface before the widgets draw, so in the expected pictures it marks
// pixels that no widget has touched. White is the fill of a box without setColor.
constexpr Rgb kBlue{0, 0, 255};
// Green is the background given through setColor. It differs from the default white fill, so a
// picture shows whether a box used its own colour.
constexpr Rgb kGreen{0, 255, 0};

// ---------------------------------------------------------------- placement

TEST(BoxPlacement, SetPlacesRelativeToTheParentOrigin) {
    Box window;
    window.set(0, 0, 229, 119, 0);
    Box outer, inner;
    window.add(&outer);
    outer.add(&inner);
    // inner was bound to outer before outer had a position. This works because add stores the
    // address of the parent's origin, and inner.set, called after outer.set, reads the 5 through
    // it and gets 5 + 10 = 15.
    outer.set(5, 5, 210, 100, 1);
    inner.set(10, 10, 50, 20, 0);

    EXPECT_EQ(outer.BV_StartXDad, &window.BV_StartX);
    EXPECT_EQ(inner.BV_StartYDad, &outer.BV_StartY);
    EXPECT_EQ(outer.BV_StartX, 5);
    EXPECT_EQ(outer.BV_StartY, 5);
    // The max corner is start plus size, 5 + 210 = 215 and 5 + 100 = 105, while BV_rect keeps the
    // size itself. The rectangle's last column is therefore 214, one short of BV_maxx.
    EXPECT_EQ((std::vector<int>{outer.BV_minx, outer.BV_miny, outer.BV_maxx, outer.BV_maxy}),
              (std::vector<int>{5, 5, 215, 105}));
    EXPECT_EQ((std::vector<int>{outer.BV_rect.x, outer.BV_rect.y, outer.BV_rect.w, outer.BV_rect.h}),
              (std::vector<int>{5, 5, 210, 100}));
    EXPECT_EQ(outer.BX_BoxStile, 1);

    EXPECT_EQ(inner.BV_StartX, 15);
    EXPECT_EQ(inner.BV_StartY, 15);
    // The corners are in surface coordinates, not relative to the parent: 15 + 50 = 65 and 15 + 20
    // = 35.
    EXPECT_EQ((std::vector<int>{inner.BV_minx, inner.BV_miny, inner.BV_maxx, inner.BV_maxy}),
              (std::vector<int>{15, 15, 65, 35}));
    EXPECT_EQ(inner.BX_BoxStile, 0);
}

TEST(BoxPlacement, EveryAddBindsTheChildToThisBox) {
    Box box;
    box.set(7, 9, 50, 50, 0);
    Text t;
    Box b;
    RadBottGrup g(1);
    Edit e(0);
    Button bt(0);
    box.add(&t);
    box.add(&b);
    box.add(&g);
    box.add(&e);
    box.add(&bt);
    // The addresses are compared, not the values, so a child that merely copied the origin 7, 9
    // would fail. Reading through BasicView lets one loop cover the five kinds.
    for (BasicView* v : std::vector<BasicView*>{&t, &b, &g, &e, &bt}) {
        EXPECT_EQ(v->BV_StartXDad, &box.BV_StartX);
        EXPECT_EQ(v->BV_StartYDad, &box.BV_StartY);
    }
    // Each list must hold exactly the one child of its kind. An overload of add that files a child
    // in the wrong list, or files it twice, fails here.
    EXPECT_EQ(box.BX_ArrayTX, std::vector<Text*>{&t});
    EXPECT_EQ(box.BX_ArrayBX, std::vector<Box*>{&b});
    EXPECT_EQ(box.BX_ArrayRB, std::vector<RadBottGrup*>{&g});
    EXPECT_EQ(box.BX_ArrayED, std::vector<Edit*>{&e});
    EXPECT_EQ(box.BX_ArrayBT, std::vector<Button*>{&bt});
}

// ---------------------------------------------------------------- painting

// The window picture of a box placed with set(5, 5, 210, 100, style) on a
// blue surface: white fill over columns 5..214 and rows 5..104, and with
// style 1 black lines on x = 5, x = 215, y = 5 and y = 105.
Canvas boxPicture(int w, int h, bool framed) {
    Canvas c(w, h, 'b');
    // fillRect takes inclusive corners, so a width of 210 from column 5 ends at 214, and a height
    // of 100 from row 5 ends at 104.
    c.fillRect(5, 5, 214, 104, 'w');
    if (framed) {
        // The frame goes over the fill. Its top and left lines replace the fill's row 5 and column
        // 5, while the bottom and right lines lie one pixel beyond the fill, so a framed box spans
        // 211 by 101 pixels.
        c.hline(5, 215, 5, '#');
        c.hline(5, 215, 105, '#');
        c.vline(5, 5, 105, '#');
        c.vline(215, 5, 105, '#');
    }
    return c;
}

// The parameter is the number of bytes per pixel of the test surface.
class BoxPaintDepth : public ::testing::TestWithParam<int> {};

TEST_P(BoxPaintDepth, FramedAndUnframedBoxPixels) {
    // Style 2 stands for a value that is neither 0 nor 1. It is expected to look like style 0, as
    // the frame belongs to style 1 alone.
    for (int style : {1, 0, 2}) {
        SCOPED_TRACE("frame style " + std::to_string(style));
        // The surface reaches past the frame at x = 215 and y = 105, which leaves a blue margin on
        // every side where drawing outside the box would show.
        ScopedScreen screen(230, 115, GetParam());
        screen.fill(kBlue);
        Box window;
        window.set(0, 0, 230, 115, 0);
        Box box;
        window.add(&box);
        box.set(5, 5, 210, 100, style);
        // The trace line is part of the checked behaviour. GoogleTest allows one stdout capture at
        // a time, so each CaptureStdout needs its GetCapturedStdout before the next one starts.
        testing::internal::CaptureStdout();
        box.paint();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "Box::paint()\n");
        EXPECT_TRUE(
            boxPicture(230, 115, style == 1).matches(screen, {{'b', kBlue}, {'w', kWhite}, {'#', kBlack}}));
    }
}

INSTANTIATE_TEST_SUITE_P(BytesPerPixel, BoxPaintDepth, ::testing::Values(1, 2, 3, 4));

TEST(BoxPaint, BackgroundComesFromSetColorAndHiddenBoxDrawsNothing) {
    ScopedScreen screen(230, 115);
    screen.fill(kBlue);
    Box window;
    window.set(0, 0, 230, 115, 0);
    Box box;
    window.add(&box);
    box.set(5, 5, 210, 100, 1);
    box.setColor(0, 255, 0);
    // With the flag off, paint must neither draw nor write its trace line. The picture is then the
    // blue surface as it was filled.
    box.BV_paintIt = false;
    testing::internal::CaptureStdout();
    box.paint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Canvas(230, 115, 'b').matches(screen, {{'b', kBlue}}));

    // The same box is shown again without another set or setColor, so the colour and the placement
    // must have survived the hidden paint.
    box.BV_paintIt = true;
    box.paint();
    Canvas want = boxPicture(230, 115, true);
    // The green starts at 6, 6 because column 5 and row 5 already belong to the frame. It replaces
    // all the white that boxPicture left.
    want.fillRect(6, 6, 214, 104, 'g');
    EXPECT_TRUE(want.matches(screen, {{'b', kBlue}, {'g', kGreen}, {'#', kBlack}}));
}

TEST(BoxPaint, ClearFillsTheCurrentRectangleOnly) {
    ScopedScreen screen(60, 40);
    screen.fill(kBlue);
    Box window;
    window.set(0, 0, 60, 40, 0);
    Box box;
    window.add(&box);
    // The box has frame style 1, yet the expected picture has no black lines, since clear fills
    // the rectangle and leaves the frame to paint.
    box.set(10, 5, 20, 10, 1);
    box.setColor(0, 255, 0);
    box.clear();
    Canvas want(60, 40, 'b');
    // The filled area is columns 10 to 10 + 20 - 1 = 29 and rows 5 to 5 + 10 - 1 = 14.
    want.fillRect(10, 5, 29, 14, 'g');
    EXPECT_TRUE(want.matches(screen, {{'b', kBlue}, {'g', kGreen}}));
}

class BoxPaintWalk : public WidgetTest {};

// The walk paints texts, groups, edits, buttons, then each child box (its
// own paint, then its children). The plain revision writes a trace line for
// texts, which shows the order; buttons are kessolo's only.
TEST_F(BoxPaintWalk, ChildrenArePaintedKindByKindInTheirOrder) {
    setRevision(Revision::Plain);
    ScopedScreen screen(200, 120);
    Box window;
    window.set(0, 0, 200, 120, 0);
    Box child, grandChild;
    Edit edit(0);
    RadBottGrup group(0);
    Text text;
    // Added in the reverse of the painting order.
    window.add(&child);
    child.set(100, 60, 50, 40, 0);
    child.add(&grandChild);
    grandChild.set(5, 5, 10, 10, 0);
    window.add(&edit);
    edit.set("ab", 5, 80, 1);
    window.add(&group);
    group.set("T", 5, 30, 1, 1, 5, 55);
    group.add("1");
    window.add(&text);
    text.set("x", 5, 5, 1, "");

    testing::internal::CaptureStdout();
    // PaintAll walks the children and does not paint the box it is called on. The two Box lines
    // come from child and grandChild, and window adds none. The group and the edit field write
    // their own line after those of the texts they paint.
    window.PaintAll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Text::paint()\n"  // the text
              "Text::paint()\n"  // the group's title
              "Text::paint()\n"  // its knob
              "RadBottGrup::paint()\n"
              "Text::paint()\n"  // the edit field's text
              "Edit::paint()\n"
              "Box::paint()\n"    // the child box
              "Box::paint()\n");  // and its child
}

// Later kinds paint over earlier ones: a framed button covers the text under
// it, and a child box covers the button. The plain revision paints no
// buttons at all.
TEST_F(BoxPaintWalk, LaterKindsCoverEarlierOnesAndPlainSkipsButtons) {
    for (Revision rev : {Revision::Kessolo, Revision::Plain}) {
        SCOPED_TRACE(rev == Revision::Kessolo ? "kessolo" : "plain");
        setRevision(rev);
        ScopedScreen screen(80, 40);
        screen.fill(kBlue);
        Box window;
        window.set(0, 0, 80, 40, 0);
        Text text;
        Button button(0);
        Box cover;
        // The children are added in the reverse of the painting order, so a walk that followed the
        // order of adding would leave the text on top and fail.
        window.add(&cover);
        cover.set(20, 0, 60, 40, 0);
        cover.setColor(0, 255, 0);
        window.add(&button);
        button.set("", 10, 10, 20, 10, "");
        window.add(&text);
        text.set("mm", 12, 10, 1, "");

        testing::internal::CaptureStdout();
        window.PaintAll();
        testing::internal::GetCapturedStdout();

        Canvas want(80, 40, 'b');
        const bool kessolo = rev == Revision::Kessolo;
        if (kessolo) {
            // The button's fill hides the text completely, so no glyph is drawn in this branch.
            // The button's right line at x = 30 is left out because the green box covers it.
            want.fillRect(10, 10, 29, 19, 'w');
            want.hline(10, 30, 10, '#');
            want.hline(10, 30, 20, '#');
            want.vline(10, 10, 20, '#');
        } else {
            drawText(want, 12, 10, "mm", 1);
        }
        // This comes last because child boxes are painted last. It overwrites whatever button or
        // text pixels lie at column 20 or beyond.
        want.fillRect(20, 0, 79, 39, 'g');
        EXPECT_TRUE(want.matches(screen, {{'b', kBlue}, {'w', kWhite}, {'g', kGreen}, {'#', kBlack}}));
    }
}

TEST_F(BoxPaintWalk, HiddenChildBoxStillHasItsChildrenDrawn) {
    ScopedScreen screen(100, 60);
    screen.fill(kBlue);
    Box window;
    window.set(0, 0, 100, 60, 0);
    Box hidden;
    window.add(&hidden);
    hidden.set(10, 10, 60, 30, 1);
    // The flag stops the box's own fill and frame but not the walk below it, so the label appears
    // directly on the blue.
    hidden.BV_paintIt = false;
    Text label;
    hidden.add(&label);
    label.set("ab", 4, 6, 2, "");

    testing::internal::CaptureStdout();
    window.PaintAll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Canvas want(100, 60, 'b');
    // The hidden box still serves as the label's origin: 10 + 4 = 14 and 10 + 6 = 16.
    drawText(want, 14, 16, "ab", 2);
    EXPECT_TRUE(want.matches(screen, {{'b', kBlue}, {'#', kBlack}}));
}

TEST_F(BoxPaintWalk, EmptyBoxPaintsNothingTakesNoClickAndNoKey) {
    ScopedScreen screen(50, 50);
    screen.fill(kBlue);
    Box box;
    box.set(0, 0, 40, 40, 1);
    // The box has a frame style and is visible, yet nothing appears, because PaintAll leaves the
    // box itself to its parent's walk.
    box.PaintAll();
    EXPECT_TRUE(Canvas(50, 50, 'b').matches(screen, {{'b', kBlue}}));
    EXPECT_FALSE(box.IfItemKlick(20, 20));
    EXPECT_FALSE(box.IsItemAktiv('x'));
    EXPECT_TRUE(takeUserCodes().empty());
}

// ---------------------------------------------------------------- click routing

// A box B in a window, holding a radio group, an edit field, a button and a
// child box with a radio group of its own, all covering the point P.
struct Tree {
    // The codes differ, so the code found in the event queue tells which widget took the click.
    static constexpr int kGroupCode = 11, kButtonCode = 13, kInnerGroupCode = 14;
    static constexpr int kPx = 27, kPy = 32;  // on the first knob of both groups

    Box window;
    Box box;
    // Each widget is built in every Tree, but one whose letter is missing from `parts` is never
    // added to a box and so takes no part in painting or routing.
    RadBottGrup group{kGroupCode};
    Edit edit{0};
    Button button{kButtonCode};
    Box inner;
    RadBottGrup innerGroup{kInnerGroupCode};
    Edit innerEdit{0};

    std::string parts;
    bool has(char k) const { return parts.find(k) != std::string::npos; }

    // `parts` names the children that B gets: g(roup), e(dit), b(utton), c(hild box).
    explicit Tree(std::string_view p) : parts(p) {
        window.set(0, 0, 200, 100, 0);
        window.add(&box);
        box.set(20, 10, 100, 60, 0);
        if (has('g')) {
            box.add(&group);
            group.set("T", 5, 5, 2, 2, 5, 55);  // knob 1 at (25, 29)
            group.add("1");
            group.add("2");
        }
        if (has('e')) {
            box.add(&edit);
            // The field starts at (20, 26), from the box's origin (20, 10) plus (0, 16), above and
            // to the left of P.
            edit.set("      ", 0, 16, 2);
        }
        if (has('b')) {
            box.add(&button);
            button.set("", 0, 0, 50, 40, "");
        }
        if (has('c')) {
            box.add(&inner);
            // The child box has the same origin as B, so its group, placed with the same offsets,
            // puts its first knob exactly under that of the outer group.
            inner.set(0, 0, 60, 50, 0);
            inner.add(&innerGroup);
            innerGroup.set("T", 5, 5, 0, 2, 5, 55);
            innerGroup.add("1");
            inner.add(&innerEdit);
            // This field starts at (60, 50), away from P. It never takes the click and serves to
            // show that focus is removed deep in the tree.
            innerEdit.set("  ", 40, 40, 1);
        }
        // Painting computes the areas that clicks are tested against, so it has to run before any
        // IfItemKlick. It draws on the display surface, so a ScopedScreen must exist before a Tree
        // is built. The trace output is discarded.
        testing::internal::CaptureStdout();
        window.PaintAll();
        testing::internal::GetCapturedStdout();
    }
};

// The widget codes in these tests lie far below this limit, so the two sorts of event can be told
// apart by value.
bool isCursorCode(int code) { return code >= 1000000; }

struct RouteCase {
    const char* name;
    Revision revision;
    const char* parts;
    std::vector<int> codes;  // click codes posted; -1 stands for the edit field's two cursor events
    // The expected focus of the outer edit field after the click: true in the cases where that
    // field takes the click itself.
    bool editActive;
};
// Test names and messages show the case by its name.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class BoxClickOrder : public WidgetTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(BoxClickOrder, FirstTakerInOrderWins) {
    const RouteCase& c = GetParam();
    setRevision(c.revision);
    ScopedScreen screen(200, 100);
    Tree t(c.parts);
    // Focus from an earlier click, on the fields that are in the tree.
    t.edit.BV_IsAktiv = t.has('e');
    t.innerEdit.BV_IsAktiv = t.has('c');
    // Drops any events left from the setup, so that what is read later was posted by the click.
    takeUserCodes();

    testing::internal::CaptureStdout();
    const bool taken = t.window.IfItemKlick(Tree::kPx, Tree::kPy);
    testing::internal::GetCapturedStdout();

    std::vector<int> codes;
    // Cursor codes vary with the cursor's place, so a run of them is folded into a single -1. For
    // example, two cursor events in a row give {-1}, while a click code such as 11 is kept as it
    // is.
    for (int code : takeUserCodes())
        if (!isCursorCode(code))
            codes.push_back(code);
        else if (codes.empty() || codes.back() != -1)
            codes.push_back(-1);
    EXPECT_EQ(codes, c.codes);
    // Each case that expects a code also expects the click to be reported as taken. With an empty
    // list, as in NothingThere, the result must be false.
    EXPECT_EQ(taken, !c.codes.empty());
    EXPECT_EQ(t.edit.BV_IsAktiv, c.editActive);
    EXPECT_FALSE(t.innerEdit.BV_IsAktiv) << "every click inside the window takes the focus away";
}

// Going down the Kessolo cases, each drops the previous winner from `parts`, so the next kind in
// the order must take the click. With "bc" the plain revision passes over the button and the child
// box's group answers with 14.
const RouteCase kRouteCases[] = {
    {"GroupFirst", Revision::Kessolo, "gebc", {Tree::kGroupCode}, false},
    {"EditBeforeButtonAndChildBox", Revision::Kessolo, "ebc", {-1}, true},
    {"ButtonBeforeChildBox", Revision::Kessolo, "bc", {Tree::kButtonCode}, false},
    {"ChildBoxLast", Revision::Kessolo, "c", {Tree::kInnerGroupCode}, false},
    {"NothingThere", Revision::Kessolo, "", {}, false},
    {"PlainGroupFirst", Revision::Plain, "gebc", {Tree::kGroupCode}, false},
    {"PlainEditFirst", Revision::Plain, "ebc", {-1}, true},
    {"PlainAsksNoButton", Revision::Plain, "bc", {Tree::kInnerGroupCode}, false},
    {"PlainButtonAlone", Revision::Plain, "b", {}, false},
};

// The last argument turns the case's name into the test's name. GoogleTest requires these names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BoxClickOrder, ::testing::ValuesIn(kRouteCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BoxClick : public WidgetTest {};

TEST_F(BoxClick, GroupHitClearsTheBoxAndAsksNoFurther) {
    ScopedScreen screen(200, 100);
    screen.fill(kBlue);
    Tree t("gebc");
    // The colour is changed after the Tree was painted, so any green on the surface must come from
    // the clearing done by the click.
    t.box.setColor(0, 255, 0);
    // The knob and the title are black on the surface now.
    ASSERT_EQ(pixelAt(screen, 25, 29), kBlack);
    takeUserCodes();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(t.window.IfItemKlick(Tree::kPx, Tree::kPy));
    testing::internal::GetCapturedStdout();

    // B's rectangle (20, 10, 100, 60) is filled with its background.
    Canvas want(200, 100, 'b');
    want.fillRect(20, 10, 119, 69, 'g');
    // The title and the knobs must be gone as well: the hit clears the whole box and does not
    // repaint the group.
    EXPECT_TRUE(want.matches(screen, {{'b', kBlue}, {'g', kGreen}}));
    EXPECT_EQ(takeUserCodes(), std::vector<int>{Tree::kGroupCode});
    // The fourth argument of set was 2 for this group and 0 for the inner one. The click on the
    // first knob turns the outer choice into 1, while the inner one stays 0.
    EXPECT_EQ(t.group.GetChoice(), 1);
    EXPECT_EQ(t.innerGroup.GetChoice(), 0) << "the child box's group was asked";
}

TEST_F(BoxClick, OverlappingGroupsTheFirstAddedTakesTheClick) {
    ScopedScreen screen(200, 100);
    Box window;
    window.set(0, 0, 200, 100, 0);
    RadBottGrup first(21), second(22);
    window.add(&first);
    window.add(&second);
    first.set("T", 5, 5, 1, 2, 5, 55);
    second.set("T", 5, 5, 1, 2, 5, 55);
    first.add("1");
    second.add("1");
    testing::internal::CaptureStdout();
    window.PaintAll();
    // The knob lies at (5, 19) here, so this point has the same offset within it, 2 right and 3
    // down, as P has in the Tree.
    EXPECT_TRUE(window.IfItemKlick(7, 22));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(takeUserCodes(), std::vector<int>{21});
}

TEST_F(BoxClick, BoxEdgesBelongToTheBox) {
    Box window;
    window.set(0, 0, 229, 119, 0);
    Box box;
    window.add(&box);
    box.set(5, 5, 210, 100, 1);
    Box inner;
    box.add(&inner);
    Edit innerEdit(0);
    inner.add(&innerEdit);
    // The only reaction a click on nothing shows: focus taken from the subtree.
    const auto focusTaken = [&](long x, long y) {
        innerEdit.BV_IsAktiv = true;
        EXPECT_FALSE(box.IfItemKlick(x, y));
        return !innerEdit.BV_IsAktiv;
    };
    // Column 215 is start plus width and still counts as inside, although the fill ends at 214.
    // The clickable area thus includes the right and bottom frame lines, and 216 and 106 are the
    // first values outside.
    EXPECT_TRUE(focusTaken(215, 50));
    EXPECT_TRUE(focusTaken(5, 5));
    EXPECT_TRUE(focusTaken(215, 105));
    EXPECT_FALSE(focusTaken(216, 50));
    EXPECT_FALSE(focusTaken(4, 50));
    EXPECT_FALSE(focusTaken(100, 106));
    EXPECT_TRUE(takeUserCodes().empty());
}

TEST_F(BoxClick, TextsAreNeverHit) {
    ScopedScreen screen(100, 50);
    Box window;
    window.set(0, 0, 100, 50, 0);
    Text label;
    window.add(&label);
    label.set("ab", 5, 5, 2, "");
    window.PaintAll();
    // Confirms that the point does lie on the text, so the refusal below cannot come from a miss.
    ASSERT_TRUE(label.isIn(6, 6));
    EXPECT_FALSE(window.IfItemKlick(6, 6));
    EXPECT_TRUE(takeUserCodes().empty());
}

// A hidden element of each kind in each revision: it draws nothing in both;
// kessolo also takes it out of hit testing, asked through the window or by
// itself, plain only stops drawing it (and never asks buttons at all).
struct HiddenCase {
    const char* name;
    Revision revision;
    char part;  // the hidden one: g(roup), e(dit), b(utton), x (the box B)
    // Whether the click at P, sent through the window, must be taken. An event must be posted in
    // just those cases.
    bool hit;
};
// Test names and messages show the case by its name.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class BoxHiddenViews : public WidgetTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(BoxHiddenViews, HiddenElementTakesTheClickOnlyInPlain) {
    const HiddenCase& c = GetParam();
    setRevision(c.revision);
    ScopedScreen screen(200, 100);
    // A box does not take a click by itself, so when B is the hidden one it gets a group that
    // could answer.
    const std::string parts = c.part == 'x' ? "g" : std::string(1, c.part);
    Tree t(parts);  // painted while visible, so the boxes are computed
    // The casts give the branches of the conditional one common type, which pointers to different
    // widget classes would not have.
    BasicView* hidden = c.part == 'g'   ? static_cast<BasicView*>(&t.group)
                        : c.part == 'e' ? static_cast<BasicView*>(&t.edit)
                        : c.part == 'b' ? static_cast<BasicView*>(&t.button)
                                        : static_cast<BasicView*>(&t.box);
    hidden->BV_paintIt = false;
    takeUserCodes();
    testing::internal::CaptureStdout();
    EXPECT_EQ(t.window.IfItemKlick(Tree::kPx, Tree::kPy), c.hit) << "through the window";
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(takeUserCodes().empty(), !c.hit);

    // Asked by itself, at the same point.
    testing::internal::CaptureStdout();
    // Calling the element directly bypasses the parent's routing, so this shows that the element
    // checks its own flag rather than relying on the box above it.
    const bool hit = c.part == 'g'   ? t.group.IfItemKlick(Tree::kPx, Tree::kPy)
                     : c.part == 'e' ? t.edit.IfItemKlick(Tree::kPx, Tree::kPy)
                     : c.part == 'b' ? t.button.IfItemKlick(Tree::kPx, Tree::kPy)
                                     : t.box.IfItemKlick(Tree::kPx, Tree::kPy);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hit, c.hit && c.part != 'b') << "by itself";
    // The direct call may have posted events too. They are dropped here so that none stay in the
    // queue.
    takeUserCodes();

    // Painted by itself: nothing drawn, nothing traced.
    screen.fill(kWhite);
    testing::internal::CaptureStdout();
    switch (c.part) {
        case 'g': t.group.paint(); break;
        case 'e': t.edit.paint(0, 0, 0); break;
        case 'b': t.button.paint(); break;
        default: t.box.paint(); break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Canvas(200, 100, '.').matches(screen, {{'.', kWhite}})) << "a hidden element drew";
}

const HiddenCase kHiddenCases[] = {
    {"KessoloBox", Revision::Kessolo, 'x', false},  {"KessoloGroup", Revision::Kessolo, 'g', false},
    {"KessoloEdit", Revision::Kessolo, 'e', false}, {"KessoloButton", Revision::Kessolo, 'b', false},
    {"PlainBox", Revision::Plain, 'x', true},       {"PlainGroup", Revision::Plain, 'g', true},
    {"PlainEdit", Revision::Plain, 'e', true},      {"PlainButton", Revision::Plain, 'b', false},
};

INSTANTIATE_TEST_SUITE_P(Cases, BoxHiddenViews, ::testing::ValuesIn(kHiddenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxClick, HiddenGroupInKessoloLetsTheNextElementTakeTheClick) {
    ScopedScreen screen(200, 100);
    Tree t("gb");
    // Group and button both cover P. With the group hidden the search goes on, and the button's
    // code 13 is the one posted.
    t.group.BV_paintIt = false;
    takeUserCodes();
    EXPECT_TRUE(t.window.IfItemKlick(Tree::kPx, Tree::kPy));
    EXPECT_EQ(takeUserCodes(), std::vector<int>{Tree::kButtonCode});
}

// ---------------------------------------------------------------- key routing

class BoxKeys : public WidgetTest {};

TEST_F(BoxKeys, KeyGoesToTheFirstActiveFieldOwnFieldsBeforeChildBoxes) {
    ScopedScreen screen(200, 100);
    Box window;
    window.set(0, 0, 200, 100, 0);
    Box child;
    window.add(&child);
    child.set(0, 50, 200, 50, 0);
    Edit own(0), nested(0);
    window.add(&own);
    own.set("   ", 5, 5, 1);
    child.add(&nested);
    nested.set("   ", 5, 5, 1);
    // This capture stays open over the key presses as well, because they may write trace lines
    // too. It ends before the last text checks.
    testing::internal::CaptureStdout();
    window.PaintAll();

    EXPECT_FALSE(window.IsItemAktiv('x')) << "no field has the focus";

    // The focus is set directly instead of by a click, which would take it away from the other
    // field.
    nested.BV_IsAktiv = true;
    EXPECT_TRUE(window.IsItemAktiv('x'));
    // The typed character replaces the first blank and the text keeps its length of three.
    EXPECT_EQ(nested.BV_Text, "x  ");

    own.BV_IsAktiv = true;
    // Both fields are active now, a state chosen to show the order: the window asks its own edit
    // fields before it goes down into child boxes.
    EXPECT_TRUE(window.IsItemAktiv('y'));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(own.BV_Text, "y  ");
    EXPECT_EQ(nested.BV_Text, "x  ") << "the key went on after the first taker";
}

TEST_F(BoxKeys, AllesDeaktivierenReachesTheWholeSubtreeOnly) {
    Box window, child, grandChild, sibling;
    window.add(&child);
    child.add(&grandChild);
    window.add(&sibling);
    Edit a(0), b(0), c(0);
    // The fields sit at three places: a beside child, b two levels below window inside child, and
    // c in a sibling box. No placement or painting is needed, since only the tree and the flags
    // matter.
    window.add(&a);
    grandChild.add(&b);
    sibling.add(&c);
    a.BV_IsAktiv = b.BV_IsAktiv = c.BV_IsAktiv = true;
    // Called on child, it must reach b through grandChild, but neither up to a nor across to c.
    child.AllesDeaktivieren();
    EXPECT_TRUE(a.BV_IsAktiv);
    EXPECT_FALSE(b.BV_IsAktiv);
    EXPECT_TRUE(c.BV_IsAktiv);
    window.AllesDeaktivieren();
    EXPECT_FALSE(a.BV_IsAktiv);
    EXPECT_FALSE(c.BV_IsAktiv);
}

}  // namespace

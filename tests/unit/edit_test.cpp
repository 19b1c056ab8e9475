// SPDX-License-Identifier: MIT
// Edit: placing and drawing the field, the key table, the two cursor events
// and the redraw area of each revision.
#include "edit.h"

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

constexpr Rgb kField{10, 20, 30};  // the background the box hands the field
// kField packed into one event code: 1000000000 + 10 * 1000000 + 20 * 1000 + 30. The two constants
// must be changed together.
constexpr int kFieldColourCode = 1010020030;
constexpr int kX = 10, kY = 20;  // the field's start in the window

// Where the text cursor of a field at kX stands for index p: one pixel left
// of the cell of character p.
int cursorX(std::string_view text, int p) {
    // Only the returned pen counts here, not the pixels, so a canvas of one pixel is enough. For p
    // = 0 no character is drawn and the result is kX - 1 = 9.
    Canvas scratch(1, 1);
    return drawText(scratch, kX, kY, text.substr(0, static_cast<std::size_t>(p)), 1) - 1;
}

// The code of a cursor position event: (9, 19) gives 1009019. Each coordinate has three decimal
// digits, so neither may be negative or above 999.
int positionCode(int x, int y) { return 1000000 + x * 1000 + y; }

class EditTest : public WidgetTest {
protected:
    static constexpr int kW = 60, kH = 40;

    ScopedScreen screen{kW, kH};
    Box window;
    Edit field{0};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WidgetTest::SetUp());
        // With the window at (0, 0), the field's coordinates in the window are also those on the
        // surface.
        window.set(0, 0, kW, kH, 0);
        window.add(&field);
        screen.fill(kField);
    }

    // set, paint on the field colour, and a click that gives it the focus.
    void place(const std::string& text, int p) {
        field.set(text, kX, kY, 1);
        // Assigned after set, which could otherwise pull the index back to the last character of
        // the new text.
        field.ED_CurserPos = p;
        {
            StdoutCapture trace;
            // Painting comes before the click because it gives the field its box and the
            // background colour that the click then posts.
            field.paint(kField.r, kField.g, kField.b);
            ASSERT_TRUE(field.IfItemKlick(kX, kY));
        }
        // Drops the colour and position events of the click, so that a test counts only those of
        // its own keys.
        takeUserCodes();
    }

    // Sends one key to the field and returns the trace it printed. The check inside is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    std::string type(int code) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(field.IsItemAktiv(static_cast<char>(code)));
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(EditTest, SetPlacesTheFieldAndItsCursorCorner) {
    EXPECT_EQ(field.ED_CurserPos, 0);
    Box box;
    window.add(&box);
    box.set(4, 6, 50, 30, 0);
    box.add(&field);
    field.set("abc  ", 3, 2, 2);
    // The start is the box's corner plus the offset, (4 + 3, 6 + 2) = (7, 8). The cursor corner
    // lies one pixel further left and up, at (6, 7), and the size counts the two trailing spaces.
    EXPECT_EQ(field.BV_StartX, 7);
    EXPECT_EQ(field.BV_StartY, 8);
    EXPECT_EQ(field.ED_CurserX, 6);
    EXPECT_EQ(field.ED_CurserY, 7);
    EXPECT_EQ(field.ED_size, 5);
    EXPECT_EQ(field.ED_SA, 2);
    EXPECT_EQ(field.BV_Text, "abc  ");
}

TEST_F(EditTest, SetKeepsTheCursorIndexUnlessItFallsOffTheNewText) {
    field.set("abcde", kX, kY, 1);
    field.ED_CurserPos = 1;
    field.set("abcdef", kX, kY, 1);
    EXPECT_EQ(field.ED_CurserPos, 1);
    field.ED_CurserPos = 4;
    field.set("abcd", kX, kY, 1);
    // Index 4 is past the end of four characters, so it moves to the last one, 3; with "ab" it
    // moves on to 1.
    EXPECT_EQ(field.ED_CurserPos, 3);
    field.set("ab", kX, kY, 1);
    EXPECT_EQ(field.ED_CurserPos, 1);
}

TEST_F(EditTest, PaintDrawsTheTextAtTheStartAndSetsTheBox) {
    field.set("abc  ", kX, kY, 1);
    testing::internal::CaptureStdout();
    field.paint(kField.r, kField.g, kField.b);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Edit::paint()\n");
    Canvas want(kW, kH, 'f');
    const int pen = drawText(want, kX, kY, "abc  ", 1);
    EXPECT_TRUE(want.matches(screen, {{'f', kField}, {'#', kBlack}}));
    // The pen ends at 30, two columns past the last one of the box, which therefore spans 10..28.
    // Its seven rows are 20..26.
    EXPECT_EQ((std::vector<int>{field.BV_minx, field.BV_miny, field.BV_maxx, field.BV_maxy}),
              (std::vector<int>{kX, kY, pen - 2, kY + 6}));
    EXPECT_EQ((std::vector<int>{field.BV_Rhg, field.BV_Ghg, field.BV_Bhg}), (std::vector<int>{10, 20, 30}));
}

TEST_F(EditTest, HiddenFieldDrawsNothing) {
    field.set("abc", kX, kY, 1);
    field.BV_paintIt = false;
    testing::internal::CaptureStdout();
    // White differs from the surface's colour, so a background filled by mistake would show in the
    // comparison.
    field.paint(255, 255, 255);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Canvas(kW, kH, 'f').matches(screen, {{'f', kField}}));
}

// A click posts the colour event first, then the position event: the
// cursor erases with the field's background from its first tick on.
TEST_F(EditTest, ClickPostsColourThenPositionAndTakesTheFocus) {
    field.set("abc  ", kX, kY, 1);
    testing::internal::CaptureStdout();
    field.paint(kField.r, kField.g, kField.b);
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    // Both points miss by one pixel: x = 9 is left of the box and y = 27 is below its last row,
    // 26.
    EXPECT_FALSE(field.IfItemKlick(kX - 1, kY));
    EXPECT_FALSE(field.IfItemKlick(kX, kY + 7));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(field.BV_IsAktiv);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(field.IfItemKlick(kX + 14, kY + 6));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Edit::run()\n");
    EXPECT_TRUE(field.BV_IsAktiv);
    EXPECT_EQ(field.ED_CurserPos, 0) << "the click position does not move the cursor index";

    // Room for four events although two are expected, so that a surplus one would raise the count.
    // Peeking in queue order is what proves that the colour comes first.
    SDL_Event queued[4];
    const int n = SDL_PeepEvents(queued, 4, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(queued[0].user.code, kFieldColourCode);
    EXPECT_EQ(queued[1].user.code, positionCode(kX - 1, kY - 1));
    EXPECT_EQ(takeUserCodes().size(), 2u) << "peeking left the events queued";
}

TEST_F(EditTest, PositionThatTheCodeCannotCarryIsNotPosted) {
    // At x = 0 the cursor would stand at x = -1; its position code would
    // fall below 1000000 and be read as a click code.
    field.set("ab", 0, kY, 1);
    {
        StdoutCapture trace;
        field.paint(kField.r, kField.g, kField.b);
        ASSERT_TRUE(field.IfItemKlick(0, kY));
    }
    EXPECT_EQ(field.ED_CurserX, -1);
    // With x = -1 and y = 19 the code would be 1000000 - 1000 + 19 = 999019. The colour event is
    // still posted and the field still takes the focus.
    EXPECT_EQ(takeUserCodes(), std::vector<int>{kFieldColourCode});
    EXPECT_TRUE(field.BV_IsAktiv);
}

TEST_F(EditTest, InactiveFieldDeclinesSilently) {
    field.set("abc  ", kX, kY, 1);
    testing::internal::CaptureStdout();
    field.paint(kField.r, kField.g, kField.b);
    testing::internal::GetCapturedStdout();
    // One typable character, both deleting keys, both cursor keys and the space: without the focus
    // they must all be refused, with no trace, event or change of text.
    for (int code : {int{'x'}, 8, 127, 28, 29, int{' '}}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(field.IsItemAktiv(static_cast<char>(code)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << code;
    }
    EXPECT_EQ(field.BV_Text, "abc  ");
    EXPECT_TRUE(takeUserCodes().empty());
    Canvas want(kW, kH, 'f');
    drawText(want, kX, kY, "abc  ", 1);
    EXPECT_TRUE(want.matches(screen, {{'f', kField}, {'#', kBlack}}));
}

// ---------------------------------------------------------------- the key table

struct KeyCase {
    const char* name;
    const char* text;
    int pos;
    int code;  // the character, as a signed byte
    const char* wantText;
    int wantPos;
    // Whether the key makes the field clear its area and draw itself again. Keys outside the table
    // do not, though they are still accepted and post both events.
    bool redraw;
    bool drawnAsTyped = true;  // false: the font does not draw the typed byte
};
// Test names and messages show the case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Runs the one test body below for each row of kKeyCases, with the fixture set up afresh each
// time.
class EditKeys : public EditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeys, KeyTable) {
    const KeyCase& c = GetParam();
    place(c.text, c.pos);
    // A mark where only the redraw's clearing reaches.
    SDL_Rect mark{static_cast<Sint16>(kX - 1), static_cast<Sint16>(kY - 1), 1, 1};
    // The pixel at (9, 19) is outside the text's box but inside the area a redraw clears. It stays
    // red exactly when no redraw took place.
    SDL_FillRect(screen, &mark, SDL_MapRGB(screen.get()->format, 255, 0, 0));

    const std::string out = type(c.code);

    // The trace prints the key as a signed number, so the byte 0xE4 appears as -28.
    EXPECT_EQ(out, "Edit::IsItemAktiv() " + std::to_string(c.code) + "\nEdit::run()\n");
    EXPECT_EQ(field.BV_Text, c.wantText);
    EXPECT_EQ(field.ED_Text.BV_Text, field.BV_Text);
    EXPECT_EQ(field.ED_CurserPos, c.wantPos);
    EXPECT_EQ(field.ED_size, 5);
    EXPECT_TRUE(field.BV_IsAktiv);

    const std::vector<int> codes = takeUserCodes();
    ASSERT_EQ(codes.size(), 2u) << "every key posts the colour and the position again";
    EXPECT_EQ(codes[0], kFieldColourCode);
    if (c.drawnAsTyped) {
        // The cursor corner is worked out anew by a redraw only. Without one it is still where set
        // put it, at kX - 1, although place has changed the index.
        const int x = c.redraw ? cursorX(c.wantText, c.wantPos) : kX - 1;
        EXPECT_EQ(codes[1], positionCode(x, kY - 1));
        Canvas want(kW, kH, 'f');
        if (!c.redraw) want.put(kX - 1, kY - 1, 'r');
        drawText(want, kX, kY, c.wantText, 1);
        EXPECT_TRUE(want.matches(screen, {{'f', kField}, {'#', kBlack}, {'r', kRed}}));
    } else {
        // The expected picture is not compared for these bytes; that the mark has been cleared
        // shows the redraw.
        EXPECT_EQ(pixelAt(screen, kX - 1, kY - 1), kField) << "not redrawn";
    }
}

// The text keeps its five characters throughout. Typing shifts the rest right and drops the last
// character, deleting shifts it left and adds a space at the end. Typable are the codes from '1'
// (49) to '~' (126), so space, '/' and '0' fall below the range and 127 is the delete key.
const KeyCase kKeyCases[] = {
    {"TypeInsertsBeforeTheCursor", "abc  ", 1, 'x', "axbc ", 2, true},
    {"BackspaceRemovesTheLeftCharacter", "axbc ", 2, 8, "abc  ", 1, true},
    {"DeleteRemovesTheCursorCharacter", "abc  ", 1, 127, "ac   ", 1, true},
    {"RightMoves", "abc  ", 1, 29, "abc  ", 2, true},
    {"RightStopsAtTheLast", "abcde", 4, 29, "abcde", 4, true},
    {"LeftMoves", "abc  ", 1, 28, "abc  ", 0, true},
    {"LeftStopsAtTheFirst", "abc  ", 0, 28, "abc  ", 0, true},
    {"BackspaceAtTheFirstChangesNothing", "abc  ", 0, 8, "abc  ", 0, true},
    {"DeleteAtTheLastMakesItASpace", "abcde", 4, 127, "abcd ", 4, true},
    {"TypeAtTheLastReplacesIt", "abcde", 4, 'x', "abcdx", 4, true},
    {"DigitOneIsTheFirstTypable", "abc  ", 3, '1', "abc1 ", 4, true},
    {"TildeIsTheLastTypable", "abc  ", 0, '~', "~abc ", 1, true, false},
    {"BraceIsTypedThoughNotDrawn", "abc  ", 2, '}', "ab}c ", 3, true, false},
    {"SpaceDoesNothing", "abc  ", 1, ' ', "abc  ", 1, false},
    {"DigitZeroDoesNothing", "abc  ", 1, '0', "abc  ", 1, false},
    {"SlashDoesNothing", "abc  ", 1, '/', "abc  ", 1, false},
    {"TabDoesNothing", "abc  ", 1, 9, "abc  ", 1, false},
    {"ReturnDoesNothing", "abc  ", 1, 13, "abc  ", 1, false},
    {"EscapeDoesNothing", "abc  ", 1, 27, "abc  ", 1, false},
    {"NoCharacterDoesNothing", "abc  ", 1, 0, "abc  ", 1, false},
    {"LatinByteIsNegativeAndDoesNothing", "abc  ", 1, -28, "abc  ", 1, false},
    {"ByteFFDoesNothing", "abc  ", 1, -1, "abc  ", 1, false},
};

// The case names become part of the test names, so they must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, EditKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditTest, AKeySequenceWorkedOutByHand) {
    // A single field takes the whole sequence, so each step starts from the result of the one
    // before. For example 'y' at index 2 of "axbc " pushes out the space, and 'z' at index 3 then
    // pushes out the c.
    place("abc  ", 0);
    const struct {
        int code;
        const char* text;  // afterwards
        int pos;
    } steps[] = {
        {29, "abc  ", 1},  {'x', "axbc ", 2}, {'y', "axybc", 3}, {'z', "axyzb", 4}, {'w', "axyzw", 4},
        {127, "axyz ", 4}, {8, "axy  ", 3},   {28, "axy  ", 2},  {127, "ax   ", 2}, {8, "a    ", 1},
        {8, "     ", 0},   {8, "     ", 0},   {28, "     ", 0},  {'1', "1    ", 1}, {'0', "1    ", 1},
        {29, "1    ", 2},  {29, "1    ", 3},  {29, "1    ", 4},  {29, "1    ", 4},  {'Q', "1   Q", 4},
    };
    StdoutCapture trace;
    for (const auto& step : steps) {
        // Called directly and not through type, which would open a second capture while this one
        // is running.
        ASSERT_TRUE(field.IsItemAktiv(static_cast<char>(step.code)));
        EXPECT_EQ(field.BV_Text, step.text) << "after key " << step.code;
        EXPECT_EQ(field.ED_CurserPos, step.pos) << "after key " << step.code;
        EXPECT_EQ(field.ED_size, 5);
        EXPECT_EQ(takeUserCodes().size(), 2u);
    }
}

TEST_F(EditTest, EmptyFieldCannotBeClickedAndTakesNoText) {
    field.set("", kX, kY, 1);
    testing::internal::CaptureStdout();
    field.paint(kField.r, kField.g, kField.b);
    EXPECT_FALSE(field.IfItemKlick(kX, kY));
    // The focus is given by hand, since a click cannot hit a field without a box. The keys are
    // then accepted, but there is no character to replace and the index must stay at 0 instead of
    // going below it.
    field.BV_IsAktiv = true;
    for (int code : {int{'x'}, 8, 127, 28, 29}) EXPECT_TRUE(field.IsItemAktiv(static_cast<char>(code)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(field.BV_Text, "");
    EXPECT_EQ(field.ED_CurserPos, 0);
    EXPECT_TRUE(Canvas(kW, kH, 'f').matches(screen, {{'f', kField}}));
}

// The redraw fills the field's box widened by one pixel; the kessolo
// revision clears one row more below it.
class EditRedrawArea : public EditTest, public ::testing::WithParamInterface<Revision> {};

TEST_P(EditRedrawArea, ClearedRows) {
    setRevision(GetParam());
    place("abc  ", 1);
    // Painted red only after place, so that whatever is not red afterwards was written by the
    // redraw. Key 29 just moves the cursor and leaves the text as it was.
    screen.fill(kRed);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(field.IsItemAktiv(29));
    testing::internal::GetCapturedStdout();

    // The box is 10..28 x 20..26: clearing from (9, 19) over 20 columns and
    // 8 rows (plain) or 9 rows (kessolo).
    const int lastRow = GetParam() == Revision::Kessolo ? 27 : 26;
    Canvas want(kW, kH, 'r');
    // Twenty columns from 9 end at 28, the box's own right edge, so the extra column lies on the
    // left. Likewise eight rows from 19 end at 26, the box's last row, and nine end at 27.
    want.fillRect(9, 19, 28, lastRow, 'f');
    drawText(want, kX, kY, "abc  ", 1);
    EXPECT_TRUE(want.matches(screen, {{'f', kField}, {'#', kBlack}, {'r', kRed}}));
}

INSTANTIATE_TEST_SUITE_P(Revisions, EditRedrawArea, ::testing::Values(Revision::Kessolo, Revision::Plain),
                         [](const auto& info) {
                             return std::string(info.param == Revision::Kessolo ? "Kessolo" : "Plain");
                         });

}  // namespace

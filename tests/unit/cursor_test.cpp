// SPDX-License-Identifier: MIT
// The text cursor: drawing and erasing ticks, start and stop with and
// without a pending tick, and the erase colour's two writers. The ticks are
// driven by calling Curs directly, the way the event loop runs a due timer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "pictures.h"
#include "screen.h"
#include "timer.h"
#include "view.h"

namespace {

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kErase{10, 20, 30};

class CursorTest : public ToolkitTest {
protected:
    static constexpr int kW = 64, kH = 64;

    ScopedScreen surface{kW, kH};
    Screen window;  // CursStart is a member of the window

    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 0) << SDL_GetError();
        surface.fill(kBlue);
    }

    // Runs the pending cursor tick as the event loop does when its timer
    // is due: the slot is taken, then the function runs.
    void runPendingTick() {
        ASSERT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending) << "no tick pending";
        const Uint32 interval = timerStateForTesting(TimerSlot::Cursor).interval;
        disarmTimer(TimerSlot::Cursor);
        EXPECT_EQ(Curs(interval), 0u);
    }

    // The surface with a vertical cursor line of 11 pixels at (x, y) in the
    // colour 'r' (red) or 'e' (erase), over the blue background.
    static Canvas withLine(int x, int y, char c) {
        Canvas want(kW, kH, 'b');
        want.vline(x, y, y + 10, c);
        return want;
    }

    ::testing::AssertionResult shows(const Canvas& want) {
        return want.matches(surface, {{'b', kBlue}, {'r', kRed}, {'e', kErase}});
    }

    // Runs `step` and returns what it wrote to standard output.
    template <class F>
    static std::string output(F step) {
        testing::internal::CaptureStdout();
        step();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(CursorTest, StartDrawsAtOnceAndArmsTheBlink) {
    Box().setColor(kErase.r, kErase.g, kErase.b);
    EXPECT_EQ(output([&] { window.CursStart(true, 12, 34); }), "");
    EXPECT_TRUE(shows(withLine(12, 34, 'r')));
    EXPECT_EQ(CursX, 12);
    EXPECT_EQ(CursY, 34);
    EXPECT_EQ(CursXm, 12);
    EXPECT_EQ(CursYm, 34);
    EXPECT_FALSE(CursShow) << "the next tick erases";
    EXPECT_FALSE(CursEnd);
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);
    EXPECT_EQ(timerStateForTesting(TimerSlot::Cursor).interval, 500u);
    EXPECT_FALSE(timerStateForTesting(TimerSlot::Countdown).pending) << "the blink has a timer of its own";
}

TEST_F(CursorTest, TicksAlternateEraseAndDraw) {
    Box().setColor(kErase.r, kErase.g, kErase.b);
    window.CursStart(true, 12, 34);
    for (int period = 0; period < 2; ++period) {
        SCOPED_TRACE("period " + std::to_string(period));
        EXPECT_EQ(output([&] { runPendingTick(); }), "CursLoesch()\n");
        EXPECT_TRUE(shows(withLine(12, 34, 'e')));
        EXPECT_TRUE(CursShow);
        EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);
        EXPECT_EQ(timerStateForTesting(TimerSlot::Cursor).interval, 500u);

        EXPECT_EQ(output([&] { runPendingTick(); }), "");
        EXPECT_TRUE(shows(withLine(12, 34, 'r')));
        EXPECT_FALSE(CursShow);
        EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);
        EXPECT_EQ(timerStateForTesting(TimerSlot::Cursor).interval, 500u);
    }
}

TEST_F(CursorTest, CursorHeightFollowsCursGr) {
    CursGr = 4;
    window.CursStart(true, 3, 5);
    Canvas want(kW, kH, 'b');
    want.vline(3, 5, 9, 'r');
    EXPECT_TRUE(shows(want));
}

TEST_F(CursorTest, StopWithAPendingTickErasesTwiceThenEnds) {
    Box().setColor(kErase.r, kErase.g, kErase.b);
    window.CursStart(true, 12, 34);
    EXPECT_EQ(output([&] { window.CursStart(false, 7, 7); }), "CursLoesch()\n");
    EXPECT_TRUE(shows(withLine(12, 34, 'e')));
    EXPECT_TRUE(CursEnd);
    EXPECT_FALSE(CursShow);
    EXPECT_EQ(CursX, 12) << "stop ignores its position";
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending) << "stop leaves the pending tick alone";

    // Paint the line red again to see the pending tick erase it once more.
    SDL_Rect line{12, 34, 1, 11};
    SDL_FillRect(surface, &line, SDL_MapRGB(surface.get()->format, 255, 0, 0));

    EXPECT_EQ(output([&] { runPendingTick(); }), "CursLoesch()\n");
    EXPECT_TRUE(shows(withLine(12, 34, 'e')));
    EXPECT_FALSE(CursEnd);
    EXPECT_TRUE(CursShow);
    EXPECT_FALSE(timerStateForTesting(TimerSlot::Cursor).pending) << "the last tick armed another";
}

TEST_F(CursorTest, StopWithoutAPendingTickLeavesTheStopRequest) {
    Box().setColor(kErase.r, kErase.g, kErase.b);
    // Never started: the erase line stands at the initial (0, 0).
    EXPECT_EQ(output([&] { window.CursStart(false, 0, 0); }), "CursLoesch()\n");
    EXPECT_TRUE(shows(withLine(0, 0, 'e')));
    EXPECT_TRUE(CursEnd);
    EXPECT_FALSE(timerStateForTesting(TimerSlot::Cursor).pending);

    surface.fill(kBlue);
    window.CursStart(true, 20, 3);
    EXPECT_FALSE(CursEnd) << "a start clears the stop request";
    EXPECT_TRUE(shows(withLine(20, 3, 'r')));
    runPendingTick();
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending)
        << "the blink goes on after the erasing tick";
}

TEST_F(CursorTest, StartDuringStoppingCancelsTheStop) {
    window.CursStart(true, 12, 34);
    window.CursStart(false, 0, 0);
    window.CursStart(true, 30, 2);
    EXPECT_FALSE(CursEnd);
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);
    runPendingTick();  // erases at (30, 2)
    EXPECT_TRUE(CursShow);
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending) << "the stop was not cancelled";
}

TEST_F(CursorTest, StartElsewhereLeavesTheOldLineStanding) {
    window.CursStart(true, 12, 34);
    window.CursStart(true, 40, 5);
    Canvas want = withLine(12, 34, 'r');
    want.vline(40, 5, 15, 'r');
    EXPECT_TRUE(shows(want));
    EXPECT_EQ(CursXm, 40);
    EXPECT_EQ(CursYm, 5);
}

// The erase goes where the line was last drawn, even when the position has
// been changed since.
TEST_F(CursorTest, EraseGoesWhereTheLineWasDrawn) {
    Box().setColor(kErase.r, kErase.g, kErase.b);
    window.CursStart(true, 12, 34);
    CursX = 40;
    CursY = 2;
    EXPECT_EQ(output([] { CursLoesch(); }), "CursLoesch()\n");
    EXPECT_TRUE(shows(withLine(12, 34, 'e')));
}

TEST_F(CursorTest, EraseColourFromSetColorAndFromTheColourEvent) {
    Box some;
    some.setColor(1, 2, 3);
    EXPECT_EQ(some.BV_Rhg, 1);
    EXPECT_EQ((std::vector<int>{CursHGr, CursHGg, CursHGb}), (std::vector<int>{1, 2, 3}));

    SDL_Event colour{};
    colour.type = SDL_USEREVENT;
    colour.user.code = 1010020030;
    EXPECT_TRUE(window.handleEvent(colour));
    EXPECT_EQ((std::vector<int>{CursHGr, CursHGg, CursHGb}), (std::vector<int>{10, 20, 30}));

    // The erasing uses it.
    window.CursStart(true, 12, 34);
    window.CursStart(false, 0, 0);
    EXPECT_TRUE(shows(withLine(12, 34, 'e')));

    Box other;
    other.setColor(222, 222, 222);
    EXPECT_EQ((std::vector<int>{CursHGr, CursHGg, CursHGb}), (std::vector<int>{222, 222, 222}));
    EXPECT_EQ(some.BV_Rhg, 1) << "only the box whose colour is set changes";
}

TEST_F(CursorTest, PositionEventStartsTheCursor) {
    SDL_Event position{};
    position.type = SDL_USEREVENT;
    position.user.code = 1012034;
    EXPECT_TRUE(window.handleEvent(position));
    EXPECT_TRUE(shows(withLine(12, 34, 'r')));
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);
}

}  // namespace

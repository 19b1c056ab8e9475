// SPDX-License-Identifier: MIT
// The kessolo-plain window: set-up, choice and countdown.
#include <cstdlib>
#include <string>

#include "app_fixture.h"
#include "golden.h"
#include "kessolo.h"

namespace {
// Drives a Start window in its plain revision without real waiting: the tests queue mouse presses
// or call OnClick, advance the countdown with tickAt, then check the caption, Zges, the surface
// and the trace on standard output. The fixture selects the revision before a test body constructs
// its window. State is shared through globals such as Zges and BasicView::BV_screen, so a test
// reads them only after building its own Start. The parameterized tests at the end reuse the
// fixture to compare whole pictures with golden images.
class PlainWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setRevision(Revision::Plain);
    }
};

// Restarts the search one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int countOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}
}  // namespace

TEST_F(PlainWindow, BuildsTheWindowWithItsCaptionAndTraceOnce) {
    ::testing::internal::CaptureStdout();
    Start w(0, nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(out.rfind("Start::Start()\n", 0), 0u) << out;
    EXPECT_EQ(countOf(out, "Start::Start()"), 1);
    EXPECT_EQ(caption(), "Kessolo");
    ASSERT_NE(BasicView::BV_screen, nullptr);
    EXPECT_EQ(BasicView::BV_screen->w, 220);
    EXPECT_EQ(BasicView::BV_screen->h, 110);
    EXPECT_EQ(w.rb1.BV_Text, "Ziehen in Minuten");
    EXPECT_EQ(w.rb1.RB_array.size(), 19u);
    EXPECT_EQ(w.rb1.GetChoicedText(), "3.0");
    EXPECT_EQ(Zges, 180);
    // The countdown is armed to start at once.
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Countdown).pending);
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 1u);
}

TEST_F(PlainWindow, OnlyCodeZeroChangesTheTotal) {
    Start w(0, nullptr);
    // Setting the field directly moves the choice without a click, so Zges can change only through
    // OnClick. Choice 19 is 9.5 minutes: 19 * 30 = 570 seconds.
    w.rb1.RB_welch = 19;
    for (int code : {1, 2, -1, 999999}) {
        w.OnClick(code);
        EXPECT_EQ(Zges, 180) << code;
    }
    w.OnClick(Start::RB1);
    EXPECT_EQ(Zges, 570);
}

TEST_F(PlainWindow, ClickOnAKnobPostsCodeZeroAndSetsTheTotal) {
    Start w(0, nullptr);
    pushMousePress(10 + 12, 24 + 4);  // the label "0.5"
    // The press is only queued until here; pumping lets the window handle it and the code it
    // posts.
    pumpEvents(w);
    EXPECT_EQ(w.rb1.GetChoice(), 1);
    EXPECT_EQ(Zges, 30);
}

TEST_F(PlainWindow, FirstTickReplacesTheCaptionAndTheAlarmTurnsTheWindowRed) {
    Start w(0, nullptr);
    tickAt(5000);
    EXPECT_EQ(caption(), "0/180");
    w.rb1.RB_welch = 1;
    // The total drops to 30 while the count goes on from the first tick instead of restarting.
    w.OnClick(Start::RB1);
    Uint32 t = 6000;
    // Runs 29 ticks, at 6000 to 34000 ms, leaving t at 35000 for the thirtieth, which raises the
    // alarm.
    for (int k = 1; k < 30; ++k, t += 1000) tickAt(t);
    EXPECT_EQ(caption(), "29/30");
    tickAt(t);
    EXPECT_EQ(caption(), "Tee fertig");
    ASSERT_NE(BasicView::BV_screen, nullptr);
    EXPECT_EQ(BasicView::BV_screen->w, 220);
    EXPECT_EQ(BasicView::BV_screen->h, 110);
    EXPECT_TRUE(wholeSurfaceIs(250, 0, 0));
    EXPECT_FALSE(gEndStatus.has_value()) << "ended before its time";
    tickAt(t + 3000);
    EXPECT_EQ(gEndStatus, std::optional<int>(0));
}

TEST_F(PlainWindow, WithoutADisplayTheTraceComesFirstAndNothingIsBuilt) {
    // An unknown video driver makes the set-up fail the way a missing
    // display does.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied because a later setenv may invalidate the pointer getenv returned.
    const std::string previous = before ? before : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStdout();
    {
        // The inner scope destroys the window before the capture ends and the driver is restored.
        Start w(0, nullptr);
        w.Run();  // returns at once: there is no window to wait on
        EXPECT_TRUE(w.rb1.RB_array.empty());
        EXPECT_FALSE(timerStateForTesting(TimerSlot::Countdown).pending);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (before)
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(out.rfind("Start::Start()\n", 0), 0u) << out;
    // Either set-up step may be the one that reports the failure, so both messages are accepted.
    EXPECT_TRUE(out.find("Kann SDL nicht initialisieren: ") != std::string::npos ||
                out.find("Kann Videomodus nicht setzen:") != std::string::npos)
        << out;
}

// ---------------------------------------------------------------- pictures

namespace {
// What the window shows after start-up and a click, compared with a
// reviewed golden image of the whole window.
struct PictureCase {
    const char* id;
    const char* golden;
    Point click;  // a click first, unless its x is negative
    bool alarm;   // the time is up at the first tick
};

// GoogleTest finds this by argument-dependent lookup and names the golden image in failure
// messages.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.golden; }

// knobLabelPoint counts from 0 but the golden names count from 1, so index 9 ("5.0") pairs with
// plain-selected-10.
const PictureCase kPictures[] = {
    {"Start", "plain-start", {-1, -1}, false},
    {"HalfAMinuteChosen", "plain-selected-1", knobLabelPoint(0), false},
    {"FiveMinutesChosen", "plain-selected-10", knobLabelPoint(9), false},
    {"Alarm", "plain-alarm", {-1, -1}, true},
};

class PlainPicture : public PlainWindow, public ::testing::WithParamInterface<PictureCase> {};
}  // namespace

TEST_P(PlainPicture, IsTheGoldenOne) {
    const PictureCase& c = GetParam();
    resetPresented();
    ::testing::internal::CaptureStdout();  // the plain revision traces every paint
    Start w(0, nullptr);
    if (c.click.x >= 0) {
        pushMousePress(c.click);
        pumpEvents(w);
    }
    if (c.alarm) {
        // Must follow construction, which sets Zges to 180; with a total of 0 the first tick
        // already reaches the alarm.
        Zges = 0;
        tickAt(5000);
    }
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(BasicView::BV_screen, nullptr);
    EXPECT_TRUE(matchesGolden(presentedPicture(), c.golden, BasicView::BV_screen->format));
}

// Test names allow no hyphens, so the id is used rather than the golden name.
INSTANTIATE_TEST_SUITE_P(Window, PlainPicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.id; });

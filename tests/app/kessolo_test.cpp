// SPDX-License-Identifier: MIT
// The kessolo window: choice, info panel, language file and countdown.
#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "golden.h"
#include "rur1.h"

namespace {
const char* const* const kLabels = kSteepingLabels;

class KessoloWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setRevision(Revision::Kessolo);
        TeeFertig = "Tee fertig";
        resetPresented();
    }
    void TearDown() override {
        AppTest::TearDown();
        TeeFertig = "Tee fertig";
    }
    void writeLanguageFile(const std::string& content) {
        std::ofstream(dir_.path() / "rur1.txt", std::ios::binary) << content;
    }
    // Opens the window and builds it as main does, before the timer.
    void open() {
        ASSERT_TRUE(w.init(X, Y, 0, SDL_HWSURFACE | SDL_HWPALETTE));
        assembleWindow(w);
        setCountdownWindow({X, Y, &TeeFertig, &FertigSeit});
    }
    // A pixel of the display surface, and a colour as that surface shows
    // it (the classic library's dummy display has 8 bits per pixel).
    Rgb pixel(int x, int y) { return pixelAt(BasicView::BV_screen, x, y); }
    Rgb shown(Rgb c) { return asShownOn(BasicView::BV_screen, c); }

    // The window is built in a directory of its own, where rur1.txt is the
    // test's file or none.
    WorkingDirectory dir_{"kessolo-app"};
    Start w;
};
}  // namespace

TEST_F(KessoloWindow, EveryLabelGivesItsSeconds) {
    for (int k = 0; k < 19; ++k) {
        Zges = -7;
        w.setZges(kLabels[k]);
        EXPECT_EQ(Zges, 30 * (k + 1)) << kLabels[k];
    }
}

TEST_F(KessoloWindow, MinutesTimesSixtyTruncatedTowardZero) {
    struct Case {
        const char* text;
        int seconds;  // the total before is 180
    };
    const Case cases[] = {
        // 59.94 s: truncated, not rounded to 60.
        {"0.999", 59},
        {"2.9999", 179},
        {"0.01", 0},
        {"0.016", 0},
        {"0.017", 1},
        // Toward zero also below it: -59.94 s gives -59, not -60.
        {"-0.999", -59},
        // Whatever follows the number is ignored.
        {"1.5 min", 90},
        {"4,5", 240},
        // Text that does not start with a number keeps the total.
        {"", 180},
        {"abc", 180},
        {" qz", 180},
        {"-", 180},
        {".", 180},
    };
    for (const Case& c : cases) {
        Zges = 180;
        w.setZges(c.text);
        EXPECT_EQ(Zges, c.seconds) << '"' << c.text << "\" minutes times 60, truncated toward zero";
    }
}

TEST_F(KessoloWindow, StartsWithTheSixthKnobAndThreeMinutes) {
    open();
    EXPECT_EQ(w.rb1.GetChoice(), 6);
    EXPECT_EQ(w.rb1.GetChoicedText(), "3.0");
    EXPECT_EQ(Zges, 180);
    EXPECT_EQ(TeeFertig, "Tee fertig");
    EXPECT_FALSE(w.tx1.BV_paintIt);
    EXPECT_TRUE(BasicView::BV_LangIsGerman);
}

TEST_F(KessoloWindow, ClickOnAKnobSetsTheTotalAtOnce) {
    open();
    pushMousePress(knobLabelPoint(9));  // on the label "5.0"
    pumpEvents(w);
    EXPECT_EQ(w.rb1.GetChoice(), 10);
    EXPECT_EQ(Zges, 300);
}

TEST_F(KessoloWindow, CodesOtherThanButtonAndGroupAreIgnored) {
    open();
    for (int code : {-1, 2, 3, 17, 999999}) {
        w.OnClick(code);
        EXPECT_EQ(Zges, 180) << code;
        EXPECT_TRUE(w.rb1.BV_paintIt) << code;
        EXPECT_TRUE(w.bx1.BV_paintIt) << code;
        EXPECT_FALSE(w.tx1.BV_paintIt) << code;
    }
}

TEST_F(KessoloWindow, InfoButtonSwapsPanelAndBackAndHiddenKnobsRefuseClicks) {
    open();
    pushMousePress(216, 110);  // top-left corner of the button's click area
    pumpEvents(w);
    EXPECT_TRUE(w.tx1.BV_paintIt);
    EXPECT_FALSE(w.rb1.BV_paintIt);
    EXPECT_FALSE(w.bx1.BV_paintIt);
    EXPECT_TRUE(w.bt1.BV_paintIt);
    // The box is gone from the picture, the panel is there.
    EXPECT_TRUE(matchesGolden(presentedPicture(), "kessolo-info", BasicView::BV_screen->format));

    // Where "0.5" was, nothing can be chosen now.
    pushMousePress(knobLabelPoint(0));
    pumpEvents(w);
    EXPECT_EQ(w.rb1.GetChoice(), 6);
    EXPECT_EQ(Zges, 180);

    // The button's area reaches to (229, 120); the window's last pixel is
    // (228, 118).
    pushMousePress(228, 118);
    pumpEvents(w);
    EXPECT_FALSE(w.tx1.BV_paintIt);
    EXPECT_TRUE(w.rb1.BV_paintIt);
    EXPECT_TRUE(w.bx1.BV_paintIt);
    EXPECT_TRUE(matchesGolden(presentedPicture(), "kessolo-start", BasicView::BV_screen->format));

    // Just outside the click area nothing happens.
    pushMousePress(215, 110);
    pushMousePress(216, 109);
    pumpEvents(w);
    EXPECT_FALSE(w.tx1.BV_paintIt);
}

TEST_F(KessoloWindow, LanguageFileTranslatesTitleAndAlarm) {
    writeLanguageFile("Ziehen in Minuten:\nSteeping minutes\nTee fertig\nTea ready\n");
    open();
    EXPECT_FALSE(BasicView::BV_LangIsGerman);
    EXPECT_EQ(TeeFertig, "Tea ready");
    Zges = 0;
    tickAt(5000);
    EXPECT_EQ(caption(), "Tea ready");
}

// The notification's body follows the alarm text's language: a file that
// translates the alarm text but not the body (one made before the body
// existed) gets a body that needs no translation, never German beside its
// own language.
TEST_F(KessoloWindow, NotificationBodyInTheAlarmTextsLanguage) {
    const struct {
        const char* name;
        const char* file;  // null: no file
        const char* alarm;
        const char* body;
    } cases[] = {
        {"no file", nullptr, "Tee fertig", "Fertig seit %1 Uhr, nach %2 Minuten Ziehzeit"},
        {"both translated",
         "Tee fertig\nTea ready\nFertig seit %1 Uhr, nach %2 Minuten Ziehzeit\nAt %1, %2 min\n", "Tea ready",
         "At %1, %2 min"},
        {"alarm only", "Tee fertig\nTea ready\n", "Tea ready", "%1 \xC2\xB7 %2 min"},
        {"body empty", "Tee fertig\nTea ready\nFertig seit %1 Uhr, nach %2 Minuten Ziehzeit\n\n", "Tea ready",
         "%1 \xC2\xB7 %2 min"},
        {"neither", "Ziehen in Minuten:\nSteeping minutes\n", "Tee fertig",
         "Fertig seit %1 Uhr, nach %2 Minuten Ziehzeit"},
        {"body only", "Fertig seit %1 Uhr, nach %2 Minuten Ziehzeit\nAt %1\n", "Tee fertig", "At %1"},
    };
    ASSERT_TRUE(w.init(X, Y, 0, SDL_HWSURFACE | SDL_HWPALETTE));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((dir_.path() / "rur1.txt").c_str());
        if (c.file) writeLanguageFile(c.file);
        BasicView::BV_mapLanFile.clear();
        BasicView::BV_LangIsGerman = true;
        Start window;
        assembleWindow(window);
        EXPECT_EQ(TeeFertig, c.alarm);
        EXPECT_EQ(FertigSeit, c.body);
    }
}

TEST_F(KessoloWindow, EmptyTranslationOfTheAlarmKeepsTheGermanText) {
    writeLanguageFile("Tee fertig\n\nx\ny\n");
    open();
    EXPECT_EQ(TeeFertig, "Tee fertig");
}

TEST_F(KessoloWindow, FirstTickShowsZeroAndEachSecondTheNextCount) {
    open();
    tickAt(5000);
    EXPECT_EQ(caption(), "0/180");
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 1000u);
    tickAt(6000);
    EXPECT_EQ(caption(), "1/180");
    // A run that comes 30 ms late shows the next count and keeps the
    // schedule: the following run is asked for by the whole second.
    tickAt(7030);
    EXPECT_EQ(caption(), "2/180");
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 970u);
}

TEST_F(KessoloWindow, EarlyRunAsksAgainForItsTime) {
    open();
    tickAt(5000);
    for (Uint32 early : {5900u, 5999u}) {
        tickAt(early);
        EXPECT_EQ(ticks, 0) << early;
        EXPECT_EQ(caption(), "0/180") << early;
        EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 6000u - early);
    }
    tickAt(6000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(caption(), "1/180");
}

// After a stall (the process stopped, the machine busy) the caption shows
// the seconds that have really passed, and the schedule keeps to caption 0.
TEST_F(KessoloWindow, RunAfterAStallCatchesUpWithTheElapsedSeconds) {
    open();
    tickAt(5000);
    tickAt(6000);
    tickAt(16400);  // due at 7000: 9.4 s late
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(caption(), "11/180");
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 600u);
    tickAt(17000);
    EXPECT_EQ(caption(), "12/180");
}

TEST_F(KessoloWindow, AlarmComesWithThe181stRunAndTheNextRunEndsTheProcess) {
    open();
    Uint32 t = 5000;
    for (int k = 0; k < 180; ++k, t += 1000) tickAt(t);
    EXPECT_EQ(caption(), "179/180");
    EXPECT_FALSE(schuess);
    tickAt(t);  // 180 s after the first run
    EXPECT_TRUE(schuess);
    EXPECT_EQ(caption(), "Tee fertig");
    EXPECT_TRUE(wholeSurfaceIs(250, 0, 0));
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 3000u);
    tickAt(t + 2999);  // early: still red, still running
    EXPECT_TRUE(schuess);
    EXPECT_FALSE(gEndStatus.has_value()) << "ended before its time";
    tickAt(t + 3000);
    EXPECT_EQ(gEndStatus, std::optional<int>(0));
}

// A stall that spans the alarm's time (the process stopped from before the
// alarm was due until long after its end was): the red comes late, and the
// end comes three seconds after the red was shown, never together with it.
TEST_F(KessoloWindow, EndComesThreeSecondsAfterALateAlarmWasShown) {
    open();
    w.rb1.RB_welch = 1;  // "0.5"
    w.OnClick(Start::RB1);
    tickAt(5000);
    tickAt(6000);
    tickAt(45000);  // the alarm was due at 35000, the end at 38000
    EXPECT_TRUE(schuess);
    EXPECT_EQ(caption(), "Tee fertig");
    EXPECT_TRUE(wholeSurfaceIs(250, 0, 0));
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).interval, 3000u);
    tickAt(47999);
    EXPECT_TRUE(schuess) << "still red, still running";
    EXPECT_FALSE(gEndStatus.has_value()) << "ended before its time";
    tickAt(48000);
    EXPECT_EQ(gEndStatus, std::optional<int>(0));
}

TEST_F(KessoloWindow, ShorterChoiceAfter100SecondsRingsAtTheNextRun) {
    open();
    Uint32 t = 5000;
    for (int k = 0; k <= 100; ++k, t += 1000) tickAt(t);
    EXPECT_EQ(caption(), "100/180");
    w.OnClick(Start::RB1);  // nothing changed yet: still 3.0
    EXPECT_EQ(Zges, 180);
    w.rb1.RB_welch = 1;  // "0.5" chosen
    w.OnClick(Start::RB1);
    EXPECT_EQ(Zges, 30);
    EXPECT_EQ(caption(), "100/180");  // a choice does not touch the caption
    tickAt(t);
    EXPECT_TRUE(schuess);
    EXPECT_EQ(caption(), "Tee fertig");
}

TEST_F(KessoloWindow, LongerChoiceAfter100SecondsCarriesTheCountOn) {
    open();
    Uint32 t = 5000;
    for (int k = 0; k <= 100; ++k, t += 1000) tickAt(t);
    w.rb1.RB_welch = 19;  // "9.5"
    w.OnClick(Start::RB1);
    tickAt(t);
    EXPECT_EQ(caption(), "101/570");
    EXPECT_FALSE(schuess);
}

TEST_F(KessoloWindow, ChoiceDuringTheRedSecondsRepaintsAndTheEndStillComes) {
    open();
    Zges = 0;
    tickAt(5000);
    ASSERT_TRUE(wholeSurfaceIs(250, 0, 0));
    pushMousePress(knobLabelPoint(8));  // "4.5"
    pumpEvents(w);
    EXPECT_EQ(Zges, 270);
    EXPECT_EQ(pixel(5, 5), shown(kBlack));           // the box frame is back
    EXPECT_EQ(pixel(1, 1), shown({222, 222, 222}));  // on the grey window
    EXPECT_FALSE(gEndStatus.has_value()) << "ended before its time";
    tickAt(8000);
    EXPECT_EQ(gEndStatus, std::optional<int>(0));
}

// ---------------------------------------------------------------- pictures

namespace {
// What the window shows after start-up, a language file and some clicks,
// compared with a reviewed golden image of the whole window.
struct PictureCase {
    const char* id;
    const char* golden;
    const char* languageFile;  // rur1.txt, or none
    std::vector<Point> clicks;
    bool alarm;  // the time is up at the first tick
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.golden; }

const char* const kTitleAndAlarmInEnglish = "Ziehen in Minuten:\nSteeping minutes\nTee fertig\nTea ready\n";

const PictureCase kPictures[] = {
    {"Start", "kessolo-start", nullptr, {}, false},
    {"HalfAMinuteChosen", "kessolo-selected-1", nullptr, {knobLabelPoint(0)}, false},
    {"FiveMinutesChosen", "kessolo-selected-10", nullptr, {knobLabelPoint(9)}, false},
    {"InfoPanel", "kessolo-info", nullptr, {{216, 110}}, false},
    {"InfoPanelAndBack", "kessolo-start", nullptr, {{216, 110}, {228, 118}}, false},
    {"KnobClickBehindTheInfoPanel", "kessolo-info", nullptr, {{216, 110}, knobLabelPoint(0)}, false},
    {"TranslatedTitle", "kessolo-translated-start", kTitleAndAlarmInEnglish, {}, false},
    {"TranslatedTitleHalfAMinuteChosen",
     "kessolo-translated-selected-1",
     kTitleAndAlarmInEnglish,
     {knobLabelPoint(0)},
     false},
    {"Alarm", "kessolo-alarm", nullptr, {}, true},
};

class KessoloPicture : public KessoloWindow, public ::testing::WithParamInterface<PictureCase> {};
}  // namespace

TEST_P(KessoloPicture, IsTheGoldenOne) {
    const PictureCase& c = GetParam();
    if (c.languageFile) writeLanguageFile(c.languageFile);
    open();
    for (const auto& [x, y] : c.clicks) {
        pushMousePress(x, y);
        pumpEvents(w);
    }
    if (c.alarm) {
        Zges = 0;
        tickAt(5000);
    }
    EXPECT_TRUE(matchesGolden(presentedPicture(), c.golden, BasicView::BV_screen->format));
}

INSTANTIATE_TEST_SUITE_P(Window, KessoloPicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.id; });

// SPDX-License-Identifier: MIT
// Screen and its event loop under SDL's dummy video driver: real SDL events
// are pushed onto the queue and the real Run loop takes them, up to a quit
// request pushed last.
#include "screen.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "edit.h"
#include "eventwait.h"
#include "fixture.h"
#include "layout.h"
#include "pictures.h"
#include "radbott.h"
#include "timer.h"
#include "view.h"

namespace {

constexpr Rgb kGrey{222, 222, 222};
constexpr Rgb kGreen{0, 255, 0};

std::string teaLabel(int k) { return std::to_string((k + 1) / 2) + (k % 2 == 0 ? ".5" : ".0"); }

int countOf(const std::string& out, const std::string& line) {
    int n = 0;
    for (std::size_t pos = out.find(line); pos != std::string::npos; pos = out.find(line, pos + 1)) ++n;
    return n;
}

// A window that records what reaches its three hooks.
class Recorder : public Screen {
public:
    std::vector<int> clicks;
    std::vector<std::pair<int, int>> presses;
    std::vector<std::pair<int, char>> keys;
    std::vector<Rgb> pixelAtClick;   // the probe pixel when OnClick runs
    std::vector<int> choiceAtPress;  // the group's choice when OnMouseButtonDown runs
    int probeX = 0, probeY = 0;
    const RadBottGrup* group = nullptr;

    void OnClick(const int welches) override {
        clicks.push_back(welches);
        pixelAtClick.push_back(pixelAt(BV_screen, probeX, probeY));
    }
    void OnMouseButtonDown(const int x, const int y) override {
        presses.emplace_back(x, y);
        if (group) choiceAtPress.push_back(group->GetChoice());
    }
    void OnKeyDown(const int key, const char c) override { keys.emplace_back(key, c); }
};

void pushMouse(Uint8 type, Uint8 button, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.type = type;
    ev.button.button = button;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = static_cast<Uint16>(x);
    ev.button.y = static_cast<Uint16>(y);
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
}

void pushKey(SDLKey sym, Uint16 unicode) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = sym;
    ev.key.keysym.unicode = unicode;
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
}

void pushUser(int code) {
    SDL_Event ev{};
    ev.type = SDL_USEREVENT;
    ev.user.code = code;
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
}

void pushQuit() {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
}

void drainQueue() {
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    }
}

// The tea timer's window of 229 x 119: a framed box at (5, 5) holding the
// group of nineteen steeping times (its start at (10, 10), "3.0" chosen), and
// an edit field of the window itself below the box.
class ScreenLoopBase : public ToolkitTest {
protected:
    static constexpr int kW = 229, kH = 119;
    static constexpr int kGroupCode = 1;

    Recorder win;
    Box box;
    RadBottGrup group{kGroupCode};
    Edit field{0};

    void SetUp() override { setUpWindow(Revision::Kessolo); }

    // Sets up the window once, in the given revision.
    void setUpWindow(Revision rev) {
        ToolkitTest::SetUp();
        setRevision(rev);
        StdoutCapture init;
        const bool ok = win.init(kW, kH, 32, 0);
        const std::string out = init.take();
        ASSERT_TRUE(ok) << out;
        drainQueue();
        win.setColor(222, 222, 222);
        win.add(&box);
        box.set(5, 5, 210, 100, 1);
        box.add(&group);
        group.set("Ziehen in Minuten", 5, 5, 6, 2, 5, 55);
        for (int k = 0; k < 19; ++k) group.add(teaLabel(k));
        win.add(&field);
        field.set("abc  ", 20, 107, 1);
        win.group = &group;
        StdoutCapture paint;
        win.paintall();
    }

    void TearDown() override {
        drainQueue();
        ToolkitTest::TearDown();
    }

    // Runs the loop over what has been pushed, up to the quit request the
    // test pushed last; then, as long as the events handled have posted
    // further events (behind that quit request), runs it again over those.
    // Returns the loop's output.
    std::string run() {
        testing::internal::CaptureStdout();
        win.Run();
        SDL_Event next;
        for (int round = 0; round < 10 && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
             ++round) {
            pushQuit();
            win.Run();
        }
        return testing::internal::GetCapturedStdout();
    }

    // Runs the loop once, up to the first quit request.
    std::string runOnce() {
        testing::internal::CaptureStdout();
        win.Run();
        return testing::internal::GetCapturedStdout();
    }

    SDL_Surface* surface() const { return BasicView::BV_screen; }

    // Top-left corner of knob k (from 0); the box and the group inside it
    // put the group at (10, 10), as in the programs' windows.
    static Point knob(int k) { return knobCorner(k); }

    // True when the marker cell at knob k shows the crossed box (or the empty one).
    ::testing::AssertionResult markerIs(int k, bool crossed) {
        Canvas cell(7, 9);
        cell.glyph(0, 0, crossed ? symbole::sKaKr : symbole::sKa, 2);
        const auto [x, y] = knob(k);
        return cell.matches(surface(), {{'.', kWhite}, {'#', kBlack}}, x, y);
    }
};

class ScreenLoop : public ScreenLoopBase {};

class ScreenLoopRevision : public ScreenLoopBase, public ::testing::WithParamInterface<Revision> {
protected:
    void SetUp() override { setUpWindow(GetParam()); }
};

TEST_F(ScreenLoop, InitMakesTheWindowTheRootOfPlacement) {
    EXPECT_EQ(surface()->w, kW);
    EXPECT_EQ(surface()->h, kH);
    EXPECT_EQ(win.BV_StartX, 0);
    EXPECT_EQ(win.BV_StartY, 0);
    EXPECT_EQ(win.BV_StartXDad, &win.BV_StartX);
    EXPECT_EQ(win.BV_StartYDad, &win.BV_StartY);
    EXPECT_EQ((std::vector<int>{win.BV_minx, win.BV_miny, win.BV_maxx, win.BV_maxy}),
              (std::vector<int>{0, 0, kW, kH}));
    EXPECT_EQ((std::vector<int>{win.BV_rect.x, win.BV_rect.y, win.BV_rect.w, win.BV_rect.h}),
              (std::vector<int>{0, 0, kW, kH}));
    EXPECT_EQ(win.BX_BoxStile, 0);
    EXPECT_EQ(box.BV_StartX, 5);
    EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
    int delay = 0, interval = 0;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 555);
    EXPECT_EQ(interval, 111);
}

TEST_F(ScreenLoop, SetTextSetsTheCaptionOnly) {
    win.BV_Text = "kept";
    win.setText("Kessolo");
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Kessolo");
    EXPECT_EQ(win.BV_Text, "kept");
}

TEST_F(ScreenLoop, PaintallClearsTheWindowAndPaintsTheTree) {
    SDL_FillRect(surface(), nullptr, SDL_MapRGB(surface()->format, 0, 255, 0));
    testing::internal::CaptureStdout();
    win.paintall();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "Box::paint()\n"), 1) << "the window is cleared, not painted";
    EXPECT_EQ(pixelAt(surface(), 0, 0), kGrey);
    EXPECT_EQ(pixelAt(surface(), kW - 1, kH - 1), kGrey);
    EXPECT_EQ(pixelAt(surface(), 5, 50), kBlack) << "the box's frame";
    EXPECT_EQ(pixelAt(surface(), 100, 100), kWhite) << "the box's background";
    EXPECT_TRUE(markerIs(5, true));
    EXPECT_TRUE(markerIs(8, false));
}

// The road of a click: the press reaches the group through the window and
// the box, the box is cleared, OnClick gets the group's code, and the
// repaint that follows shows the new selection.
TEST_P(ScreenLoopRevision, LeftPressOnAKnobSelectsItAndRepaints) {
    const auto [kx, ky] = knob(9);  // "5.0"
    win.probeX = kx;                // a corner of its marker box, black before the click
    win.probeY = ky;
    ASSERT_EQ(pixelAt(surface(), kx, ky), kBlack);
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, kx + 2, ky + 2);
    pushQuit();
    const std::string out = run();

    EXPECT_EQ(win.clicks, std::vector<int>{kGroupCode});
    EXPECT_EQ(win.pixelAtClick, std::vector<Rgb>{kWhite}) << "the box is cleared before OnClick";
    EXPECT_EQ(win.presses, (std::vector<std::pair<int, int>>{{kx + 2, ky + 2}}));
    EXPECT_EQ(win.choiceAtPress, std::vector<int>{10}) << "the click is routed before OnMouseButtonDown";
    EXPECT_EQ(group.GetChoicedText(), "5.0");
    EXPECT_TRUE(markerIs(9, true));
    EXPECT_TRUE(markerIs(5, false));
    EXPECT_EQ(countOf(out, "CursLoesch()\n"), 1) << "the press stops the cursor";
    EXPECT_EQ(countOf(out, "Box::paint()\n"), 1) << "one repaint";
    EXPECT_EQ(countOf(out, "ASD\n"), 0);
}

// A quick click: press and release are both queued before the loop runs.
TEST_F(ScreenLoop, PressAndReleaseQueuedTogetherStillHit) {
    const auto [kx, ky] = knob(18);
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, kx + 1, ky + 1);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, kx + 1, ky + 1);
    pushQuit();
    run();
    EXPECT_EQ(win.clicks, std::vector<int>{kGroupCode});
    EXPECT_EQ(group.GetChoicedText(), "9.5");
    EXPECT_TRUE(markerIs(18, true));
    EXPECT_EQ(win.presses.size(), 1u) << "a release is no press";
}

TEST_F(ScreenLoop, OtherButtonsOnlyReachOnMouseButtonDown) {
    const auto [kx, ky] = knob(8);
    for (Uint8 button : {Uint8{SDL_BUTTON_RIGHT}, Uint8{SDL_BUTTON_MIDDLE}}) {
        SCOPED_TRACE(int(button));
        win.presses.clear();
        testing::internal::CaptureStdout();
        win.CursStart(true, 150, 107);
        testing::internal::GetCapturedStdout();
        pushMouse(SDL_MOUSEBUTTONDOWN, button, kx + 2, ky + 2);
        pushQuit();
        const std::string out = run();
        EXPECT_TRUE(win.clicks.empty());
        EXPECT_EQ(win.presses, (std::vector<std::pair<int, int>>{{kx + 2, ky + 2}}));
        EXPECT_EQ(group.GetChoice(), 6);
        EXPECT_TRUE(markerIs(5, true));
        EXPECT_EQ(out, "") << "the cursor is left running";
        EXPECT_FALSE(CursEnd);
        EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);
    }
}

TEST_P(ScreenLoopRevision, UpAndDownOnlyReachOnKeyDown) {
    field.BV_IsAktiv = true;
    pushKey(SDLK_UP, 0);
    pushKey(SDLK_DOWN, 0);
    pushKey(SDLK_UP, 'A');
    pushQuit();
    const std::string out = run();
    EXPECT_EQ(win.keys,
              (std::vector<std::pair<int, char>>{{SDLK_UP, '0'}, {SDLK_DOWN, '0'}, {SDLK_UP, '0'}}));
    EXPECT_EQ(field.BV_Text, "abc  ");
    EXPECT_EQ(out, GetParam() == Revision::Kessolo ? "ASD\nASD\nASD\n" : "")
        << "no cursor stop, nothing offered to the field";
    EXPECT_TRUE(takeUserCodes().empty());
}

TEST_P(ScreenLoopRevision, OtherKeysStopTheCursorAndOnlyKessoloWritesAsd) {
    pushKey(SDLK_x, 'x');  // no field has the focus
    pushQuit();
    EXPECT_EQ(run(), std::string(GetParam() == Revision::Kessolo ? "ASD\n" : "") + "CursLoesch()\n");
    EXPECT_TRUE(win.keys.empty());
    EXPECT_EQ(field.BV_Text, "abc  ");
}

INSTANTIATE_TEST_SUITE_P(Revisions, ScreenLoopRevision, ::testing::Values(Revision::Kessolo, Revision::Plain),
                         [](const auto& info) {
                             return std::string(info.param == Revision::Kessolo ? "Kessolo" : "Plain");
                         });

// Every other key stops the cursor and offers a character to the focus: the
// low byte of its Unicode value, or for the editing keys without one the
// code the field expects.
struct KeyCase {
    const char* name;
    SDLKey sym;
    Uint16 unicode;
    int offered;  // as the field prints it, a signed byte
};
// Named in test names and failure messages by its name alone.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ScreenKeys : public ScreenLoopBase, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScreenKeys, CharacterOfferedToTheActiveField) {
    const KeyCase& c = GetParam();
    field.BV_IsAktiv = true;
    pushKey(c.sym, c.unicode);
    pushQuit();
    const std::string out = run();
    EXPECT_EQ(out, "ASD\nCursLoesch()\nEdit::IsItemAktiv() " + std::to_string(c.offered) + "\nEdit::run()\n");
    EXPECT_TRUE(win.keys.empty());
    EXPECT_TRUE(win.clicks.empty());
}

const KeyCase kKeyCases[] = {
    {"Letter", SDLK_x, 'x', 'x'},
    {"LetterWithShift", SDLK_x, 'X', 'X'},
    {"LeftWithoutCharacter", SDLK_LEFT, 0, 28},
    {"RightWithoutCharacter", SDLK_RIGHT, 0, 29},
    {"BackspaceWithoutCharacter", SDLK_BACKSPACE, 0, 8},
    {"BackspaceWithCharacter", SDLK_BACKSPACE, 8, 8},
    {"DeleteWithoutCharacter", SDLK_DELETE, 0, 127},
    {"DeleteWithCharacter", SDLK_DELETE, 127, 127},
    {"ShiftAlone", SDLK_LSHIFT, 0, 0},
    {"Return", SDLK_RETURN, 13, 13},
    {"Tab", SDLK_TAB, 9, 9},
    {"LatinSmallAUmlaut", SDLK_WORLD_68, 0xE4, -28},
    {"EuroSignLowByte", SDLK_e, 0x20AC, -84},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScreenKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A click on the field and a typed key come back through the queue as the
// two cursor events; the loop then starts the cursor with the field's
// background as erase colour.
TEST_F(ScreenLoop, FieldClickAndKeyRestartTheCursorThroughTheQueue) {
    Box().setColor(1, 2, 3);  // some other erase colour before the click
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 22, 109);
    pushQuit();
    EXPECT_EQ(runOnce(), "CursLoesch()\nEdit::run()\n");
    EXPECT_TRUE(field.BV_IsAktiv);
    EXPECT_TRUE(win.clicks.empty());
    EXPECT_EQ(CursX, 0) << "the cursor starts only when the loop takes the field's events";
    pushQuit();  // behind the field's two events
    runOnce();
    EXPECT_EQ((std::vector<int>{CursHGr, CursHGg, CursHGb}), (std::vector<int>{222, 222, 222}));
    EXPECT_EQ(CursX, 19);
    EXPECT_EQ(CursY, 106);
    EXPECT_EQ(pixelAt(surface(), 19, 110), kRed);
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);

    pushKey(SDLK_x, 'x');
    pushQuit();
    run();
    EXPECT_EQ(field.BV_Text, "xabc ");
    // One pixel left of the 'b' cell: 20 + 'x' (3) + spacing (1) - 1.
    EXPECT_EQ(CursX, 23);
    EXPECT_EQ(CursY, 106);
    EXPECT_EQ(pixelAt(surface(), 23, 110), kRed);
}

// User events, by the range their code falls in.
struct UserCase {
    const char* name;
    int code;
    std::vector<int> clicks;
    bool repaint;
    bool cursor;  // started at (cx, cy)
    int cx, cy;
    bool colour;  // erase colour set to (r, g, b)
    int r, g, b;
};
// Named in test names and failure messages by its name alone.
void PrintTo(const UserCase& c, std::ostream* os) { *os << c.name; }

class ScreenUserEvents : public ScreenLoopBase, public ::testing::WithParamInterface<UserCase> {};

TEST_P(ScreenUserEvents, CodeRanges) {
    const UserCase& c = GetParam();
    CursHGr = 7, CursHGg = 8, CursHGb = 9;
    // A mark in the window's background that only a repaint removes.
    SDL_Rect mark{kW - 3, 1, 2, 2};
    SDL_FillRect(surface(), &mark, SDL_MapRGB(surface()->format, 0, 255, 0));
    pushUser(c.code);
    pushQuit();
    const std::string out = run();

    EXPECT_EQ(win.clicks, c.clicks);
    EXPECT_EQ(pixelAt(surface(), kW - 2, 2), c.repaint ? kGrey : kGreen);
    EXPECT_EQ(countOf(out, "Box::paint()\n"), c.repaint ? 1 : 0);
    EXPECT_EQ(timerStateForTesting(TimerSlot::Cursor).pending, c.cursor);
    if (c.cursor) {
        EXPECT_EQ(CursX, c.cx);
        EXPECT_EQ(CursY, c.cy);
        if (c.cx < kW && c.cy < kH) {
            EXPECT_EQ(pixelAt(surface(), c.cx, c.cy + 5), kRed);
        }
    } else {
        EXPECT_EQ(CursX, 0);
        EXPECT_EQ(CursY, 0);
    }
    if (c.colour)
        EXPECT_EQ((std::vector<int>{CursHGr, CursHGg, CursHGb}), (std::vector<int>{c.r, c.g, c.b}));
    else
        EXPECT_EQ((std::vector<int>{CursHGr, CursHGg, CursHGb}), (std::vector<int>{7, 8, 9}));
}

const UserCase kUserCases[] = {
    {"ClickCodeZero", 0, {0}, true, false, 0, 0, false, 0, 0, 0},
    {"HighestClickCode", 999999, {999999}, true, false, 0, 0, false, 0, 0, 0},
    {"NegativeClickCode", -5, {-5}, true, false, 0, 0, false, 0, 0, 0},
    {"LowestPosition", 1000000, {}, false, true, 0, 0, false, 0, 0, 0},
    {"Position", 1012034, {}, false, true, 12, 34, false, 0, 0, 0},
    {"HighestPosition", 99999999, {}, false, true, 98999, 999, false, 0, 0, 0},
    {"LowestColourCode", 100000000, {}, false, false, 0, 0, true, -900, 0, 0},
    {"Red", 1255000000, {}, false, false, 0, 0, true, 255, 0, 0},
    {"Colour", 1010020030, {}, false, false, 0, 0, true, 10, 20, 30},
    {"Grey", 1222222222, {}, false, false, 0, 0, true, 222, 222, 222},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScreenUserEvents, ::testing::ValuesIn(kUserCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenLoop, QuitEndsRunAndLeavesLaterEventsQueued) {
    armTimer(TimerSlot::Countdown, 60000, [](Uint32) -> Uint32 { return 0; });  // a countdown running
    pushUser(5);
    pushQuit();
    pushUser(6);
    runOnce();
    EXPECT_EQ(win.clicks, std::vector<int>{5});
    EXPECT_EQ(takeUserCodes(), std::vector<int>{6});
}

TEST_F(ScreenLoop, RunReturnsAtOnceWithoutADisplaySurface) {
    BasicView::BV_screen = nullptr;
    pushUser(5);
    pushQuit();
    runOnce();
    EXPECT_TRUE(win.clicks.empty());
    EXPECT_EQ(takeUserCodes(), std::vector<int>{5}) << "Run took events";
}

// ---------------------------------------------------------------- timers

// What the timer functions below saw; they are plain functions, as timer
// functions are.
struct TimerLog {
    int calls = 0;
    Uint32 sdlThread = 0;
    std::thread::id thread;
    bool watchdog = false;
};
TimerLog gTimerLog;

Uint32 recordAndQuit(Uint32) {
    ++gTimerLog.calls;
    gTimerLog.sdlThread = SDL_ThreadID();
    gTimerLog.thread = std::this_thread::get_id();
    pushQuit();
    return 0;
}

Uint32 countOnly(Uint32) {
    ++gTimerLog.calls;
    return 0;
}

// Ends a loop that would otherwise wait for ever.
Uint32 watchdog(Uint32) {
    gTimerLog.watchdog = true;
    pushQuit();
    return 0;
}

class ScreenTimers : public ScreenLoopBase {
protected:
    void SetUp() override {
        ScreenLoopBase::SetUp();
        gTimerLog = TimerLog{};
    }

    // Waits until a pending timer is due, however long the machine takes.
    static void waitUntilDue() {
        while (nsUntilNextTimer() != 0) SDL_Delay(1);
    }
};

// The loop sleeps with nothing queued until the timer is due, then runs its
// function on its own thread; SDL's timer thread has no part in it.
TEST_F(ScreenTimers, TimerFunctionRunsOnTheLoopThreadOnce) {
    const Uint32 mainSdl = SDL_ThreadID();
    const std::thread::id main = std::this_thread::get_id();
    armTimer(TimerSlot::Countdown, 30, recordAndQuit);
    armTimer(TimerSlot::Cursor, 5000, watchdog);
    run();
    EXPECT_FALSE(gTimerLog.watchdog);
    EXPECT_EQ(gTimerLog.calls, 1) << "a timer runs its function once per arming";
    EXPECT_EQ(gTimerLog.sdlThread, mainSdl);
    EXPECT_EQ(gTimerLog.thread, main);
    EXPECT_FALSE(timerStateForTesting(TimerSlot::Countdown).pending);
}

TEST_F(ScreenTimers, InitLeavesNoSdlTimerThreadRunning) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u) << "classic SDL's timer thread wakes every millisecond";
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

struct ChangedCase {
    const char* name;
    bool rearm;  // re-armed for later (else disarmed) after its time had come
};
// Named in test names and failure messages by its name alone.
void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.name; }

class ScreenChangedTimer : public ScreenTimers, public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(ScreenChangedTimer, OldDeadlineIsForgotten) {
    armTimer(TimerSlot::Countdown, 1, countOnly);
    waitUntilDue();
    if (GetParam().rearm)
        armTimer(TimerSlot::Countdown, 60000, countOnly);
    else
        disarmTimer(TimerSlot::Countdown);
    pushQuit();
    run();
    EXPECT_EQ(gTimerLog.calls, 0);
    EXPECT_EQ(timerStateForTesting(TimerSlot::Countdown).pending, GetParam().rearm);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenChangedTimer,
                         ::testing::Values(ChangedCase{"ReArmed", true}, ChangedCase{"Disarmed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

int gClicksBeforeTick = -1;
Recorder* gWindow = nullptr;
Uint32 noteClicksSoFar(Uint32) {
    gClicksBeforeTick = static_cast<int>(gWindow->clicks.size());
    return 0;
}

TEST_F(ScreenTimers, DueTimerRunsBeforeQueuedClicks) {
    // Forty click codes, each with its full repaint, queued when a tick is
    // due: the tick does not wait for them.
    for (int i = 0; i < 40; ++i) pushUser(7);
    gWindow = &win;
    gClicksBeforeTick = -1;
    armTimer(TimerSlot::Countdown, 1, noteClicksSoFar);
    waitUntilDue();
    pushQuit();
    testing::internal::CaptureStdout();
    win.Run();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gClicksBeforeTick, 0) << "the tick ran after the clicks queued before it";
    EXPECT_EQ(win.clicks.size(), 40u);
}

// The cursor's own blink through the loop: its erasing tick, re-armed with
// a few milliseconds, runs and arms the next for the half second.
TEST_F(ScreenTimers, CursorTickRunsFromTheLoop) {
    testing::internal::CaptureStdout();
    win.CursStart(true, 150, 50);
    testing::internal::GetCapturedStdout();
    armTimer(TimerSlot::Cursor, 5, Curs);  // the pending tick, due sooner
    armTimer(TimerSlot::Countdown, 5000, watchdog);
    waitUntilDue();
    pushQuit();
    const std::string out = run();
    EXPECT_EQ(out, "CursLoesch()\n");
    EXPECT_TRUE(CursShow);
    EXPECT_TRUE(timerStateForTesting(TimerSlot::Cursor).pending);
    EXPECT_EQ(timerStateForTesting(TimerSlot::Cursor).interval, 500u);
    EXPECT_EQ(pixelAt(surface(), 150, 55), kGrey);
}

// Events posted on another thread, through the toolkit's posts (an
// element's user event, then the quit request), reach the sleeping loop.
// That they wake it at once shows only with a display connection to sleep
// on: the end-to-end test of the wake-ups checks it.
TEST_F(ScreenTimers, EventFromAnotherThreadReachesTheLoop) {
    armTimer(TimerSlot::Countdown, 10000, watchdog);
    std::thread poster([] {
        SDL_Delay(30);  // let the loop fall asleep first
        BasicView element;
        element.postUserEvent(5);
        SDL_Event ev{};
        ev.type = SDL_QUIT;
        pushEventAndWake(&ev);
    });
    run();
    poster.join();
    EXPECT_FALSE(gTimerLog.watchdog);
    EXPECT_EQ(win.clicks, std::vector<int>{5});
}

// A window whose contents were lost (uncovered, restored from an icon) is
// shown again as it stands: no repaint, no trace line, nothing changes.
struct LostCase {
    const char* name;
    Uint8 type;
    Uint8 gain, state;  // for SDL_ACTIVEEVENT
};
// Named in test names and failure messages by its name alone.
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class ScreenContentsLost : public ScreenLoopBase, public ::testing::WithParamInterface<LostCase> {};

TEST_P(ScreenContentsLost, PresentsTheSurfaceAsItStands) {
    const LostCase& c = GetParam();
    SDL_Rect mark{kW - 3, 1, 2, 2};  // a repaint would remove it
    SDL_FillRect(surface(), &mark, SDL_MapRGB(surface()->format, 0, 255, 0));
    testing::internal::CaptureStdout();
    win.CursStart(true, 150, 50);
    testing::internal::GetCapturedStdout();
    SDL_Event ev{};
    ev.type = c.type;
    if (c.type == SDL_ACTIVEEVENT) {
        ev.active.gain = c.gain;
        ev.active.state = c.state;
    }
    ASSERT_EQ(SDL_PushEvent(&ev), 0);
    pushQuit();
    EXPECT_EQ(run(), "");
    EXPECT_EQ(pixelAt(surface(), kW - 2, 2), kGreen);
    EXPECT_EQ(pixelAt(surface(), 150, 55), kRed) << "the cursor was left as it was";
    EXPECT_FALSE(CursEnd);
    EXPECT_TRUE(win.clicks.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenContentsLost,
                         ::testing::Values(LostCase{"Expose", SDL_VIDEOEXPOSE, 0, 0},
                                           LostCase{"Restored", SDL_ACTIVEEVENT, 1, SDL_APPACTIVE},
                                           LostCase{"Iconified", SDL_ACTIVEEVENT, 0, SDL_APPACTIVE},
                                           LostCase{"FocusGained", SDL_ACTIVEEVENT, 1, SDL_APPINPUTFOCUS}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- failed set-up

// sdl12-compat stays unusable for the rest of the process after a failed
// SDL_Init (later inits report success but post no events), so the failing
// set-up runs in a child process.
TEST(ScreenInitDeathTest, FailedSetUpReportsAndRunReturns) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            BasicView::BV_screen = nullptr;
            Recorder win;
            alarm(20);  // a loop that waits ends the child instead of the test
            testing::internal::CaptureStdout();
            const bool ok = win.init(100, 100, 32, 0);
            win.Run();  // must return at once
            const std::string out = testing::internal::GetCapturedStdout();
            const bool reported = out.rfind("Kann SDL nicht initialisieren: ", 0) == 0 &&
                                  out.back() == '\n' && countOf(out, "\n") == 1;
            if (ok || BasicView::BV_screen || !reported)
                std::fprintf(stderr, "init gave %d, surface %p, output \"%s\"\n", ok,
                             static_cast<void*>(BasicView::BV_screen), out.c_str());
            std::exit(!ok && !BasicView::BV_screen && reported ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

// SPDX-License-Identifier: MIT
// Shared by the two programs' window tests: a fake clock for the countdown,
// the caption, and pixel checks on the display surface.
#ifndef KESSOLO_APP_FIXTURE_H
#define KESSOLO_APP_FIXTURE_H

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "countdown.h"
#include "fixture.h"
#include "golden.h"
#include "guards.h"
#include "layout.h"
#include "pictures.h"
#include "timer.h"
#include "view.h"

inline Uint32 gFakeNow = 0;
inline Uint32 fakeClock() { return gFakeNow; }

// The status the countdown ended with, if it has: the tests' stand-in for
// the end of the process.
inline std::optional<int> gEndStatus;
inline void recordEnd(int status) { gEndStatus = status; }

inline std::string caption() {
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return title ? title : "";
}

// True when every pixel of the display surface has the colour (r, g, b), as
// the surface shows it.
inline ::testing::AssertionResult wholeSurfaceIs(Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = BasicView::BV_screen;
    if (!s) return ::testing::AssertionFailure() << "no display surface";
    const Rgb want = asShownOn(s, {r, g, b});
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (const Rgb got = pixelAt(s, x, y); got != want)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << rgbText(got) << ", not " << rgbText(want);
    return ::testing::AssertionSuccess();
}

// Runs one countdown tick at the given time on the fake clock.
inline void tickAt(Uint32 now) {
    gFakeNow = now;
    Uhrtick(1);
}

// Handles every queued event the way the event loop does, including the
// events that handling posts, until the queue is empty.
template <class Window>
void pumpEvents(Window& w) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) w.handleEvent(ev);
}

inline void pushMousePress(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = button;
    ev.button.state = SDL_PRESSED;
    ev.button.x = static_cast<Uint16>(x);
    ev.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&ev);
}
inline void pushMousePress(Point p) { pushMousePress(p.x, p.y); }

// The toolkit's start state and a countdown on the fake clock.
class AppTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        gFakeNow = 5000;
        gEndStatus.reset();
        restartCountdownForTesting(fakeClock, recordEnd);
    }
    void TearDown() override {
        disarmTimer(TimerSlot::Countdown);
        restartCountdownForTesting(nullptr, nullptr);
        ToolkitTest::TearDown();
    }
};

#endif

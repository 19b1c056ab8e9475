// SPDX-License-Identifier: MIT
#include "fixture.h"

#include <SDL.h>

#include "pictures.h"
#include "screen.h"
#include "timer.h"
#include "view.h"

void ToolkitTest::resetToolkit() {
    setRevision(Revision::Kessolo);
    BasicView::BV_LangIsGerman = true;
    BasicView::BV_mapLanFile.clear();
    disarmTimer(TimerSlot::Cursor);
    disarmTimer(TimerSlot::Countdown);
    resetCursorForTesting();
}

void ToolkitTest::SetUp() { resetToolkit(); }

void ToolkitTest::TearDown() {
    SDL_Quit();
    // SDL_Quit frees the display surface, so the old pointer must not reach the next test.
    BasicView::BV_screen = nullptr;
    resetToolkit();
}

void WidgetTest::SetUp() {
    ToolkitTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The queue exists only once SDL is up, so it is emptied after SDL_Init and, in TearDown,
    // before SDL_Quit.
    takeUserCodes();
}

void WidgetTest::TearDown() {
    takeUserCodes();
    ToolkitTest::TearDown();
}

StdoutCapture::StdoutCapture() : open_(true) { ::testing::internal::CaptureStdout(); }

StdoutCapture::~StdoutCapture() {
    if (open_) ::testing::internal::GetCapturedStdout();
}

std::string StdoutCapture::take() {
    // Clearing open_ makes a second take() return an empty string and keeps the destructor from
    // ending the capture twice.
    if (!open_) return {};
    open_ = false;
    return ::testing::internal::GetCapturedStdout();
}

// Main-thread timers: a tick whose event cannot be posted because SDL's
// queue is full is posted again once there is room, so it is never lost.
#include "timer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "pictures.h"

namespace {

int gRuns = 0;
Uint32 countRun(Uint32) {
    ++gRuns;
    return 0;
}

class FullQueue : public ::testing::TestWithParam<Uint32> {
protected:
    void SetUp() override {
        gRuns = 0;
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 0) << SDL_GetError();
        takeUserCodes();
    }
    void TearDown() override {
        disarmTimer(TimerSlot::Countdown);
        takeUserCodes();
        SDL_Quit();
    }

    // Fills the queue with user events until SDL refuses one.
    int fill() {
        SDL_Event ev{};
        ev.type = SDL_USEREVENT;
        int pushed = 0;
        while (pushed < 100000 && SDL_PushEvent(&ev) == 0) ++pushed;
        return pushed;
    }

    // Runs the timer events that arrive within `ms`.
    void handleTimerEventsFor(Uint32 ms) {
        const Uint32 end = SDL_GetTicks() + ms;
        while (SDL_GetTicks() < end) {
            SDL_PumpEvents();
            SDL_Event ev;
            while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_EVENTMASK(kTimerEvent)) > 0) runTimerEvent(ev);
            SDL_Delay(2);
        }
    }
};

TEST_P(FullQueue, TickIsPostedOnceThereIsRoom) {
    const int capacity = fill();
    ASSERT_GT(capacity, 0);
    ASSERT_LT(capacity, 100000) << "the queue never filled";
    armTimer(TimerSlot::Countdown, GetParam(), countRun);
    handleTimerEventsFor(GetParam() + 60);
    EXPECT_EQ(gRuns, 0) << "no room yet, so nothing can have arrived";
    EXPECT_TRUE(timerPending(TimerSlot::Countdown));

    takeUserCodes();  // room again
    handleTimerEventsFor(GetParam() + 150);
    EXPECT_EQ(gRuns, 1);
    EXPECT_FALSE(timerPending(TimerSlot::Countdown));
}

// 1 ms is posted at once by the arming call itself; 30 ms by SDL's timer.
INSTANTIATE_TEST_SUITE_P(Delays, FullQueue, ::testing::Values(1u, 30u));

}  // namespace

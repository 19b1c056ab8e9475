// SPDX-License-Identifier: MIT
#include "kessolo.h"

#include <cstdlib>

#include "alarm.h"
#include "countdown.h"
#include "eventwait.h"
#include "streams.h"
#include "timer.h"

Start::Start(const int, const char**) {
    trace("Start::Start()");
    if (!init(220, 110, 0, SDL_HWSURFACE | SDL_HWPALETTE)) return;
    setText("Kessolo");
    SDL_WarpMouse(111, 55);
    setColor(222, 222, 222);
    add(&bx1);
    bx1.add(&rb1);
    bx1.set(5, 5, 210, 100, 1);
    rb1.set("Ziehen in Minuten", 5, 5, 6, 2, 5, 55);
    for (const char* label : kSteepingLabels) rb1.add(label);
    paintall();
    setZges(rb1.GetChoicedText());
    setCountdownWindow({220, 110, nullptr, nullptr});
    armTimer(TimerSlot::Countdown, 1, Uhrtick);
}

Start::~Start() = default;

void Start::OnClick(const int w) {
    if (w == RB1) setZges(rb1.GetChoicedText());
}

void Start::setZges(const std::string s) { Zges = labelToSeconds(s, Zges); }

#ifndef KESSOLO_NO_MAIN
int main(int argc, char** argv) {
    prepareStandardStreams();
    endOnQuitSignals();
    setRevision(Revision::Plain);
    Start w(argc, const_cast<const char**>(argv));
    w.Run();
    endProcessAfterAlarm(0);  // a quit during the red may leave the alarm's helpers at work
}
#endif

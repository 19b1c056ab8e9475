// SPDX-License-Identifier: MIT
#include "kessolo.h"

#include "alarm.h"
#include "countdown.h"
#include "eventwait.h"
#include "streams.h"
#include "timer.h"

namespace {
// Runs the plain tea timer: the constructor opens the window, paints it and starts the countdown,
// and clicks in the radio group reset the steeping time.
constexpr int kWidth = 220;
constexpr int kHeight = 110;
}  // namespace

Start::Start(const int, const char**) {
    trace("Start::Start()");
    // A failed init ends construction here, with no labels added, nothing painted and no countdown
    // timer armed.
    if (!init(kWidth, kHeight, 0, kWindowVideoFlags)) return;
    setText("Kessolo");
    setWindowLookAtStart(*this);
    addSteepingTimes(*this, bx1, rb1, "Ziehen in Minuten");
    paintall();
    setZges(rb1.GetChoicedText());
    setCountdownWindow({kWidth, kHeight, nullptr, nullptr});
    armTimer(TimerSlot::Countdown, 1, Uhrtick);
}

Start::~Start() = default;

void Start::OnClick(const int w) {
    if (w == RB1) setZges(rb1.GetChoicedText());
}

// The current Zges goes in beside the label, since GetChoicedText returns an empty string without
// a valid choice.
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

// SPDX-License-Identifier: MIT
#include "rur1.h"

#include "alarm.h"
#include "countdown.h"
#include "eventwait.h"
#include "streams.h"
#include "timer.h"

const char* const kGroupTitle = "Ziehen in Minuten:";
const char* const kInfoButtonLabel = " qz";

std::string TeeFertig = kAlarmText;
std::string FertigSeit = kReadyText;
int X = 229;
int Y = 119;

const char* const kInfoText =
    "Kessolo Teeuhr\n"
    "Musterstadt, Deutschland\n"
    "\n"
    "E-Mail: kessolo@example.org\n"
    "\n"
    "Über eine kleine Spende freue ich mich.\n"
    "Die Bankdaten schicke ich gern per E-Mail.";

Start::~Start() = default;

// Gets the codes that Screen::handleEvent passes on. It only switches flags or takes over the
// time, because handleEvent calls paintall right after it.
void Start::OnClick(const int w) {
    if (w == BT1) {
        // Swap the steeping times for the info panel, or back.
        const bool showInfo = !tx1.BV_paintIt;
        // Hiding bx1 alone would not keep PaintAll from calling rb1's paint, so both flags change
        // together.
        rb1.BV_paintIt = !showInfo;
        bx1.BV_paintIt = !showInfo;
        tx1.BV_paintIt = showInfo;
    } else if (w == RB1) {
        setZges(rb1.GetChoicedText());
    }
}

void Start::setZges(const std::string s) { Zges = labelToSeconds(s, Zges); }

void assembleWindow(Start& w) {
    setWindowLookAtStart(w);
    // Has to come before the texts: getLanText and Text::set look a translation up when they are
    // called.
    w.setLanFile("rur1.txt");
    TeeFertig = BasicView::getLanText(kAlarmText);
    FertigSeit = readyPattern(kAlarmText);
    w.add(&w.bt1);
    w.bt1.set(kInfoButtonLabel, X - 13, Y - 9, 13, 10, "n");
    addSteepingTimes(w, w.bx1, w.rb1, kGroupTitle);
    w.add(&w.tx1);
    w.tx1.set(kInfoText, 9, 22, 2, "");
    w.tx1.BV_paintIt = false;
    w.paintall();
    // No click has been handled yet, so the group's initial choice is read here, after
    // addSteepingTimes has filled it.
    w.setZges(w.rb1.GetChoicedText());
}

#ifndef KESSOLO_NO_MAIN
int main(int, char**) {
    prepareStandardStreams();
    endOnQuitSignals();
    setRevision(Revision::Kessolo);
    Start w;
    if (w.init(X, Y, 0, kWindowVideoFlags)) {
        assembleWindow(w);
        setCountdownWindow({X, Y, &TeeFertig, &FertigSeit});
        // This only sets a deadline 1 ms ahead; Uhrtick first runs from runDueTimers inside Run.
        armTimer(TimerSlot::Countdown, 1, Uhrtick);
    }
    // After a failed init BV_screen is null and Run returns at once.
    w.Run();
    endProcessAfterAlarm(0);  // a quit during the red may leave the alarm's helpers at work
}
#endif

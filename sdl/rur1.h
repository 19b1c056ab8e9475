// SPDX-License-Identifier: MIT
// Program kessolo: the tea timer with language file and info panel.
#ifndef KESSOLO_RUR1_H
#define KESSOLO_RUR1_H

#include <string>

#include "button.h"
#include "countdown.h"
#include "radbott.h"
#include "screen.h"
#include "text.h"

extern std::string TeeFertig;   // alarm caption, translated at start
extern std::string FertigSeit;  // the notification's body pattern, translated at start
extern int X;                   // window width
extern int Y;                   // window height

// The texts the window shows, as written; a language file translates them.
extern const char* const kGroupTitle;
extern const char* const kInfoButtonLabel;
extern const char* const kInfoText;  // seven lines

class Start : public Screen {
public:
    enum Mask { BT1 = 0, RB1 = 1 };

    Button bt1{BT1};
    RadBottGrup rb1{RB1};
    Box bx1;
    Text tx1;

    ~Start() override;

    void OnClick(const int w) override;
    void setZges(const std::string s);
};

// Everything main does between opening the window and arming the timer:
// language file, widgets, first picture, total time.
void assembleWindow(Start& w);

#endif

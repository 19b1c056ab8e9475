// SPDX-License-Identifier: MIT
// Program kessolo-plain: the tea timer with a fixed caption.
#ifndef KESSOLO_PLAIN_H
#define KESSOLO_PLAIN_H

#include <string>

#include "radbott.h"
#include "screen.h"

class Start : public Screen {
public:
    enum Mask { RB1 = 0 };

    RadBottGrup rb1{RB1};
    Box bx1;

    // Opens and fills the window, paints it and starts the countdown.
    Start(const int argc, const char** argv);
    ~Start() override;

    void OnClick(const int w) override;
    void setZges(const std::string s);
};

#endif

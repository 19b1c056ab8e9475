// SPDX-License-Identifier: MIT
// Button: a push button with a one-line label.
#ifndef KESSOLO_BUTTON_H
#define KESSOLO_BUTTON_H

#include <string>

#include "text.h"
#include "view.h"

class Button : public BasicView {
public:
    Text BT_Text;
    bool BT_TextOnly;  // label only, no background and no frame

    explicit Button(int e);

    void set(std::string text, int x, int y, int w, int h, std::string form);
    void paint();
    bool IfItemKlick(long x, long y);
};

#endif

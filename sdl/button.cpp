// SPDX-License-Identifier: MIT
#include "button.h"

Button::Button(int e) : BT_TextOnly(false) { BV_evUserCode = e; }

void Button::set(std::string text, int x, int y, int w, int h, std::string form) {
    placeBox(x, y, w, h);
    adopt(BT_Text);
    BT_Text.set(text, 0, 3, 1, form);
    // The move comes last because BT_Text.set still needs the characters.
    BV_Text = std::move(text);
    // An 'n' anywhere in form counts, so "un" also drops background and frame.
    BT_TextOnly = form.find('n') != std::string::npos;
}

void Button::paint() {
    if (!BV_paintIt) return;
    if (!BT_TextOnly) {
        setRect(BV_minx, BV_miny, BV_maxx - BV_minx, BV_maxy - BV_miny);
        fillRect();
    }
    BT_Text.paint(1, -1, -1, -1);
    if (!BT_TextOnly) Kasten(0);
}

bool Button::IfItemKlick(long x, long y) {
    // A hidden button posts nothing, even for a click inside its box.
    if (!BV_paintIt || !isIn(x, y)) return false;
    postUserEvent(BV_evUserCode);
    return true;
}

// SPDX-License-Identifier: MIT
#include "edit.h"

#include <cstdio>

#include "codes.h"
#include "streams.h"

Edit::Edit(int)
    : ED_SA(0), ED_x(0), ED_y(0), ED_CurserX(0), ED_CurserY(0), ED_size(0), ED_CurserPos(0), s(0) {}

void Edit::set(std::string text, int x, int y, int h) {
    ED_SA = h;
    BV_Text = std::move(text);
    placeAt(x, y);
    ED_CurserX = BV_StartX - 1;
    ED_CurserY = BV_StartY - 1;
    ED_size = static_cast<int>(BV_Text.size());
    // A shorter text than before must not leave the cursor behind its end.
    if (ED_CurserPos >= ED_size) ED_CurserPos = ED_size > 0 ? ED_size - 1 : 0;
}

void Edit::paint(int r, int g, int b) {
    if (!BV_paintIt) return;
    BV_Rhg = r;
    BV_Ghg = g;
    BV_Bhg = b;
    adopt(ED_Text);
    ED_Text.set(BV_Text, 0, 0, ED_SA, "");
    ED_Text.paint(1, -1, -1, -1);
    BV_minx = BV_StartX;
    BV_miny = BV_StartY;
    BV_maxx = ED_Text.BV_maxx;
    BV_maxy = ED_Text.BV_maxy;
    trace("Edit::paint()");
}

void Edit::run() {
    postUserEvent(cursorColourCode(BV_Rhg, BV_Ghg, BV_Bhg));
    // A position the cursor code cannot carry (left of column 0, for
    // instance when the cursor index points into a two-byte character) would
    // be read as a click code; the cursor is then not started.
    if (cursorPositionFits(ED_CurserX, ED_CurserY)) postUserEvent(cursorAtCode(ED_CurserX, ED_CurserY));
    BV_IsAktiv = true;
    trace("Edit::run()");
}

bool Edit::IfItemKlick(long x, long y) {
    if (!takesClicks() || !isIn(x, y)) return false;
    run();
    return true;
}

bool Edit::IsItemAktiv(const char c) {
    if (!BV_IsAktiv) return false;
    const int code = static_cast<signed char>(c);
    char line[40];
    std::snprintf(line, sizeof line, "Edit::IsItemAktiv() %i", code);
    trace(line);

    const int n = ED_size;
    int& p = ED_CurserPos;
    bool changed = true;
    if (code == kKeyRight) {
        if (p < n - 1) ++p;
    } else if (code == kKeyLeft) {
        if (p > 0) --p;
    } else if (code == kKeyBackspace) {
        if (p > 0) {
            --p;
            BV_Text.erase(static_cast<std::size_t>(p), 1);
            BV_Text.push_back(' ');
        }
    } else if (code == kKeyDelete) {
        if (p < n) {
            BV_Text.erase(static_cast<std::size_t>(p), 1);
            BV_Text.push_back(' ');
        }
    } else if (code >= 49 &&
               code <= 126) {  // from '1': '0' and space cannot be typed, kept as the toolkit defines it
        if (n > 0) {
            BV_Text.insert(static_cast<std::size_t>(p), 1, c);
            BV_Text.erase(static_cast<std::size_t>(n), 1);
            if (p < n - 1) ++p;
        }
    } else {
        changed = false;
    }
    if (changed) {
        ED_Text.BV_Text = BV_Text;
        redraw();
    }
    run();
    return BV_IsAktiv;
}

void Edit::redraw() {
    if (isKessolo()) {
        // The kessolo field clears one row more below the text.
        ++BV_maxy;
        clearView(1);
        --BV_maxy;
    } else {
        clearView(1);
    }
    ED_CurserX = ED_Text.paint(ED_CurserPos, -1, -1, -1);
    BV_maxx = ED_Text.BV_maxx;
    BV_maxy = ED_Text.BV_maxy;
    updateView(1);
}

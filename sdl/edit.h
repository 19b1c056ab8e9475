// SPDX-License-Identifier: MIT
// Edit: a one-line text input of fixed length.
#ifndef KESSOLO_EDIT_H
#define KESSOLO_EDIT_H

#include <string>

#include "text.h"
#include "view.h"

class Edit : public BasicView {
public:
    Text ED_Text;
    int ED_SA;  // glyph size
    int ED_x;   // ED_x, ED_y and s: nothing uses them, kept as the toolkit defines it
    int ED_y;
    int ED_CurserX;
    int ED_CurserY;
    int ED_size;       // capacity; the text keeps this length
    int ED_CurserPos;  // index of the character at the cursor
    char s;

    explicit Edit(int unused = 0);  // the argument does nothing, kept as the toolkit defines it

    void set(std::string s, int x, int y, int h);
    void paint(int r, int g, int b);
    void run();
    bool IfItemKlick(long x, long y);
    bool IsItemAktiv(const char c) override;

private:
    void redraw();
};

#endif

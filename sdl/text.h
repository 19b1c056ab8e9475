// SPDX-License-Identifier: MIT
// Text: a string drawn with the bitmap font, optionally underlined or turned.
#ifndef KESSOLO_TEXT_H
#define KESSOLO_TEXT_H

#include <string>

#include "symbole.h"
#include "view.h"

class Text : public BasicView {
public:
    int TX_posx;  // pen: left column of the next glyph
    int TX_posy;  // top row of the current line
    int TX_abst;  // spacing after every glyph
    int TX_SB;    // width of the glyph drawn last
    int TX_SH;    // height of the glyph drawn last; the line-feed step
    // The pen at the line's start, and the drawing colour as set found it:
    // nothing reads them, kept as the toolkit defines it.
    int TX_posXalt, TX_posYalt;
    int TX_Rmerk, TX_Gmerk, TX_Bmerk;
    int TX_fak;  // glyph size, 1 or 2
    std::string TX_Form;
    unsigned int TX_CursPos;   // byte whose pen x paint reports
    unsigned int TX_CursPosX;  // pen x recorded at that byte
    bool TX_90;                // drawn turned by a quarter
    // How far a line feed steps. A text set once and painted many times
    // (false, the default) steps by the font's height on every paint, so
    // that each paint draws it alike. A text its widget sets anew before
    // every paint (true) steps by the height of the glyph drawn last, which
    // set makes 0: a line feed before its first glyph leaves it in place.
    bool TX_SetEveryPaint;

    Text();

    void set(std::string tex, int px, int py, int h, std::string f);
    int paint(int CursPos, int r, int g, int b);
    void setStartPos(int px, int py);
    void zeichne();
    void lin(GlyphTable bz, unsigned int SA);

private:
    int lineHeight() const;
};

#endif

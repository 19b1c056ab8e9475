// SPDX-License-Identifier: MIT
#include "text.h"

#include "line.h"
#include "streams.h"

Text::Text()
    : TX_posx(0),
      TX_posy(0),
      TX_abst(0),
      TX_SB(0),
      TX_SH(0),
      TX_posXalt(0),
      TX_posYalt(0),
      TX_Rmerk(0),
      TX_Gmerk(0),
      TX_Bmerk(0),
      TX_fak(0),
      TX_CursPos(0),
      TX_CursPosX(0),
      TX_90(false),
      TX_SetEveryPaint(false) {
    setRect(0, 0, 1, 1);
}

void Text::set(std::string tex, int px, int py, int h, std::string f) {
    BV_Text = isKessolo() ? getLanText(std::move(tex)) : std::move(tex);
    TX_Form = std::move(f);
    TX_fak = h;
    placeAt(px, py);
    TX_Rmerk = BV_R3;
    TX_Gmerk = BV_G3;
    TX_Bmerk = BV_B3;
    TX_SB = 0;
    TX_SH = 0;
    TX_abst = 1;
    BV_minx = BV_miny = 999;
    BV_maxx = BV_maxy = 0;
}

int Text::paint(int CursPos, int r, int g, int b) {
    if (!BV_paintIt) return 0;
    TX_CursPos = static_cast<unsigned int>(CursPos);
    // The background is taken but never drawn with (kept as the toolkit defines it).
    if (r >= 0) {
        BV_Rhg = r;
        BV_Ghg = g;
        BV_Bhg = b;
    }
    TX_90 = TX_Form.find("90") != std::string::npos;
    if (TX_90)
        setStartPos(BV_StartY, BV_StartX);
    else
        setStartPos(BV_StartX, BV_StartY);
    zeichne();
    // An underline needs something drawn above it; an empty box would put
    // it along the top row of the window.
    if (TX_Form.find('u') != std::string::npos && BV_minx <= BV_maxx) {
        const Uint8 R = static_cast<Uint8>(BV_R3), G = static_cast<Uint8>(BV_G3),
                    B = static_cast<Uint8>(BV_B3);
        if (TX_90)
            line(BV_screen, R, G, B, BV_maxx, BV_miny, BV_maxx, BV_maxy);
        else
            line(BV_screen, R, G, B, BV_minx, BV_maxy, BV_maxx, BV_maxy);
    }
    if (!isKessolo()) trace("Text::paint()");
    return static_cast<int>(TX_CursPosX - 1);
}

void Text::setStartPos(int px, int py) {
    TX_posx = px;
    TX_posy = py;
    TX_posXalt = px;
    TX_posYalt = py;
}

void Text::zeichne() {
    const bool tildeEscape = isKessolo();
    std::size_t i = 0;
    while (i < BV_Text.size()) {
        if (i == TX_CursPos) TX_CursPosX = static_cast<unsigned int>(TX_posx);
        const CharUnit unit = mapChar(BV_Text, i, tildeEscape);
        switch (unit.kind) {
            case CharUnit::Glyph: lin(*unit.glyph, static_cast<unsigned int>(TX_fak)); break;
            case CharUnit::LineBreak:
                // A new line starts at the text's start, one line height on.
                // Turned text keeps its lines apart the same way, to the right.
                TX_posx = TX_90 ? BV_StartY : BV_StartX;
                TX_posy = TX_posy + (TX_SetEveryPaint ? TX_SH : lineHeight());
                TX_posXalt = TX_posx;
                TX_posYalt = TX_posy;
                break;
            case CharUnit::Nothing: break;
        }
        i += unit.length;
    }
}

int Text::lineHeight() const {
    // Every glyph of a size has the same height, so a line feed steps by the
    // font's height even before the first glyph has been drawn.
    const GlyphTable space = findRecord(symbole::sB, static_cast<unsigned int>(TX_fak));
    return space.empty() ? TX_SH : static_cast<int>(space[2]);
}

void Text::lin(GlyphTable bz, unsigned int SA) {
    const GlyphTable record = findRecord(bz, SA);
    if (record.empty()) return;  // no record of that size: nothing drawn, pen stays
    TX_SH = static_cast<int>(record[2]);
    TX_SB = static_cast<int>(record[3]);
    // Each set pixel is what punkt would plot; the colour is mapped and the
    // surface locked once per glyph rather than once per pixel.
    const Uint32 farbe = SDL_MapRGB(BV_screen->format, static_cast<Uint8>(BV_R3), static_cast<Uint8>(BV_G3),
                                    static_cast<Uint8>(BV_B3));
    SurfaceLock lock(BV_screen);
    const unsigned int* pixel = record.data() + 4;
    for (int y = 0; y < TX_SH; ++y) {
        for (int x = 0; x < TX_SB; ++x, ++pixel) {
            const int px = TX_90 ? TX_posy + y : TX_posx + x;
            const int py = TX_90 ? TX_posx - x : TX_posy + y;
            if (*pixel == 1) putpixel(BV_screen, px, py, farbe);
        }
    }
    // The box grows by every cell of the glyph, drawn or not; its two
    // extreme corners grow it exactly as all the cells would.
    if (TX_SB > 0 && TX_SH > 0) {
        if (TX_90) {
            setMinMax(TX_posy, TX_posx - (TX_SB - 1));
            setMinMax(TX_posy + TX_SH - 1, TX_posx);
        } else {
            setMinMax(TX_posx, TX_posy);
            setMinMax(TX_posx + TX_SB - 1, TX_posy + TX_SH - 1);
        }
    }
    if (TX_90)
        TX_posx -= TX_SB + TX_abst;
    else
        TX_posx += TX_SB + TX_abst;
}

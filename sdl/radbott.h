// SPDX-License-Identifier: MIT
// RadBottGrup: a titled group of radio buttons laid out in columns.
#ifndef KESSOLO_RADBOTT_H
#define KESSOLO_RADBOTT_H

#include <string>
#include <vector>

#include "text.h"
#include "view.h"

class RadBottKnopf : public BasicView {
public:
    // The group's width and height, stored and never drawn with: kept as the
    // toolkit defines it.
    int RK_B;
    int RK_H;
    int RK_SH;  // glyph size of marker and label
    Text Knopf;

    explicit RadBottKnopf(std::string tex);

    void set(int x, int y, int B, int h, int sh);
    void mark();
    void unmark();

private:
    void draw(const char* marker);
};

class RadBottGrup : public BasicView {
public:
    std::vector<RadBottKnopf> RB_array;
    int RB_posx;
    int RB_posy;
    int RB_H;
    int RB_B;
    int RB_fak;
    unsigned int RB_welch;  // selected choice from 1; 0 = none
    short RB_ZeilUmbrI;
    short RB_ZeilUmbr;
    int RB_ZeilUmbrOffset;
    int RB_ZeilUmbrOffsetX;
    int RB_ZeilUmbrMerkY;

    explicit RadBottGrup(int e);

    void set(std::string s, int px, int py, int welcher, int h, short Zeilenumbruch, long ZeilUmbrOffset);
    void add(std::string s);
    void paint();
    bool IfItemKlick(long x, long y);
    int GetChoice() const;
    std::string GetChoicedText() const;
};

#endif

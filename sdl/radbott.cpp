// SPDX-License-Identifier: MIT
#include "radbott.h"

#include "line.h"
#include "streams.h"

namespace {
// Selection markers: a crossed box for the chosen knob, an empty box for the
// others, then a space. The kessolo font reads the boxes as two-byte escapes.
const char* markMarker() { return isKessolo() ? "~0 " : "~ "; }
const char* unmarkMarker() { return isKessolo() ? "~1 " : "# "; }

// Passes both corners of part on, so that the extent of v takes in the whole rectangle.
void growBy(BasicView& v, const BasicView& part) {
    v.setMinMax(part.BV_minx, part.BV_miny);
    v.setMinMax(part.BV_maxx, part.BV_maxy);
}
}  // namespace

// ---------------------------------------------------------------- RadBottKnopf

RadBottKnopf::RadBottKnopf(std::string tex) : RK_B(0), RK_H(0), RK_SH(0) {
    BV_Text = std::move(tex);
    // The label is set anew, marker first, before every paint.
    Knopf.TX_SetEveryPaint = true;
}

// Only stores the geometry and hands the label its parent's settings. The 1 by 1 rectangle is a
// placeholder until draw() reports the real extent of the painted text.
void RadBottKnopf::set(int x, int y, int B, int h, int sh) {
    BV_StartX = x;
    BV_StartY = y;
    adopt(Knopf);
    RK_B = B;
    RK_H = h;
    RK_SH = sh;
    setRect(0, 0, 1, 1);
}

// Marker and label form one string, so the clickable extent covers both. BV_Text keeps the bare
// label, which GetChoicedText() returns without a marker.
void RadBottKnopf::draw(const char* marker) {
    Knopf.set(marker + BV_Text, 0, 0, RK_SH, "");
    Knopf.paint(1, -1, -1, -1);
    growBy(*this, Knopf);
}

void RadBottKnopf::mark() { draw(markMarker()); }

void RadBottKnopf::unmark() { draw(unmarkMarker()); }

// ---------------------------------------------------------------- RadBottGrup

RadBottGrup::RadBottGrup(int e)
    : RB_posx(0),
      RB_posy(0),
      RB_H(0),
      RB_B(0),
      RB_fak(0),
      RB_welch(0),
      RB_ZeilUmbrI(0),
      RB_ZeilUmbr(0),
      RB_ZeilUmbrOffset(0),
      RB_ZeilUmbrOffsetX(0),
      RB_ZeilUmbrMerkY(0) {
    BV_evUserCode = e;
    setRect(0, 0, 1, 1);
}

// welcher is the preset choice counted from 1, Zeilenumbruch the number of buttons in a column and
// ZeilUmbrOffset the distance between columns in pixels. Nothing is laid out before paint().
void RadBottGrup::set(std::string s, int px, int py, int welcher, int h, short Zeilenumbruch,
                      long ZeilUmbrOffset) {
    placeAt(px, py);
    BV_Text = std::move(s);
    RB_welch = static_cast<unsigned int>(welcher);
    RB_fak = h;
    RB_ZeilUmbr = Zeilenumbruch;
    RB_ZeilUmbrOffset = static_cast<int>(ZeilUmbrOffset);
}

// The order of the calls numbers the buttons from 1. The vector may move its elements as it grows,
// so keep no pointer to a button across a call.
void RadBottGrup::add(std::string s) { RB_array.emplace_back(std::move(s)); }

void RadBottGrup::paint() {
    if (!BV_paintIt) return;
    // Only the maximum corner starts again; the minimum stays from the last
    // paint, where the layout put it anyway (kept as the toolkit defines it).
    BV_maxx = 0;
    BV_maxy = 0;
    RB_ZeilUmbrMerkY = 0;
    RB_ZeilUmbrI = 0;
    RB_posx = RB_ZeilUmbrOffsetX = BV_StartX;
    RB_posy = BV_StartY;

    Text title;
    title.TX_SetEveryPaint = true;
    adopt(title);
    title.set(BV_Text, 0, 0, RB_fak, "u");
    title.paint(1, -1, -1, -1);
    growBy(*this, title);
    // The painted title supplies the measures for the buttons, so it has to be painted before they
    // are placed.
    RB_H = title.TX_SH;
    RB_B = title.TX_SB;

    // Row distance is one and a half title heights: a height of 14 gives 21 pixels.
    const int step = Round(RB_H * 1.5);
    RB_posy += step;
    RB_ZeilUmbrMerkY = RB_posy;
    for (std::size_t k = 0; k < RB_array.size(); ++k) {
        RadBottKnopf& button = RB_array[k];
        RB_ZeilUmbrI += 1;
        // Column full: move right and return to the first button row. With 5 per column and an
        // offset of 55, the sixth button starts a second column 55 pixels to the right, and the
        // counter restarts at 1 for it.
        if (RB_ZeilUmbrI > RB_ZeilUmbr) {
            RB_ZeilUmbrOffsetX += RB_ZeilUmbrOffset;
            RB_posx = RB_ZeilUmbrOffsetX;
            RB_posy = RB_ZeilUmbrMerkY;
            RB_ZeilUmbrI = 1;
        }
        button.set(RB_posx, RB_posy, RB_B, RB_H, RB_fak);
        // k counts from 0, RB_welch from 1; a choice of 0 therefore marks no button.
        if (k + 1 == RB_welch)
            button.mark();
        else
            button.unmark();
        RB_posy += step;
        growBy(*this, button);
    }
    trace("RadBottGrup::paint()");
}

bool RadBottGrup::IfItemKlick(long x, long y) {
    if (!takesClicks() || !isIn(x, y)) return false;
    // A click anywhere in the group selects the first knob while none is
    // (kept as the toolkit defines it).
    if (RB_welch == 0) RB_welch = 1;
    for (std::size_t k = 0; k < RB_array.size(); ++k) {
        // Tests against the extents left by the last paint(). A hit only records the choice and
        // posts the group's code; the markers change at the next paint().
        if (RB_array[k].isIn(x, y)) {
            postUserEvent(BV_evUserCode);
            RB_welch = static_cast<unsigned int>(k + 1);
            return true;
        }
    }
    return false;
}

int RadBottGrup::GetChoice() const { return static_cast<int>(RB_welch); }

std::string RadBottGrup::GetChoicedText() const {
    // Without a valid choice there is no label to report.
    if (RB_welch == 0 || RB_welch > RB_array.size()) return std::string();
    return RB_array[RB_welch - 1].BV_Text;
}

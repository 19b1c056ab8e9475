// SPDX-License-Identifier: MIT
#include "view.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "datlist.h"
#include "eventwait.h"
#include "line.h"
#include "outtext.h"
#include "streams.h"
#include "video.h"

namespace {
// Gives elements their geometry, their painting helpers and their translated texts. An element's
// origin is computed from its parent's through two pointers, its bounding box follows from that
// origin or grows point by point, and BV_rect is the scratch rectangle the painting methods fill
// in and then hand to SDL. Painting changes the shared surface, and a separate update shows it.
// The screen, the language table and the language flag are shared by all elements, so one language
// file read through any of them serves the whole program.
Revision gRevision = Revision::Kessolo;

// Elements that have not been placed in a parent yet read this origin.
int gNoParentOrigin = 0;

// Values beyond 16 bits wrap instead of being clamped: a width of -1 becomes 65535 in cutU16.
Sint16 cut16(int v) { return static_cast<Sint16>(v); }
Uint16 cutU16(int v) { return static_cast<Uint16>(v); }

// A text takes one line of the language file, so '#' stands for a line break inside it. Keys are
// converted too, since they are looked up by the text with its real line feeds.
void hashToLineFeed(std::string& s) {
    for (char& c : s)
        if (c == '#') c = '\n';
}
}  // namespace

void setRevision(Revision r) { gRevision = r; }
Revision revision() { return gRevision; }

// fillRect reads the surface's format, so this must be set before an element clears itself.
SDL_Surface* BasicView::BV_screen = nullptr;
std::map<std::string, std::string> BasicView::BV_mapLanFile;
bool BasicView::BV_LangIsGerman = true;

// The box starts inside out (999 down to 0), so isIn refuses every point until a box is set. The
// first setMinMax(40, 30) then pulls both corners to (40, 30).
BasicView::BasicView()
    : BV_ev(),
      BV_evUserCode(0),
      BV_minx(999),
      BV_miny(999),
      BV_maxx(0),
      BV_maxy(0),
      BV_StartX(0),
      BV_StartY(0),
      BV_StartXDad(&gNoParentOrigin),
      BV_StartYDad(&gNoParentOrigin),
      BV_rect(),
      BV_IsAktiv(false),
      BV_paintIt(true),
      BV_Rhg(255),
      BV_Ghg(255),
      BV_Bhg(255),
      BV_R3(0),
      BV_G3(0),
      BV_B3(0) {}

BasicView::~BasicView() = default;

bool BasicView::IsItemAktiv(const char) { return BV_IsAktiv; }

// Only the addresses are kept: the parent must outlive the child and stay where it is in memory.
void BasicView::adopt(BasicView& child) {
    child.BV_StartXDad = &BV_StartX;
    child.BV_StartYDad = &BV_StartY;
}

// The parent's origin is read at this moment. Place the parent first, and place the children again
// after it moves.
void BasicView::placeAt(int x, int y) {
    BV_StartX = *BV_StartXDad + x;
    BV_StartY = *BV_StartYDad + y;
}

void BasicView::placeBox(int x, int y, int w, int h) {
    placeAt(x, y);
    BV_minx = BV_StartX;
    BV_miny = BV_StartY;
    BV_maxx = BV_StartX + w;
    BV_maxy = BV_StartY + h;
}

void BasicView::setRect(int x, int y, int w, int h) {
    BV_rect.x = cut16(x);
    BV_rect.y = cut16(y);
    BV_rect.w = cutU16(w);
    BV_rect.h = cutU16(h);
}

void BasicView::fillRect() {
    SDL_Rect r = BV_rect;  // SDL clips the rectangle it is given in place
    SDL_FillRect(BV_screen, &r,
                 SDL_MapRGB(BV_screen->format, static_cast<Uint8>(BV_Rhg), static_cast<Uint8>(BV_Ghg),
                            static_cast<Uint8>(BV_Bhg)));
}

// Both ends are tested on their own, not with else, because the first point has to set the minimum
// and the maximum.
void BasicView::setMinMax(long x, long y) {
    if (x < BV_minx) BV_minx = x;
    if (y < BV_miny) BV_miny = y;
    if (x > BV_maxx) BV_maxx = x;
    if (y > BV_maxy) BV_maxy = y;
    setRect(BV_minx, BV_miny, BV_maxx - BV_minx, BV_maxy - BV_miny);
}

bool BasicView::isIn(long x, long y) const {
    return BV_minx <= x && x <= BV_maxx && BV_miny <= y && y <= BV_maxy;
}

// Works on whatever BV_rect holds and leaves it enlarged, so a second call draws further out. With
// x 10, w 20 and Offset 2, the frame runs from 8 to 32.
void BasicView::Kasten(int Offset) {
    BV_rect.x = cut16(BV_rect.x - Offset);
    BV_rect.y = cut16(BV_rect.y - Offset);
    BV_rect.w = cutU16(BV_rect.w + 2 * Offset);
    BV_rect.h = cutU16(BV_rect.h + 2 * Offset);
    const int x = BV_rect.x, y = BV_rect.y, w = BV_rect.w, h = BV_rect.h;
    line(BV_screen, 0, 0, 0, x, y, x + w, y);
    line(BV_screen, 0, 0, 0, x + w, y, x + w, y + h);
    line(BV_screen, 0, 0, 0, x + w, y + h, x, y + h);
    line(BV_screen, 0, 0, 0, x, y + h, x, y);
}

void BasicView::clearView(const int o) {
    setRect(BV_minx - o, BV_miny - o, (BV_maxx - BV_minx) + 2 * o, (BV_maxy - BV_miny) + 2 * o);
    fillRect();
}

void BasicView::updateView(const int o) {
    setRect(BV_minx - o, BV_miny - o, (BV_maxx - BV_minx) + 2 * o, (BV_maxy - BV_miny) + 2 * o);
    updateRectClipped(BV_screen, BV_rect.x, BV_rect.y, BV_rect.w, BV_rect.h);
}

void BasicView::FlipScreen() { SDL_Flip(BV_screen); }

void BasicView::setText(const std::string s) { BV_Text = s; }

void BasicView::postUserEvent(int code) {
    BV_ev.type = SDL_USEREVENT;
    BV_ev.user.code = code;
    BV_ev.user.data1 = nullptr;
    BV_ev.user.data2 = nullptr;
    pushEventAndWake(&BV_ev);
}

namespace {
// The one line on standard error that says the file was not read.
void refuseLanFile(const std::string& name, const char* why) {
    const std::string line = textToUtf8(name) + " nicht gelesen: " + why;
    writeLineIfRoom(STDERR_FILENO, line.data(), line.size());
}
}  // namespace

// The result is true on every path, so it tells nothing about success; a file that does not open
// is passed over without a message.
bool BasicView::setLanFile(std::string name) {
    File f;
    f.OpenRegular(name);
    if (!f.IsOpen()) return true;
    // Every text stays untranslated unless the whole file was read.
    const char* refused = nullptr;
    try {
        std::map<std::string, std::string> table;
        // The size first, so that a large file is not read at all; then what
        // was read, for a file that grows meanwhile.
        long long read = f.Size();
        bool first = true;
        while (read <= kMaxLanFileBytes && !f.FI_EOF) {
            std::string key = f.ReadLine();
            // An editor that saves UTF-8 with a byte-order mark puts it in
            // front of the first key; it is no part of the text.
            if (first && key.compare(0, 3, "\xEF\xBB\xBF") == 0) key.erase(0, 3);
            first = false;
            std::string value = f.ReadLine();
            hashToLineFeed(key);
            hashToLineFeed(value);
            // When a key occurs twice in the file, the later value wins.
            table[key] = value;
            read = std::ftell(f.Get());
        }
        if (read > kMaxLanFileBytes) {
            refused = "größer als 1 MiB";
        } else {
            // Entries merge into what an earlier file left, replacing equal keys. The flag changes
            // last, so if memory runs out while the first file is merged, texts still come back
            // untranslated.
            for (auto& [key, value] : table) BV_mapLanFile[key] = std::move(value);
            BV_LangIsGerman = false;
        }
    } catch (const std::bad_alloc&) {
        refused = "zu wenig Speicher";
    }
    f.Close();
    if (refused) refuseLanFile(name, refused);
    return true;
}

// Uses find, so that asking adds no entry to the table.
bool BasicView::hasLanText(const std::string& text) {
    if (BV_LangIsGerman) return false;
    const auto found = BV_mapLanFile.find(text);
    return found != BV_mapLanFile.end() && !found->second.empty();
}

std::string BasicView::getLanText(std::string text) {
    if (BV_LangIsGerman) return text;
    // An unknown text is entered here with an empty value, which the next line treats as
    // untranslated; a lookup can therefore change the shared table.
    const std::string& value = BV_mapLanFile[text];
    return value.empty() ? text : value;
}

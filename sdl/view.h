// SPDX-License-Identifier: MIT
// BasicView, the base of every element; the toolkit's revision and its
// language table.
#ifndef KESSOLO_VIEW_H
#define KESSOLO_VIEW_H

#include <SDL.h>

#include <map>
#include <string>

// The toolkit serves two programs that differ in a few details. Each program
// chooses its revision at the start of main, before any element exists.
enum class Revision { Kessolo, Plain };
void setRevision(Revision r);
Revision revision();
inline bool isKessolo() { return revision() == Revision::Kessolo; }

class BasicView {
public:
    SDL_Event BV_ev;                         // own event record, used to post user events
    int BV_evUserCode;                       // code posted when the element is clicked
    int BV_minx, BV_miny, BV_maxx, BV_maxy;  // bounding box, all edges inside
    int BV_StartX, BV_StartY;                // absolute origin in window pixels
    int* BV_StartXDad;                       // parent's BV_StartX (not owned)
    int* BV_StartYDad;                       // parent's BV_StartY (not owned)
    SDL_Rect BV_rect;
    std::string BV_Text;
    bool BV_IsAktiv;             // has the keyboard
    bool BV_paintIt;             // is painted (and, in kessolo, hit by clicks)
    int BV_Rhg, BV_Ghg, BV_Bhg;  // background colour
    int BV_R3, BV_G3, BV_B3;     // drawing colour

    static SDL_Surface* BV_screen;
    static std::map<std::string, std::string> BV_mapLanFile;
    static bool BV_LangIsGerman;

    BasicView();
    BasicView(const BasicView&) = default;
    BasicView& operator=(const BasicView&) = default;
    virtual ~BasicView();

    virtual bool IsItemAktiv(const char c);

    // Makes `child` place itself relative to this element's origin.
    void adopt(BasicView& child);

    void setMinMax(long x, long y);
    bool isIn(long x, long y) const;
    // Whether clicks reach the element: in kessolo a hidden element (one
    // that is not painted) refuses them, in kessolo-plain it takes them.
    bool takesClicks() const { return BV_paintIt || !isKessolo(); }
    void Kasten(int Offset);
    void clearView(const int o);
    void updateView(const int o);
    void FlipScreen();
    void setText(const std::string s);
    // Fills BV_ev as a user event with `code` and posts it; the post wakes
    // the event loop, so it may come from any thread (with an element that
    // only that thread posts from).
    void postUserEvent(int code);

    bool setLanFile(std::string name);
    static std::string getLanText(std::string text);
    // True when a language file was read and translates `text` (a line
    // after it that is not empty).
    static bool hasLanText(const std::string& text);

protected:
    // Puts the element's origin (x, y) from its parent's origin.
    void placeAt(int x, int y);
    // placeAt(x, y), and the bounding box from there w pixels right and h
    // pixels down (both edges inside).
    void placeBox(int x, int y, int w, int h);
    // Sets BV_rect from a rectangle, each value cut to 16 bits.
    void setRect(int x, int y, int w, int h);
    // Fills BV_rect on BV_screen with the background colour.
    void fillRect();
};

#endif

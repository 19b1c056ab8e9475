// SPDX-License-Identifier: MIT
// Box, the container; Screen, the window with its event loop; the text cursor.
#ifndef KESSOLO_SCREEN_H
#define KESSOLO_SCREEN_H

#include <string>
#include <type_traits>
#include <vector>

#include "view.h"

class Text;
class RadBottGrup;
class Edit;
class Button;

class Box : public BasicView {
public:
    std::vector<Text*> BX_ArrayTX;
    std::vector<Box*> BX_ArrayBX;
    std::vector<RadBottGrup*> BX_ArrayRB;
    std::vector<Edit*> BX_ArrayED;
    std::vector<Button*> BX_ArrayBT;
    int BX_BoxStile;  // 1: framed

    Box();
    ~Box() override;

    // Adopts the element and lists it with the others of its kind, in the
    // order added: add(&text), add(&box), add(&group), ...
    template <class Child>
    void add(Child* c);

    void set(const int x, const int y, const int w, const int h, const int r);
    void setColor(int r, int g, int b);
    void clear();
    virtual void paint();
    void PaintAll();
    bool IfItemKlick(long x, long y);
    bool IsItemAktiv(const char c) override;
    void AllesDeaktivieren();
};

template <class Child>
void Box::add(Child* c) {
    adopt(*c);
    if constexpr (std::is_base_of_v<Text, Child>)
        BX_ArrayTX.push_back(c);
    else if constexpr (std::is_base_of_v<Box, Child>)
        BX_ArrayBX.push_back(c);
    else if constexpr (std::is_base_of_v<RadBottGrup, Child>)
        BX_ArrayRB.push_back(c);
    else if constexpr (std::is_base_of_v<Edit, Child>)
        BX_ArrayED.push_back(c);
    else if constexpr (std::is_base_of_v<Button, Child>)
        BX_ArrayBT.push_back(c);
    else
        static_assert(sizeof(Child) == 0, "a Box holds Text, Box, RadBottGrup, Edit and Button");
}

// The text cursor: a red vertical line that blinks at one place.
extern int CursX, CursY;               // where it is shown (top end)
extern int CursXm, CursYm;             // where it was last drawn
extern int CursGr;                     // height
extern bool CursShow;                  // next tick draws (true) or erases (false)
extern bool CursEnd;                   // next erasing tick ends the blinking
extern int CursHGr, CursHGg, CursHGb;  // erase colour

Uint32 Curs(Uint32 interval);
void CursLoesch();

// For tests: the cursor's variables back to the values the program starts
// with.
void resetCursorForTesting();

class Screen : public Box {
public:
    Screen();
    ~Screen() override;

    bool init(int w, int h, int bpp, Uint32 flags);
    void Run();
    virtual void OnMouseButtonDown(const int x, const int y);
    virtual void OnClick(const int welches);
    virtual void OnKeyDown(const int key, const char c);
    void paintall();
    void suchItem(const long x, const long y);
    void suchItemTAB(const char c);
    void setText(const std::string s);
    void CursStart(bool end, int x, int y);

    // Handles one event as Run does; false when Run would return.
    bool handleEvent(const SDL_Event& ev);
};

#endif

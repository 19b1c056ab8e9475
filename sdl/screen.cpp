// SPDX-License-Identifier: MIT
#include "screen.h"

#include <string>

#include "button.h"
#include "codes.h"
#include "desktop.h"
#include "edit.h"
#include "eventwait.h"
#include "line.h"
#include "radbott.h"
#include "streams.h"
#include "text.h"
#include "timer.h"
#include "video.h"
#include "window.h"

// ---------------------------------------------------------------- Box

Box::Box() : BX_BoxStile(0) {}

Box::~Box() = default;

void Box::set(const int x, const int y, const int w, const int h, const int r) {
    placeBox(x, y, w, h);
    setRect(BV_minx, BV_miny, BV_maxx - BV_minx, BV_maxy - BV_miny);
    BX_BoxStile = r;
}

// The cursor is erased by drawing over it, so its erase colour follows the background. That colour
// is shared by all boxes: the last call wins until a cursor colour event replaces it.
void Box::setColor(int r, int g, int b) {
    BV_Rhg = r;
    BV_Ghg = g;
    BV_Bhg = b;
    CursHGr = r;
    CursHGg = g;
    CursHGb = b;
}

void Box::clear() { fillRect(); }

void Box::paint() {
    if (!BV_paintIt) return;
    clear();
    if (BX_BoxStile == 1) Kasten(0);
    trace("Box::paint()");
}

// Does not look at this box's own BV_paintIt. The children of a hidden box are still asked to
// paint, and each has to be hidden by its own flag.
void Box::PaintAll() {
    for (Text* t : BX_ArrayTX) t->paint(1, BV_Rhg, BV_Ghg, BV_Bhg);
    for (RadBottGrup* g : BX_ArrayRB) g->paint();
    for (Edit* e : BX_ArrayED) e->paint(BV_Rhg, BV_Ghg, BV_Bhg);
    if (isKessolo())
        for (Button* b : BX_ArrayBT) b->paint();
    for (Box* b : BX_ArrayBX) {
        // The box fills its background first; the other way round it would cover its own children.
        b->paint();
        b->PaintAll();
    }
}

// Returns true as soon as one child takes the click, so where children overlap, groups win over
// edit fields, then buttons, then nested boxes, each kind in the order added.
bool Box::IfItemKlick(long x, long y) {
    if (!takesClicks() || !isIn(x, y)) return false;
    // Runs before any child is asked, so a click that hits no field still leaves the earlier one
    // inactive.
    AllesDeaktivieren();
    for (RadBottGrup* g : BX_ArrayRB) {
        if (g->IfItemKlick(x, y)) {
            // Wipes the whole box, children included; they show again with the next paintall.
            clear();
            return true;
        }
    }
    for (Edit* e : BX_ArrayED)
        if (e->IfItemKlick(x, y)) return true;
    if (isKessolo())
        for (Button* b : BX_ArrayBT)
            if (b->IfItemKlick(x, y)) return true;
    for (Box* b : BX_ArrayBX)
        if (b->IfItemKlick(x, y)) return true;
    return false;
}

// Offers the character to the edit fields, nested ones last, and stops at the first that reports
// true.
bool Box::IsItemAktiv(const char c) {
    for (Edit* e : BX_ArrayED)
        if (e->IsItemAktiv(c)) return true;
    for (Box* b : BX_ArrayBX)
        if (b->IsItemAktiv(c)) return true;
    return false;
}

void Box::AllesDeaktivieren() {
    for (Edit* e : BX_ArrayED) e->BV_IsAktiv = false;
    for (Box* b : BX_ArrayBX) b->AllesDeaktivieren();
}

// ---------------------------------------------------------------- text cursor

namespace {
// The cursor's height at start.
constexpr int kCursorHeight = 10;
}  // namespace

int CursX = 0, CursY = 0;
int CursXm = 0, CursYm = 0;
int CursGr = kCursorHeight;
bool CursShow = false;
bool CursEnd = false;
int CursHGr = 0, CursHGg = 0, CursHGb = 0;

// Leaves the Cursor timer slot alone: a tick already armed still comes.
void resetCursorForTesting() {
    CursX = CursY = 0;
    CursXm = CursYm = 0;
    CursGr = kCursorHeight;
    CursShow = false;
    CursEnd = false;
    CursHGr = CursHGg = CursHGb = 0;
}

// One blink step: it draws or erases, flips CursShow and arms itself again, giving 500 ms on and
// 500 ms off. runDueTimers ignores the returned value, so the blinking goes on only through
// armTimer.
Uint32 Curs(Uint32) {
    SDL_Surface* screen = BasicView::BV_screen;
    if (CursShow) {
        if (screen) {
            line(screen, 255, 0, 0, CursX, CursY, CursX, CursY + CursGr);
            updateRectClipped(screen, CursX, CursY, 1, CursGr);
        }
        // Remembers where the line was drawn, since CursX and CursY may have moved on by the time
        // CursLoesch erases it.
        CursXm = CursX;
        CursYm = CursY;
        CursShow = false;
        armTimer(TimerSlot::Cursor, 500, Curs);
        return 0;
    }
    CursLoesch();
    CursShow = true;
    // The end requested by CursStart(false, ...) takes effect here: the slot is not armed again
    // and the request is used up.
    if (CursEnd) {
        CursEnd = false;
        return 0;
    }
    armTimer(TimerSlot::Cursor, 500, Curs);
    return 0;
}

void CursLoesch() {
    if (SDL_Surface* screen = BasicView::BV_screen) {
        line(screen, static_cast<Uint8>(CursHGr), static_cast<Uint8>(CursHGg), static_cast<Uint8>(CursHGb),
             CursXm, CursYm, CursXm, CursYm + CursGr);
        updateRectClipped(screen, CursX, CursY, 1, CursGr);
    }
    trace("CursLoesch()");
}

// ---------------------------------------------------------------- Screen

namespace {
// The character a key press hands to the widgets: the low byte of its
// Unicode value, or, for the editing keys that carry none, the code the
// edit field expects.
char keyCharacter(const SDL_keysym& key) {
    // A value above 255 loses its upper part: 0x20AC becomes 0xAC.
    if (key.unicode != 0) return static_cast<char>(key.unicode & 0xFF);
    switch (key.sym) {
        case SDLK_LEFT: return kKeyLeft;
        case SDLK_RIGHT: return kKeyRight;
        case SDLK_BACKSPACE: return kKeyBackspace;
        case SDLK_DELETE: return kKeyDelete;
        // Keys without a character, such as Shift, give 0, which suchItemTAB still passes to the
        // widgets.
        default: return 0;
    }
}
}  // namespace

Screen::Screen() = default;

Screen::~Screen() = default;

bool Screen::init(int w, int h, int bpp, Uint32 flags) {
    BV_screen = openWindow(w, h, bpp, flags);
    // BV_screen stays null here, which Run and paintall test before they do anything.
    if (!BV_screen) return false;
    // SDL 1.2 fills keysym.unicode only after this call; without it keyCharacter would see 0 for
    // every key.
    SDL_EnableUNICODE(1);
    // A held key repeats after 555 ms, then every 111 ms.
    SDL_EnableKeyRepeat(555, 111);
    BV_StartX = BV_StartY = 0;
    BV_StartXDad = &BV_StartX;
    BV_StartYDad = &BV_StartY;
    set(0, 0, w, h, 0);
    return true;
}

void Screen::Run() {
    // Without a window there is nothing to wait for.
    if (!BV_screen) return;
    // The destructor reports the end of the loop on every return below.
    struct Running {
        Running() { eventLoopRunning(true); }
        ~Running() { eventLoopRunning(false); }
    } const running;
    for (;;) {
        // A timer that came due runs before the next event, so that a burst
        // of clicks, each with its repaint, cannot hold a tick back.
        if (quitSignalled()) return;
        runDueTimers();
        const bool queued = waitForEventOrTimer();
        // Asked again because the signal may have arrived during the wait.
        if (quitSignalled()) return;
        // Woken by a timer, not an event: going on to SDL_WaitEvent would block and hold the tick
        // back.
        if (!queued) continue;
        if (SDL_WaitEvent(&BV_ev) == 0) return;
        if (!handleEvent(BV_ev)) return;
    }
}

bool Screen::handleEvent(const SDL_Event& received) {
    const SDL_Event ev = received;  // widgets may post from their own records meanwhile
    switch (ev.type) {
        case SDL_KEYDOWN: {
            if (isKessolo()) trace("ASD");
            const SDLKey sym = ev.key.keysym.sym;
            // The up and down arrows go to OnKeyDown alone and never reach the edit fields.
            if (sym == SDLK_UP || sym == SDLK_DOWN)
                OnKeyDown(sym, '0');
            else
                suchItemTAB(keyCharacter(ev.key.keysym));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Only the left button reaches the widgets, while OnMouseButtonDown hears of every
            // button, after them.
            if (ev.button.button == SDL_BUTTON_LEFT) suchItem(ev.button.x, ev.button.y);
            OnMouseButtonDown(ev.button.x, ev.button.y);
            break;
        case SDL_QUIT: return false;
        case SDL_USEREVENT: {
            const int code = ev.user.code;
            // User events share one number range: codes for cursor colour and cursor place are
            // sorted out first, and what remains counts as a widget's click code.
            if (isCursorColourCode(code)) {
                const CursorColour colour = cursorColourOf(code);
                CursHGr = colour.r;
                CursHGg = colour.g;
                CursHGb = colour.b;
            } else if (isCursorAtCode(code)) {
                const CursorAt at = cursorAtOf(code);
                CursStart(true, at.x, at.y);
            } else {
                OnClick(code);
                // Repaints after each click code, so OnClick need not draw.
                paintall();
            }
            break;
        }
        case SDL_VIDEOEXPOSE: presentAgain(BV_screen); break;
        case SDL_ACTIVEEVENT:
            // Only a return from the iconified state counts; gaining mouse or keyboard focus
            // leaves the picture as it is.
            if ((ev.active.state & SDL_APPACTIVE) && ev.active.gain) presentAgain(BV_screen);
            break;
        default: break;
    }
    return true;
}

void Screen::OnMouseButtonDown(const int, const int) {}
void Screen::OnClick(const int) {}
void Screen::OnKeyDown(const int, const char) {}

void Screen::paintall() {
    if (!BV_screen) return;
    // Calls clear, not paint, so the window's background is filled whatever its own BV_paintIt
    // says.
    clear();
    PaintAll();
    FlipScreen();
}

void Screen::suchItem(const long x, const long y) {
    // The old cursor goes before the click is handed out; a new one starts later, when handleEvent
    // meets a cursor place code.
    CursStart(false, 0, 0);
    IfItemKlick(x, y);
}

void Screen::suchItemTAB(const char c) {
    CursStart(false, 0, 0);
    if (IsItemAktiv(c)) return;
    for (Box* b : BX_ArrayBX)
        if (b->IsItemAktiv(c)) return;
}

void Screen::setText(const std::string s) { setWindowCaption(s.c_str()); }

// With end true the cursor starts at x, y; with false it stops and x, y are ignored.
void Screen::CursStart(bool end, int x, int y) {
    if (end) {
        // Withdraws a stop whose last tick is still due, which would otherwise end the new
        // blinking.
        CursEnd = false;
        CursShow = true;
        CursX = x;
        CursY = y;
        // Draws at once and arms the one Cursor slot anew, replacing a pending tick, so two blink
        // rhythms cannot run side by side.
        Curs(1);
    } else {
        // The line is erased right away, but a pending tick is not disarmed. With CursShow false
        // that tick erases once more, finds CursEnd set and stops.
        CursEnd = true;
        CursShow = false;
        CursLoesch();
    }
}

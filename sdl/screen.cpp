#include "screen.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "button.h"
#include "desktop.h"
#include "edit.h"
#include "eventwait.h"
#include "line.h"
#include "radbott.h"
#include "text.h"
#include "timer.h"

// ---------------------------------------------------------------- Box

Box::Box() : BX_BoxStile(0) {}

Box::~Box() = default;

void Box::set(const int x, const int y, const int w, const int h, const int r) {
    placeBox(x, y, w, h);
    setRect(BV_minx, BV_miny, BV_maxx - BV_minx, BV_maxy - BV_miny);
    BX_BoxStile = r;
}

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

void Box::PaintAll() {
    for (Text* t : BX_ArrayTX) t->paint(1, BV_Rhg, BV_Ghg, BV_Bhg);
    for (RadBottGrup* g : BX_ArrayRB) g->paint();
    for (Edit* e : BX_ArrayED) e->paint(BV_Rhg, BV_Ghg, BV_Bhg);
    if (isKessolo())
        for (Button* b : BX_ArrayBT) b->paint();
    for (Box* b : BX_ArrayBX) {
        b->paint();
        b->PaintAll();
    }
}

bool Box::IfItemKlick(long x, long y) {
    if (isKessolo() && !BV_paintIt) return false;
    if (!isIn(x, y)) return false;
    AllesDeaktivieren();
    for (RadBottGrup* g : BX_ArrayRB) {
        if (g->IfItemKlick(x, y)) {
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

int CursX = 0, CursY = 0;
int CursXm = 0, CursYm = 0;
int CursGr = 10;
bool CursShow = false;
bool CursEnd = false;
int CursHGr = 0, CursHGg = 0, CursHGb = 0;

Uint32 Curs(Uint32) {
    SDL_Surface* screen = BasicView::BV_screen;
    if (CursShow) {
        if (screen) {
            line(screen, 255, 0, 0, CursX, CursY, CursX, CursY + CursGr);
            updateRectClipped(screen, CursX, CursY, 1, CursGr);
        }
        CursXm = CursX;
        CursYm = CursY;
        CursShow = false;
        armTimer(TimerSlot::Cursor, 500, Curs);
        return 0;
    }
    CursLoesch();
    CursShow = true;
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
    if (key.unicode != 0) return static_cast<char>(key.unicode & 0xFF);
    switch (key.sym) {
        case SDLK_LEFT: return 28;
        case SDLK_RIGHT: return 29;
        case SDLK_BACKSPACE: return 8;
        case SDLK_DELETE: return 127;
        default: return 0;
    }
}
}  // namespace

Screen::Screen() = default;

Screen::~Screen() = default;

namespace {
// With SDL 1.2 on top of SDL2, a window this small would otherwise be shown
// through an OpenGL renderer, which costs about 90 MB and a thread per core.
// The window is drawn pixel by pixel anyway, so SDL2's plain framebuffer
// does. A setting the user made stays as it is.
void preferLightPresentation() {
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
}

// SDL2 grabs the pointer when it takes a press and lets go when it takes the
// release. When the program takes them late, a click made outside the window
// in between is delivered to the window with its position pulled in to the
// nearest edge: past the bottom-right corner, onto the info button. SDL 1.2
// never grabbed on a press; the X server's own grab for a held button already
// sends the release to the window.
// SDL2 also drops a press that comes within 10 ms of the window getting the
// keyboard focus, so that the click that focuses a window does nothing else.
// Under a click-to-focus window manager that swallows the one click a user
// makes on the timer while another window is in front; SDL 1.2 took it.
// A setting the user made stays as it is.
void keepPressesToTheWindow() {
    setenv("SDL_MOUSE_AUTO_CAPTURE", "0", 0);
    setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 0);
}

// sdl12-compat can show the window larger (SDL12COMPAT_WINDOW_SCALING) but
// blows it up with linear filtering by default, which blurs the pixel font;
// nearest neighbour keeps every pixel a sharp square. A desktop that
// announces an integer scale through GDK_SCALE (2, 3 or 4) gets the window
// at that scale. Settings the user made stay as they are. Classic SDL reads
// neither variable and cannot scale.
void scaleLikeTheDesktop() {
    if (!std::getenv("SDL12COMPAT_WINDOW_SCALING")) {
        const char* desktop = std::getenv("GDK_SCALE");
        if (desktop && (std::strcmp(desktop, "2") == 0 || std::strcmp(desktop, "3") == 0 ||
                        std::strcmp(desktop, "4") == 0))
            setenv("SDL12COMPAT_WINDOW_SCALING", desktop, 1);
    }
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
}

// True when SDL, asked for no driver in particular, settled on one that
// shows nothing: with no display reachable, SDL2 under SDL 1.2 falls back to
// its off-screen driver, and the program would run unseen.
bool onInvisibleDriver() {
    if (std::getenv("SDL_VIDEODRIVER")) return false;
    char name[32] = "";
    if (!SDL_VideoDriverName(name, sizeof name)) return false;
    return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0;
}

// The classic SDL 1.2 library (1.2.15 and before; sdl12-compat counts on
// from 1.2.50).
bool isClassicSdl() {
    const SDL_version* v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch < 50;
}

// The video drivers of the classic library that show a window or the
// framebuffer, in the order it tries them itself. It goes on to its text-art
// drivers (aalib, caca) when none of these starts, and those take over the
// terminal the moment they start, before the program could refuse them.
const char* const kClassicDisplayDrivers[] = {"x11",   "dga", "nanox", "fbcon",  "directfb",
                                              "ps2gs", "ps3", "ggi",   "svgalib"};

enum class VideoStart { Started, Failed, NoDisplay };

// SDL_Init of the timer and the video. A driver the user named is used as
// named; otherwise only the drivers that show the window count.
VideoStart startVideo() {
    const Uint32 subsystems = SDL_INIT_TIMER | SDL_INIT_VIDEO;
    if (std::getenv("SDL_VIDEODRIVER") || !isClassicSdl()) {
        if (SDL_Init(subsystems) < 0) return VideoStart::Failed;
        return onInvisibleDriver() ? VideoStart::NoDisplay : VideoStart::Started;
    }
    // The library reads the variable in SDL_Init only; it is taken away
    // again, so that the environment stays as the user left it.
    for (const char* driver : kClassicDisplayDrivers) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        const int started = SDL_Init(subsystems);
        unsetenv("SDL_VIDEODRIVER");
        if (started == 0) return VideoStart::Started;
    }
    return VideoStart::NoDisplay;
}

// One of the two set-up errors, with SDL's reason, on standard output.
void reportSetupError(const char* what) {
    const std::string line = std::string(what) + SDL_GetError();
    trace(line.c_str());
}
}  // namespace

bool Screen::init(int w, int h, int bpp, Uint32 flags) {
    static const bool quitRegistered = std::atexit(SDL_Quit) == 0;
    (void)quitRegistered;
    preferLightPresentation();
    keepPressesToTheWindow();
    scaleLikeTheDesktop();
    switch (startVideo()) {
        case VideoStart::Started: break;
        case VideoStart::Failed: reportSetupError("Kann SDL nicht initialisieren: "); return false;
        case VideoStart::NoDisplay:
            SDL_SetError("no display found");
            reportSetupError("Kann Videomodus nicht setzen:");
            return false;
    }
    // The toolkit's timers are deadlines of the event loop's own wait. SDL's
    // timer thread is not needed, and classic SDL's wakes every millisecond
    // for as long as the subsystem is up, timers or not.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    setWindowIcon();
    BV_screen = SDL_SetVideoMode(w, h, bpp, flags);
    if (!BV_screen) {
        reportSetupError("Kann Videomodus nicht setzen:");
        return false;
    }
    attachDesktop();
    letWindowManagerPlace();
    SDL_EnableUNICODE(1);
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
    for (;;) {
        // A timer that came due runs before the next event, so that a burst
        // of clicks, each with its repaint, cannot hold a tick back.
        runDueTimers();
        if (!waitForEventOrTimer()) continue;
        if (SDL_WaitEvent(&BV_ev) == 0) return;
        if (!handleEvent(BV_ev)) return;
    }
}

namespace {
// Shows the display surface again as it stands: the widgets as last
// painted, or the red alarm. The window's contents were lost (uncovered,
// restored from an icon); nothing is repainted and no state changes.
void presentAgain() {
    if (SDL_Surface* screen = BasicView::BV_screen) SDL_UpdateRect(screen, 0, 0, 0, 0);
}
}  // namespace

bool Screen::handleEvent(const SDL_Event& received) {
    const SDL_Event ev = received;  // widgets may post from their own records meanwhile
    switch (ev.type) {
        case SDL_KEYDOWN: {
            if (isKessolo()) trace("ASD");
            const SDLKey sym = ev.key.keysym.sym;
            if (sym == SDLK_UP || sym == SDLK_DOWN)
                OnKeyDown(sym, '0');
            else
                suchItemTAB(keyCharacter(ev.key.keysym));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) suchItem(ev.button.x, ev.button.y);
            OnMouseButtonDown(ev.button.x, ev.button.y);
            break;
        case SDL_QUIT: return false;
        case SDL_USEREVENT: {
            const int code = ev.user.code;
            if (code >= 100000000) {
                CursHGr = code / 1000000 - 1000;
                CursHGg = (code % 1000000) / 1000;
                CursHGb = code % 1000;
            } else if (code >= 1000000) {
                CursStart(true, code / 1000 - 1000, code % 1000);
            } else {
                OnClick(code);
                paintall();
            }
            break;
        }
        case SDL_VIDEOEXPOSE: presentAgain(); break;
        case SDL_ACTIVEEVENT:
            if ((ev.active.state & SDL_APPACTIVE) && ev.active.gain) presentAgain();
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
    clear();
    PaintAll();
    FlipScreen();
}

void Screen::suchItem(const long x, const long y) {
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

void Screen::CursStart(bool end, int x, int y) {
    if (end) {
        CursEnd = false;
        CursShow = true;
        CursX = x;
        CursY = y;
        Curs(1);
    } else {
        CursEnd = true;
        CursShow = false;
        CursLoesch();
    }
}

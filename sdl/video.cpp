// SPDX-License-Identifier: MIT
#include "video.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "icon.h"
#include "timer.h"

namespace {
long long gPartialUpdateAt = 0;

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

// The video drivers of the classic library that show a window or the
// framebuffer, in the order it tries them itself. It goes on to its text-art
// drivers (aalib, caca) when none of these starts, and those take over the
// terminal the moment they start, before the program could refuse them.
const char* const kClassicDisplayDrivers[] = {"x11",   "dga", "nanox", "fbcon",  "directfb",
                                              "ps2gs", "ps3", "ggi",   "svgalib"};

// SDL2 under sdl12-compat connects to the session bus inside SDL_Init (for
// the screen saver and input methods, neither of which this window needs):
// it waits without a limit for a bus that accepts and never answers, runs
// `dbus-launch --autolaunch` when no bus is named, and then never reads the
// connection, so the bus queues every signal for it. While SDL starts, the
// session bus is named as a socket that cannot exist; the connection fails
// at once and SDL2 gives D-Bus up for the rest of the run. The user's
// setting is back afterwards, for the notification at the alarm. Classic
// SDL does not speak D-Bus; the variable is hidden from it just the same.
class SessionBusHidden {
public:
    SessionBusHidden() {
        if (const char* address = std::getenv(kVariable)) {
            saved_ = address;
            wasSet_ = true;
        }
        setenv(kVariable, kNowhere, 1);
    }
    ~SessionBusHidden() {
        if (wasSet_)
            setenv(kVariable, saved_.c_str(), 1);
        else
            unsetenv(kVariable);
    }
    SessionBusHidden(const SessionBusHidden&) = delete;
    SessionBusHidden& operator=(const SessionBusHidden&) = delete;

private:
    static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    // A path below a file that is no directory: connect fails with ENOTDIR
    // whoever runs the program and whatever the file system holds.
    static constexpr const char* kNowhere = "unix:path=/dev/null/no-session-bus";
    std::string saved_;
    bool wasSet_ = false;
};

// The default visual of the display SDL is about to open, and a visual with
// 8 bits to each of red, green and blue to show the window in instead, where
// the default one has other channels. On a screen of depth 30 (10 bits a
// channel) classic SDL shows only black, and SDL2 under sdl12-compat turns
// to OpenGL for it (32 threads, some 100 MB). A depth-24 TrueColor visual
// is taken where the screen offers one, else a depth-32 one (whose top byte
// no one reads without a compositor). Both libraries show the window in the
// visual SDL_VIDEO_X11_VISUALID names; a visual the user named stays.
struct ScreenVisual {
    int depth = 0;        // of the default visual; 0 when no display opened
    VisualID better = 0;  // 0 when the default one will do or none is better
};

bool eightBitChannels(const XVisualInfo& v) {
    return v.c_class == TrueColor && v.red_mask == 0xFF0000 && v.green_mask == 0xFF00 && v.blue_mask == 0xFF;
}

ScreenVisual inspectScreenVisual(Display* display) {
    ScreenVisual found;
    if (!display) return found;
    const int screen = DefaultScreen(display);
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    wanted.screen = screen;
    int count = 0;
    if (XVisualInfo* current = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count)) {
        found.depth = current->depth;
        const bool fine = current->depth == 24 && eightBitChannels(*current);
        XFree(current);
        if (!fine) {
            XVisualInfo* all = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
            for (const int depth : {24, 32}) {
                for (int i = 0; all && i < count && !found.better; ++i)
                    if (all[i].depth == depth && eightBitChannels(all[i])) found.better = all[i].visualid;
            }
            if (all) XFree(all);
        }
    }
    return found;
}

int gScreenDepth = 0;

// The connection through which the screen is looked at before SDL starts,
// or null where SDL will not use X11. It is closed only after SDL has
// opened its own: an X server may take some 25 ms to accept a connection
// that comes right after another one closed.
Display* openScreenProbe() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((driver && std::strcmp(driver, "x11") != 0) || std::getenv("SDL_VIDEO_X11_VISUALID")) return nullptr;
    return XOpenDisplay(nullptr);
}

// Chooses the visual for SDL before it starts; remembers the screen's depth.
void chooseVisual(Display* probe) {
    if (!probe) return;
    const ScreenVisual visual = inspectScreenVisual(probe);
    gScreenDepth = visual.depth;
    if (!visual.better) return;
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(visual.better));
    setenv("SDL_VIDEO_X11_VISUALID", id, 1);
}

// SDL_Init of the timer and the video. A driver the user named is used as
// named; otherwise only the drivers that show the window count.
VideoStart initVideo() {
    const SessionBusHidden offTheBus;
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

// True when SDL2 under sdl12-compat knows no display any more. SDL2 (2.26)
// then crashes in its teardown: SDL_DestroyWindow reads the display the
// window is on, and there is none. SDL 1.2 cannot ask, so SDL2 is asked
// directly; -1 (video not started) and a library not loaded count as "no".
bool sdl2HasNoDisplay() {
    if (isClassicSdl()) return false;
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl2) return false;
    using DisplayCount = int (*)();
    const auto count = reinterpret_cast<DisplayCount>(dlsym(sdl2, "SDL_GetNumVideoDisplays"));
    const bool none = count && count() == 0;
    dlclose(sdl2);
    return none;
}
}  // namespace

void quitVideoAtExit() {
    if (!sdl2HasNoDisplay()) SDL_Quit();
}

bool isClassicSdl() {
    const SDL_version* v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch < 50;
}

std::string screenDepthTrouble() {
    if (isClassicSdl() || gScreenDepth == 0 || gScreenDepth >= 15) return {};
    return "the screen has " + std::to_string(gScreenDepth) +
           "-bit colour, which SDL 1.2 on SDL2 (sdl12-compat) cannot show; classic SDL 1.2 can";
}

VideoStart startVideo() {
    Display* probe = openScreenProbe();
    chooseVisual(probe);
    preferLightPresentation();
    keepPressesToTheWindow();
    scaleLikeTheDesktop();
    const VideoStart started = initVideo();
    if (probe) XCloseDisplay(probe);
    // The toolkit's timers are deadlines of the event loop's own wait. SDL's
    // timer thread is not needed, and classic SDL's wakes every millisecond
    // for as long as the subsystem is up, timers or not.
    if (started == VideoStart::Started) SDL_QuitSubSystem(SDL_INIT_TIMER);
    return started;
}

void setPaletteForTheWindow(SDL_Surface* screen) {
    if (!screen || !screen->format->palette || screen->format->BitsPerPixel != 8) return;
    // The colours the windows are drawn in, exactly: black lines and text,
    // the white and grey faces, the alarm's red and the cursor's; then a
    // cube of six levels a channel and a ramp of greys for anything else.
    SDL_Color colours[256];
    int n = 0;
    for (const SDL_Color c : {SDL_Color{0, 0, 0, 0}, SDL_Color{255, 255, 255, 0}, SDL_Color{222, 222, 222, 0},
                              SDL_Color{250, 0, 0, 0}, SDL_Color{255, 0, 0, 0}})
        colours[n++] = c;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colours[n++] = {static_cast<Uint8>(r * 51), static_cast<Uint8>(g * 51),
                                static_cast<Uint8>(b * 51), 0};
    for (int k = 0; n < 256; ++k) {
        const auto grey = static_cast<Uint8>(8 + k * 7);
        colours[n++] = {grey, grey, grey, 0};
    }
    SDL_SetColors(screen, colours, 0, 256);
}

void presentAgain(SDL_Surface* screen) {
    if (screen) SDL_UpdateRect(screen, 0, 0, 0, 0);
}

void updateRectClipped(SDL_Surface* s, int x, int y, int w, int h) {
    // SDL's update calls expect a rectangle inside the surface.
    int x1 = x + w, y1 = y + h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x1 > s->w) x1 = s->w;
    if (y1 > s->h) y1 = s->h;
    if (x1 <= x || y1 <= y) return;
    SDL_UpdateRect(s, x, y, static_cast<Uint32>(x1 - x), static_cast<Uint32>(y1 - y));
    gPartialUpdateAt = timerClockNs();
    if (gPartialUpdateAt == 0) gPartialUpdateAt = 1;
}

long long partialUpdatePendingSince() { return gPartialUpdateAt; }

void clearPendingPartialUpdate() { gPartialUpdateAt = 0; }

void setWindowIcon() {
    // Made once and kept: sdl12-compat may refer to the surface until it
    // makes the window.
    static SDL_Surface* icon = nullptr;
    static Uint8 mask[kIconBytes];
    if (!icon) {
        // The table is red, green, blue, alpha in memory order, whatever the
        // byte order of the machine.
        const bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
        icon = SDL_CreateRGBSurfaceFrom(const_cast<unsigned char*>(kIconRGBA), kIconSize, kIconSize, 32,
                                        kIconSize * 4, big ? 0xFF000000 : 0x000000FF,
                                        big ? 0x00FF0000 : 0x0000FF00, big ? 0x0000FF00 : 0x00FF0000,
                                        big ? 0x000000FF : 0xFF000000);
        if (!icon) return;
        // One bit per pixel, most significant first, rows padded to bytes:
        // the pixels that are at least half opaque.
        const int rowBytes = (kIconSize + 7) / 8;
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x)
                if (kIconRGBA[(y * kIconSize + x) * 4 + 3] >= 128)
                    mask[y * rowBytes + x / 8] |= static_cast<Uint8>(0x80 >> (x % 8));
    }
    // sdl12-compat hands the pixels with their alpha to SDL2, which writes
    // them to _NET_WM_ICON; a mask would replace that alpha by all or
    // nothing. Classic SDL makes an X11 icon pixmap, which has no alpha: it
    // takes the mask, and the colours are copied rather than blended over
    // black.
    if (!isClassicSdl()) {
        SDL_WM_SetIcon(icon, nullptr);
    } else {
        SDL_SetAlpha(icon, 0, SDL_ALPHA_OPAQUE);
        SDL_WM_SetIcon(icon, mask);
    }
}

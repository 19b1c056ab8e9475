// SPDX-License-Identifier: MIT
#include "video.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <climits>
#include <cstdlib>
#include <cstring>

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

// SDL_Init of the timer and the video. A driver the user named is used as
// named; otherwise only the drivers that show the window count.
VideoStart initVideo() {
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

long allowDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return kMinDescriptors;  // unknown: let it try
    const auto wanted = static_cast<rlim_t>(kMinDescriptors);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(LONG_MAX)) return LONG_MAX;
    return static_cast<long>(limit.rlim_cur);
}

void quitVideoAtExit() {
    if (!sdl2HasNoDisplay()) SDL_Quit();
}

bool isClassicSdl() {
    const SDL_version* v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch < 50;
}

VideoStart startVideo() {
    preferLightPresentation();
    keepPressesToTheWindow();
    scaleLikeTheDesktop();
    const VideoStart started = initVideo();
    // The toolkit's timers are deadlines of the event loop's own wait. SDL's
    // timer thread is not needed, and classic SDL's wakes every millisecond
    // for as long as the subsystem is up, timers or not.
    if (started == VideoStart::Started) SDL_QuitSubSystem(SDL_INIT_TIMER);
    return started;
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

void partialUpdateShown() { gPartialUpdateAt = 0; }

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

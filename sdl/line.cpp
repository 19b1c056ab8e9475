// SPDX-License-Identifier: MIT
#include "line.h"

#include <cstring>

// Draws points and straight lines by writing into a surface's pixel memory. punkt() and line()
// convert the colour to the surface's format once, hold a SurfaceLock while they draw, and send
// rounded coordinates to putpixel(), which does the clipping. putpixel() takes no lock itself, so
// a direct caller must hold one where the surface needs it. The lock object remembers the surface
// only if it really locked it, so the destructor never unlocks anything else.
SurfaceLock::SurfaceLock(SDL_Surface* s) : s_(SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0 ? s : nullptr) {}

SurfaceLock::~SurfaceLock() {
    if (s_) SDL_UnlockSurface(s_);
}

int putpixel(SDL_Surface* surface, int x, int y, Uint32 farbe) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    const int bpp = surface->format->BytesPerPixel;
    // Rows are pitch bytes apart, which can be more than w * bpp because of padding.
    Uint8* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
    switch (bpp) {
        case 1: *p = static_cast<Uint8>(farbe); break;
        case 2: {
            const Uint16 v = static_cast<Uint16>(farbe);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case 3:
            // Three-byte pixels have no integer type, so the bytes are stored singly in memory
            // order: 0x112233 becomes 33 22 11 on a little-endian machine.
            if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
                p[0] = static_cast<Uint8>(farbe >> 16);
                p[1] = static_cast<Uint8>(farbe >> 8);
                p[2] = static_cast<Uint8>(farbe);
            } else {
                p[0] = static_cast<Uint8>(farbe);
                p[1] = static_cast<Uint8>(farbe >> 8);
                p[2] = static_cast<Uint8>(farbe >> 16);
            }
            break;
        case 4: std::memcpy(p, &farbe, sizeof farbe); break;
        default: break;
    }
    return 0;
}

void punkt(SDL_Surface* screen, Uint8 R, Uint8 G, Uint8 B, int xa, int ya) {
    const Uint32 farbe = SDL_MapRGB(screen->format, R, G, B);
    SurfaceLock lock(screen);
    putpixel(screen, Round(xa), Round(ya), farbe);
}

void line(SDL_Surface* screen, Uint8 R, Uint8 G, Uint8 B, int xa, int ya, int xb, int yb) {
    const Uint32 farbe = SDL_MapRGB(screen->format, R, G, B);
    SurfaceLock lock(screen);
    const double dx = static_cast<double>(xb) - xa;
    const double dy = static_cast<double>(yb) - ya;
    const double vzx = dx < 0 ? -1.0 : 1.0;
    const double vzy = dy < 0 ? -1.0 : 1.0;
    // The longer of the two distances, so the steps below never exceed one pixel and the line has
    // no gaps. From (0,0) to (4,2), d is 4 and the steps are 1 and 0.5.
    const double d = dx * vzx < dy * vzy ? dy * vzy : dx * vzx;
    // Both ends coincide; dividing by d below would be a division by zero.
    if (d == 0) {
        putpixel(screen, Round(xa), Round(ya), farbe);
        return;
    }
    const double stepX = dx / d;
    const double stepY = dy / d;
    // The extra 0.5 lets i reach d itself, so the end point is drawn: d = 4 gives five pixels,
    // with y at 0, 1, 1, 2, 2.
    for (int i = 0; i < d + 0.5; ++i) {
        putpixel(screen, Round(xa + i * stepX), Round(ya + i * stepY), farbe);
    }
}

int Round(double d) {
    // Decided on the first decimal digit. The products are kept in 64 bits so
    // that magnitudes beyond 2^31 / 10 stay defined.
    const bool minus = d < 0;
    if (minus) d = d * -1.0;
    const long long a = static_cast<long long>(d * 10.0);
    long long b = static_cast<long long>(d);
    const long long c = b * 10;
    // First decimal digit: 2.5 gives 25 - 20 = 5 and rounds to 3, while 2.49 gives 4 and stays 2.
    // The sign is put back at the end, so -2.5 becomes -3.
    const unsigned int e = static_cast<unsigned int>(a - c);
    if (e > 4) b = b + 1;
    return static_cast<int>(minus ? -b : b);
}

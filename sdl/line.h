// SPDX-License-Identifier: MIT
// Pixel, point and line drawing straight into the pixel memory of an SDL surface.
#ifndef KESSOLO_LINE_H
#define KESSOLO_LINE_H

#include <SDL.h>

// Stores one pixel value (already in the surface's format) at (x, y).
// Points outside the surface are dropped. Always returns 0.
int putpixel(SDL_Surface* surface, int x, int y, Uint32 farbe);

// Plots (xa, ya) in the colour (R, G, B).
void punkt(SDL_Surface* screen, Uint8 R, Uint8 G, Uint8 B, int xa, int ya);

// Draws the straight line from (xa, ya) to (xb, yb), both end points included.
void line(SDL_Surface* screen, Uint8 R, Uint8 G, Uint8 B, int xa, int ya, int xb, int yb);

// Rounds to the nearest int, halves away from zero.
int Round(double d);

// Holds the lock that direct pixel access needs on surfaces that ask for one,
// for as long as it lives.
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface* s);
    ~SurfaceLock();
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    SDL_Surface* s_;
};

#endif

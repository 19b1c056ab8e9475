// SPDX-License-Identifier: MIT
// A small 32-bit software surface whose pixel memory is fenced for
// AddressSanitizer: whole poisoned rows above and below the picture and a
// poisoned gap at the end of every row. A write one pixel left or right of
// the picture, or any row outside it, lands in poisoned memory and is
// reported at once with its stack, instead of silently changing a
// neighbouring row or another heap block.
#ifndef KESSOLO_FUZZ_GUARDED_SURFACE_H
#define KESSOLO_FUZZ_GUARDED_SURFACE_H

#include <SDL.h>
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The fuzzers' own loops over pixels need no coverage feedback; leaving them
// uninstrumented keeps the executions per second up.
#define KESSOLO_FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

// A pixel value SDL_MapRGB never gives on this surface (it has no alpha
// bits, so the top byte of a mapped colour is 0): a pixel still holding it
// has not been written.
constexpr Uint32 kUntouched = 0xA5A5A5A5u;

class GuardedSurface {
public:
    static constexpr int kRowGap = 32;  // bytes after each row, a multiple of 8

    GuardedSurface(int w, int h) : w_(w), h_(h), pitch_(w * 4 + kRowGap), guardRows_(h) {
        const size_t bytes = static_cast<size_t>(pitch_) * static_cast<size_t>(h_ + 2 * guardRows_);
        block_ = static_cast<Uint8*>(std::aligned_alloc(64, bytes));
        if (!block_) std::abort();
        std::memset(block_, 0, bytes);
        pixels_ = block_ + static_cast<size_t>(pitch_) * guardRows_;
        ASAN_POISON_MEMORY_REGION(block_, static_cast<size_t>(pitch_) * guardRows_);
        ASAN_POISON_MEMORY_REGION(pixels_ + static_cast<size_t>(pitch_) * h_,
                                  static_cast<size_t>(pitch_) * guardRows_);
        for (int y = 0; y < h_; ++y) ASAN_POISON_MEMORY_REGION(row(y) + w_ * 4, kRowGap);
        surface_ =
            SDL_CreateRGBSurfaceFrom(pixels_, w_, h_, 32, pitch_, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
        if (!surface_ || surface_->pixels != pixels_ || surface_->pitch != pitch_ || SDL_MUSTLOCK(surface_)) {
            std::fprintf(stderr, "GuardedSurface: SDL did not take the pixel buffer as given\n");
            std::abort();
        }
    }
    GuardedSurface(const GuardedSurface&) = delete;
    GuardedSurface& operator=(const GuardedSurface&) = delete;
    // Lives until the process ends; SDL keeps a pointer to the pixels.

    SDL_Surface* surface() const { return surface_; }
    int w() const { return w_; }
    int h() const { return h_; }

    KESSOLO_FUZZ_NO_COVERAGE Uint32 at(int x, int y) const {
        Uint32 v;
        std::memcpy(&v, row(y) + x * 4, 4);
        return v;
    }
    // Sets every pixel to kUntouched; writes only the picture, never the
    // poisoned gaps.
    KESSOLO_FUZZ_NO_COVERAGE void clear() {
        for (int y = 0; y < h_; ++y) std::memcpy(row(y), untouchedRow_.data(), rowBytes());
    }
    KESSOLO_FUZZ_NO_COVERAGE bool rowUntouched(int y) const {
        return std::memcmp(row(y), untouchedRow_.data(), rowBytes()) == 0;
    }
    // The picture without the gaps, row after row.
    KESSOLO_FUZZ_NO_COVERAGE std::vector<Uint32> picture() const {
        std::vector<Uint32> p(static_cast<size_t>(w_) * static_cast<size_t>(h_));
        for (int y = 0; y < h_; ++y) std::memcpy(&p[static_cast<size_t>(y) * w_], row(y), rowBytes());
        return p;
    }

private:
    size_t rowBytes() const { return static_cast<size_t>(w_) * 4; }
    KESSOLO_FUZZ_NO_COVERAGE Uint8* row(int y) const { return pixels_ + static_cast<ptrdiff_t>(y) * pitch_; }

    int w_, h_, pitch_, guardRows_;
    Uint8* block_ = nullptr;
    Uint8* pixels_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::vector<Uint32> untouchedRow_ = std::vector<Uint32>(static_cast<size_t>(w_), kUntouched);
};

#endif

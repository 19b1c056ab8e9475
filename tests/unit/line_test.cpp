// SPDX-License-Identifier: MIT
// putpixel, punkt, line and Round on software surfaces of every depth.
#include "line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pictures.h"

namespace {

using Point = std::pair<int, int>;

std::string depthName(const ::testing::TestParamInfo<int>& info) {
    return "bpp" + std::to_string(info.param);
}

// A surface over pixel memory of our own: every row carries padding, and one
// guard row lies before and one after the pixels. All of it starts out as one
// known byte, so that any stray write shows up.
class RawSurface {
public:
    static constexpr Uint8 kSentinel = 0x5A;

    RawSurface(int w, int h, int bpp)
        : pitch_((w * bpp + 4 + 3) / 4 * 4),
          memory_(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(h + 2), kSentinel),
          s_(create(w, h, bpp)) {}
    ~RawSurface() { SDL_FreeSurface(s_); }
    RawSurface(const RawSurface&) = delete;
    RawSurface& operator=(const RawSurface&) = delete;

    SDL_Surface* get() const { return s_; }
    // The whole memory, guard rows included.
    const std::vector<Uint8>& memory() const { return memory_; }
    // Index in memory() of the first byte of pixel (x, y).
    std::size_t offset(int x, int y) const {
        return static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(y + 1) +
               static_cast<std::size_t>(x * bpp());
    }
    int bpp() const { return s_->format->BytesPerPixel; }

private:
    SDL_Surface* create(int w, int h, int bpp) {
        const Uint32 r = bpp == 2 ? 0xF800 : bpp > 2 ? 0xFF0000 : 0;
        const Uint32 g = bpp == 2 ? 0x07E0 : bpp > 2 ? 0x00FF00 : 0;
        const Uint32 b = bpp == 2 ? 0x001F : bpp > 2 ? 0x0000FF : 0;
        return SDL_CreateRGBSurfaceFrom(memory_.data() + pitch_, w, h, bpp * 8, pitch_, r, g, b, 0);
    }

    int pitch_;
    std::vector<Uint8> memory_;
    SDL_Surface* s_;
};

// The bytes that 0x89ABCDEF must leave in a pixel of 1 to 4 bytes, worked out
// by hand: the low bytes of the value, in the machine's byte order.
const std::vector<Uint8>& storedBytesOf89ABCDEF(int bpp) {
    static const std::vector<Uint8> little[] = {
        {0xEF}, {0xEF, 0xCD}, {0xEF, 0xCD, 0xAB}, {0xEF, 0xCD, 0xAB, 0x89}};
    static const std::vector<Uint8> big[] = {
        {0xEF}, {0xCD, 0xEF}, {0xAB, 0xCD, 0xEF}, {0x89, 0xAB, 0xCD, 0xEF}};
    return SDL_BYTEORDER == SDL_BIG_ENDIAN ? big[bpp - 1] : little[bpp - 1];
}

// ---------------------------------------------------------------- putpixel

class PutPixel : public ::testing::TestWithParam<int> {
protected:
    static constexpr int kW = 7, kH = 5;  // 7 columns: every depth but 4 has row padding
    static constexpr Uint32 kValue = 0x89ABCDEF;
};

TEST_P(PutPixel, StoresTheValueAtTheCornersAndInsideAndNothingElse) {
    const int bpp = GetParam();
    const std::vector<Point> points = {{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {3, 2}};
    for (const auto& [x, y] : points) {
        SCOPED_TRACE("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        RawSurface s(kW, kH, bpp);
        ASSERT_NE(s.get(), nullptr);
        ASSERT_EQ(s.get()->format->BytesPerPixel, bpp);

        std::vector<Uint8> want = s.memory();
        const std::vector<Uint8>& value = storedBytesOf89ABCDEF(bpp);
        std::memcpy(want.data() + s.offset(x, y), value.data(), value.size());

        EXPECT_EQ(putpixel(s.get(), x, y, kValue), 0);
        EXPECT_EQ(s.memory(), want);
    }
}

TEST_P(PutPixel, DropsPointsOutsideTheSurface) {
    const int bpp = GetParam();
    const std::vector<Point> points = {{kW, 0},  {0, kH},      {-1, 0},      {0, -1},      {kW, kH},
                                       {-1, -1}, {kW, kH - 1}, {kW - 1, kH}, {INT_MAX, 0}, {0, INT_MIN}};
    for (const auto& [x, y] : points) {
        SCOPED_TRACE("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        RawSurface s(kW, kH, bpp);
        ASSERT_NE(s.get(), nullptr);
        ASSERT_EQ(s.bpp(), bpp);
        const std::vector<Uint8> before = s.memory();
        EXPECT_EQ(putpixel(s.get(), x, y, kValue), 0);
        EXPECT_EQ(s.memory(), before);
    }
}

TEST_P(PutPixel, IgnoresTheClipRectangle) {
    RawSurface s(kW, kH, GetParam());
    SDL_Rect clip{2, 2, 1, 1};
    SDL_SetClipRect(s.get(), &clip);
    putpixel(s.get(), 0, 0, kValue);
    putpixel(s.get(), kW - 1, kH - 1, kValue);
    EXPECT_NE(rawPixel(s.get(), 0, 0), rawPixel(s.get(), 1, 1));
    EXPECT_EQ(rawPixel(s.get(), 0, 0), rawPixel(s.get(), kW - 1, kH - 1));
}

INSTANTIATE_TEST_SUITE_P(Depths, PutPixel, ::testing::Values(1, 2, 3, 4), depthName);

TEST(PutPixelBytes, ThreeBytesPerPixelStoreTheLowThreeBytesInMachineOrder) {
    RawSurface s(4, 2, 3);
    ASSERT_EQ(s.bpp(), 3);
    putpixel(s.get(), 1, 1, 0x11223344);
    const Uint8* p = s.memory().data() + s.offset(1, 1);
    if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
        EXPECT_EQ(p[0], 0x22);
        EXPECT_EQ(p[1], 0x33);
        EXPECT_EQ(p[2], 0x44);
    } else {
        EXPECT_EQ(p[0], 0x44);
        EXPECT_EQ(p[1], 0x33);
        EXPECT_EQ(p[2], 0x22);
    }
    // The highest byte of the value goes nowhere: the next pixel is untouched.
    EXPECT_EQ(p[3], RawSurface::kSentinel);
    EXPECT_EQ(p[-1], RawSurface::kSentinel);
}

TEST(PutPixelBytes, UnknownPixelSizeReceivesNothing) {
    RawSurface s(4, 2, 4);
    const std::vector<Uint8> before = s.memory();
    SDL_PixelFormat* f = s.get()->format;
    const Uint8 real = f->BytesPerPixel;
    for (Uint8 odd : {Uint8{0}, Uint8{5}, Uint8{8}}) {
        f->BytesPerPixel = odd;
        putpixel(s.get(), 0, 0, 0xFFFFFFFF);
        f->BytesPerPixel = real;
        EXPECT_EQ(s.memory(), before) << "BytesPerPixel " << int(odd);
    }
}

// ---------------------------------------------------------------- punkt

class Punkt : public ::testing::TestWithParam<int> {};

TEST_P(Punkt, PlotsExactlyThePointInTheMappedColour) {
    ScopedScreen s(6, 4, GetParam());
    s.fill(kWhite);
    const Rgb colours[] = {kRed, kBlack, {0, 0, 255}};
    const Point where[] = {{0, 0}, {5, 3}, {2, 1}};
    for (int k = 0; k < 3; ++k)
        punkt(s, colours[k].r, colours[k].g, colours[k].b, where[k].first, where[k].second);
    punkt(s, 0, 0, 0, -1, 0);
    punkt(s, 0, 0, 0, 6, 3);
    punkt(s, 0, 0, 0, 0, 4);

    Canvas want(6, 4, '.');
    want.put(0, 0, 'r');
    want.put(5, 3, 'k');
    want.put(2, 1, 'b');
    EXPECT_TRUE(want.matches(s, {{'.', kWhite}, {'r', kRed}, {'k', kBlack}, {'b', {0, 0, 255}}}));
}

INSTANTIATE_TEST_SUITE_P(Depths, Punkt, ::testing::Values(1, 2, 3, 4), depthName);

// ---------------------------------------------------------------- line

struct LineCase {
    const char* name;
    int xa, ya, xb, yb;
    std::vector<Point> pixels;  // exactly the pixels the line sets on the 8 x 6 surface
};

const std::vector<LineCase> kLines = {
    {"single point", 5, 5, 5, 5, {{5, 5}}},
    {"horizontal", 0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    {"horizontal reversed", 4, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    {"vertical", 6, 1, 6, 4, {{6, 1}, {6, 2}, {6, 3}, {6, 4}}},
    // The halves 0.5 and 1.5 round up.
    {"shallow, halves", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    // From the other end the halves -0.5 and -1.5 round away from zero too.
    {"shallow, halves, reversed", 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
    {"shallow, thirds", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"anti-diagonal", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    // x steps -0.25: 1, 0.75, 0.5, 0.25, 0.
    {"steep, reversed", 1, 4, 0, 0, {{1, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
    {"clipped above", 2, 1, 2, -3, {{2, 1}, {2, 0}}},
    {"clipped left", -2, 0, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},
    {"leaving to the lower left", 3, 0, -1, 2, {{3, 0}, {2, 1}, {1, 1}, {0, 2}}},
    {"across the whole row", -10, 5, 20, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
    {"outside only", -5, -5, -1, -1, {}},
    {"below only", 0, 6, 7, 9, {}},
};

class Line : public ::testing::TestWithParam<int> {};

TEST_P(Line, SetsExactlyTheListedPixels) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.name);
        ScopedScreen s(8, 6, GetParam());
        ASSERT_NE(s.get(), nullptr);
        s.fill(kWhite);
        line(s, 255, 0, 0, c.xa, c.ya, c.xb, c.yb);
        Canvas want(8, 6, '.');
        for (const auto& [x, y] : c.pixels) want.put(x, y, '#');
        EXPECT_TRUE(want.matches(s, {{'.', kWhite}, {'#', kRed}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Line, ::testing::Values(1, 2, 3, 4), depthName);

TEST(LineRows, LeavesPaddingAndNeighbouringRowsAlone) {
    // Lines along the right edge and the bottom row, and lines that run on
    // past them, must not spill into the row padding or the guard rows.
    for (int bpp : {1, 2, 3, 4}) {
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        RawSurface s(7, 3, bpp);
        line(s.get(), 0, 0, 0, 6, 0, 6, 2);
        line(s.get(), 0, 0, 0, 0, 2, 6, 2);
        line(s.get(), 0, 0, 0, 6, -5, 6, 9);
        line(s.get(), 0, 0, 0, -5, 2, 12, 2);
        // Black is pixel value 0 in each of these formats: all its bytes zero.
        ASSERT_EQ(SDL_MapRGB(s.get()->format, 0, 0, 0), 0u);
        const std::vector<Uint8> black(static_cast<std::size_t>(bpp), 0);
        std::vector<Uint8> want(s.memory().size(), RawSurface::kSentinel);
        for (int y = 0; y < 3; ++y) std::copy(black.begin(), black.end(), want.begin() + s.offset(6, y));
        for (int x = 0; x < 7; ++x) std::copy(black.begin(), black.end(), want.begin() + s.offset(x, 2));
        EXPECT_EQ(s.memory(), want);
    }
}

// ---------------------------------------------------------------- Round

TEST(Round, HalvesAwayFromZeroDecidedOnTheFirstDecimal) {
    const struct {
        double in;
        int out;
    } cases[] = {
        {2.49, 2},
        {2.5, 3},
        {13.5, 14},
        {10.5, 11},
        {-2.5, -3},
        {-0.4, 0},
        {2.45, 2},
        {2.95, 3},
        {-0.5, -1},
        {0.5, 1},
        {0.49, 0},
        {-2.45, -2},
        {-2.6, -3},
        {99.9, 100},
        {-13.5, -14},
        {1.04, 1},
        {1.96, 2},
        // Integral values come back unchanged.
        {0.0, 0},
        {7.0, 7},
        {-7.0, -7},
        {123.0, 123},
        {639.0, 639},
        {-640.0, -640},
        {32767.0, 32767},
        {-32768.0, -32768},
        {1000000.0, 1000000},
        {-1000000.0, -1000000},
        // Large magnitudes: ten times these no longer fits into 32 bits.
        {214748363.0, 214748363},
        {-214748363.5, -214748364},
        {1000000000.5, 1000000001},
        {-1000000000.5, -1000000001},
        {2147483646.4, 2147483646},
        {-2147483647.0, -2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "golden.h"

#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

// The cast makes the whole product a size_t, so a large picture does not overflow int.
Image::Image(int w, int h, Rgb fill) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(x, y, fill);
}

// Coordinates are not checked, here or in put(); the caller keeps them inside the picture. In a
// picture 4 wide, (2, 1) is pixel 6 and starts at byte 18.
Rgb Image::at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::put(int x, int y, Rgb c) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    rgb[i] = c.r;
    rgb[i + 1] = c.g;
    rgb[i + 2] = c.b;
}

// The surface is not locked here; one that needs locking must be locked by the caller.
Image snapshot(SDL_Surface* s) {
    Image image(s->w, s->h);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) image.put(x, y, pixelAt(s, x, y));
    return image;
}

// The picture is read into a local image and moved out at the end, so a failed read leaves the
// caller's image as it was.
bool readPng(const std::string& path, Image& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = png.message;
        return false;
    }
    // libpng converts whatever the file holds to this format, three packed bytes per pixel, which
    // is what Image stores. The row stride of 0 below means rows without padding.
    png.format = PNG_FORMAT_RGB;
    Image read(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, read.rgb.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    image = std::move(read);
    return true;
}

bool writePng(const std::string& path, const Image& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
        error = png.message;
        return false;
    }
    return true;
}

// ------------------------------------------------------------ the display

namespace {
Image gPresented;
int gPresents = 0;

// Copies the rectangle (clipped to the surface) of the display surface into
// the presented picture; a display of another size starts a new, black one.
void present(SDL_Surface* s, int x, int y, int w, int h) {
    // Updates of off-screen surfaces are neither copied nor counted.
    if (!s || s != SDL_GetVideoSurface()) return;
    if (gPresented.width != s->w || gPresented.height != s->h) gPresented = Image(s->w, s->h);
    // A display that cannot be locked has no readable pixels, so this update is left out of the
    // count too.
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    // With x = -3 and w = 10 the columns copied are 0 to 6: the part left of the surface is cut
    // off, not moved in.
    for (int row = std::max(y, 0); row < std::min(y + h, s->h); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, s->w); ++col)
            gPresented.put(col, row, pixelAt(s, col, row));
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // Counted even when clipping left nothing to copy.
    ++gPresents;
}

// Looks the name up in the libraries after this one in search order, which finds SDL's function. A
// plain call by name would come back to the definitions below and recurse.
template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

// These definitions take the place of SDL's for everything linked into a
// test binary; each passes the call on to SDL after the copy. SDL's own
// SDL_Flip and SDL_UpdateRect may call these again; only the outermost call
// counts.
static thread_local int gInside = 0;

extern "C" int SDL_Flip(SDL_Surface* s) {
    static const auto real = next<int (*)(SDL_Surface*)>("SDL_Flip");
    // The depth goes up even for a null surface, because the decrement below is unconditional. The
    // copy comes before the real call, so it holds the pixels as they were handed over.
    if (gInside++ == 0 && s) present(s, 0, 0, s->w, s->h);
    const int result = real(s);
    --gInside;
    return result;
}

extern "C" void SDL_UpdateRect(SDL_Surface* s, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static const auto real = next<void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect");
    if (gInside++ == 0 && s) {
        // SDL takes four zeros to mean the whole surface, whereas present() would copy an empty
        // rectangle.
        if (x == 0 && y == 0 && w == 0 && h == 0)
            present(s, 0, 0, s->w, s->h);
        else
            present(s, x, y, static_cast<int>(w), static_cast<int>(h));
    }
    real(s, x, y, w, h);
    --gInside;
}

extern "C" void SDL_UpdateRects(SDL_Surface* s, int n, SDL_Rect* rects) {
    static const auto real = next<void (*)(SDL_Surface*, int, SDL_Rect*)>("SDL_UpdateRects");
    // Each rectangle counts as an update of its own: a call with three adds 3 to presentCount().
    if (gInside++ == 0)
        for (int i = 0; s && i < n; ++i) present(s, rects[i].x, rects[i].y, rects[i].w, rects[i].h);
    real(s, n, rects);
    --gInside;
}

Image presentedPicture() {
    // A display of another size than the last copy has not been shown yet, so it reads as black.
    // Without a display the last copy is returned, which may be the empty 0 by 0 picture.
    if (SDL_Surface* s = SDL_GetVideoSurface())
        if (gPresented.width != s->w || gPresented.height != s->h) return Image(s->w, s->h);
    return gPresented;
}

int presentCount() { return gPresents; }

void resetPresented() {
    // An empty picture matches no open display's size, so presentedPicture() gives black until the
    // next update.
    gPresented = Image();
    gPresents = 0;
}

// ------------------------------------------------------------ comparison

std::string rgbText(Rgb c) {
    std::ostringstream out;
    out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ')';
    return out.str();
}

namespace {
fs::path outputDir() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR"); dir && *dir) return dir;
    return KESSOLO_TEST_OUTPUT_DIR;
}

// The file-name stem for this test's output: test name and picture name.
std::string outputStem(const std::string& name) {
    std::string test = "picture";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would be taken for directories:
    // "Sizes/Field.Draws/0" becomes "Sizes_Field.Draws_0".
    for (char& c : test)
        if (c == '/') c = '_';
    return test + "-" + name;
}

// The colour as a surface of this format holds it.
Rgb asShown(Rgb c, const SDL_PixelFormat* format) {
    // Without a format the colours are compared exactly.
    if (!format) return c;
    Rgb shown{};
    // Mapping to a pixel value and back loses what the format cannot hold. With five bits of red,
    // 96 to 103 all become 12 and so come back alike; with a palette the nearest entry is taken.
    SDL_GetRGB(SDL_MapRGB(const_cast<SDL_PixelFormat*>(format), c.r, c.g, c.b),
               const_cast<SDL_PixelFormat*>(format), &shown.r, &shown.g, &shown.b);
    return shown;
}

// Differing pixels in magenta over a faded copy of the golden image.
Image diffImage(const Image& golden, const Image& actual, const SDL_PixelFormat* format) {
    // Both pictures must have the same size, since the golden image's coordinates are used to read
    // the actual one; matchesGolden() checks this before the call.
    Image diff(golden.width, golden.height);
    for (int y = 0; y < golden.height; ++y)
        for (int x = 0; x < golden.width; ++x) {
            const Rgb g = golden.at(x, y);
            if (asShown(g, format) != actual.at(x, y)) {
                diff.put(x, y, {255, 0, 255});
            } else {
                // Maps 0 to 191 and 255 to 254, so the faded picture stays light enough for the
                // magenta to stand out and the sum fits a byte.
                const auto fade = [](Uint8 v) { return static_cast<Uint8>(191 + v / 4); };
                diff.put(x, y, {fade(g.r), fade(g.g), fade(g.b)});
            }
        }
    return diff;
}
}  // namespace

std::string goldenPath(const std::string& name) {
    return (fs::path(KESSOLO_GOLDEN_DIR) / (name + ".png")).string();
}

::testing::AssertionResult matchesGolden(const Image& actual, const std::string& name,
                                         const SDL_PixelFormat* format) {
    const fs::path goldenPath = fs::path(KESSOLO_GOLDEN_DIR) / (name + ".png");
    std::string error;

    // Only the exact value "1" writes; with anything else the comparison runs. In this mode
    // nothing is compared, so the test passes once the file is written.
    if (const char* write = std::getenv("KESSOLO_GOLDEN_WRITE"); write && std::string(write) == "1") {
        // At 8 or 16 bits the colours are already rounded, and a golden image made from them would
        // be wrong for the deeper formats.
        if (format && format->BytesPerPixel < 3)
            return ::testing::AssertionFailure()
                   << "a golden image is written from 24 or 32 bits per pixel only";
        if (!writePng(goldenPath.string(), actual, error))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath << ": " << error;
        std::printf("wrote %s: review it by eye before committing it\n", goldenPath.c_str());
        return ::testing::AssertionSuccess();
    }

    Image golden;
    if (!readPng(goldenPath.string(), golden, error))
        return ::testing::AssertionFailure() << "cannot read the golden image " << goldenPath << ": " << error
                                             << " (KESSOLO_GOLDEN_WRITE=1 writes it)";

    std::ostringstream what;
    bool same = true;
    if (golden.width != actual.width || golden.height != actual.height) {
        same = false;
        what << "the picture is " << actual.width << "x" << actual.height << ", the golden image " << name
             << ".png " << golden.width << "x" << golden.height;
    } else {
        int differing = 0;
        for (int y = 0; y < golden.height; ++y)
            for (int x = 0; x < golden.width; ++x) {
                const Rgb want = asShown(golden.at(x, y), format);
                const Rgb got = actual.at(x, y);
                if (want == got) continue;
                // All differences are counted, but only the first in row order is described.
                if (differing++ == 0) {
                    what << "first differing pixel (" << x << ", " << y << "): golden "
                         << rgbText(golden.at(x, y));
                    // The rounded colour is added only where this depth changes the golden one, to
                    // explain why the two are not compared as stored.
                    if (want != golden.at(x, y)) what << " (" << rgbText(want) << " at this depth)";
                    what << ", actual " << rgbText(got);
                }
            }
        if (differing) {
            same = false;
            what << "; " << differing << " pixels of " << name << ".png differ";
        }
    }
    // The test's name is part of both file names, so two tests that use the same golden image do
    // not overwrite each other's output.
    const fs::path dir = outputDir();
    const fs::path actualPath = dir / (outputStem(name) + "-actual.png");
    const fs::path diffPath = dir / (outputStem(name) + "-diff.png");
    std::error_code ec;
    if (same) {
        // What an earlier failing run left there no longer holds.
        fs::remove(actualPath, ec);
        fs::remove(diffPath, ec);
        return ::testing::AssertionSuccess();
    }
    // An error here is not reported by itself; it shows up as the failure to write the actual
    // picture below.
    fs::create_directories(dir, ec);
    auto result = ::testing::AssertionFailure() << what.str();
    if (writePng(actualPath.string(), actual, error))
        result << "\n  actual picture: " << actualPath.string();
    else
        result << "\n  (cannot write " << actualPath.string() << ": " << error << ")";
    // The size check comes first because diffImage() needs equal sizes. If the file cannot be
    // written, only its line in the message is missing.
    if (golden.width == actual.width && golden.height == actual.height &&
        writePng(diffPath.string(), diffImage(golden, actual, format), error))
        result << "\n  differences in magenta: " << diffPath.string();
    result << "\n  golden image: " << goldenPath.string();
    return result;
}

const std::vector<std::string>& goldenGlyph(const GlyphTable& table, int size) {
    using namespace fontsheet;
    // Results are references, so the empty answer needs an object that outlives the call, as the
    // static table does.
    static const std::vector<std::string> none;
    // Read once: glyph k, size s at index 2 k + s - 1.
    static const std::vector<std::vector<std::string>> glyphs = [] {
        std::vector<std::vector<std::string>> all;
        Image sheet;
        std::string error;
        const std::string path = std::string(KESSOLO_GOLDEN_DIR) + "/font.png";
        if (!readPng(path, sheet, error)) {
            // Reported once, in the test that asks for a glyph first. The table then stays empty
            // for the rest of the process, and later callers get empty bitmaps.
            ADD_FAILURE() << "cannot read the font sheet " << path << ": " << error;
            return all;
        }
        for (int k = 0; k < 80; ++k)
            for (int s = 1; s <= 2; ++s) {
                // Glyph 12 at size 2 lies in the third slot of the second row: x0 = 21, y0 = 20 +
                // 9 + 1 = 30.
                const int x0 = cellX(k), y0 = cellY(k, s), rows = s == 1 ? 7 : 9;
                // The width is measured along the cell's top row, up to the first margin pixel or
                // the sheet's edge. This relies on the cell and ink colours both differing from
                // the margin's.
                int width = 0;
                while (x0 + width < sheet.width && sheet.at(x0 + width, y0) != kMargin) ++width;
                std::vector<std::string> bitmap;
                for (int y = 0; y < rows; ++y) {
                    std::string row;
                    for (int x = 0; x < width; ++x) row += sheet.at(x0 + x, y0 + y) == kInk ? '#' : '.';
                    bitmap.push_back(row);
                }
                all.push_back(bitmap);
            }
        return all;
    }();
    // A glyph is recognised by the address of its data, not by its contents, so an equal table
    // stored elsewhere is not found.
    for (std::size_t k = 0; k < 80; ++k)
        if (symbole::allGlyphs[k].table->data() == table.data() && (size == 1 || size == 2)) {
            // Follows the order of the loops above: glyph 12 is at 24 for size 1 and at 25 for
            // size 2.
            const std::size_t i = 2 * k + static_cast<std::size_t>(size) - 1;
            return i < glyphs.size() ? glyphs[i] : none;
        }
    return none;
}

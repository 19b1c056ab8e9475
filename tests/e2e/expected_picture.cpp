// Builds the picture a tea-timer window should show and writes it to
// standard output as a binary PPM (P6), for the end-to-end tests to compare
// with what the real program puts on an X server.
//
// The picture is composed here from the glyph bitmaps and the layout rules
// of the window (box, underlined group title, knob columns, info button,
// info panel). Only the glyph tables and the record lookup are taken from
// the toolkit; placement, the character map and the drawing order are this
// tool's own, so a layout fault in the widgets shows up as a difference.
//
// Usage:
//   e2e_expected_picture kessolo [--selected N] [--title TEXT]
//   e2e_expected_picture plain [--selected N] [--title TEXT]
//   e2e_expected_picture kessolo-info [--info FILE]
//
// --selected N   the knob drawn with the crossed box, counted from 1 (6)
// --title TEXT   the group title as shown (e.g. a translation)
// --info FILE    the info panel text, read byte for byte from FILE
//                 (default: the program's own text)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "rur1.h"
#include "symbole.h"

namespace {

struct Rgb {
    unsigned char r, g, b;
};

constexpr Rgb kGrey{222, 222, 222};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

class Canvas {
public:
    Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), fill) {}

    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;  // the surface clips
        px_[static_cast<std::size_t>(y * w_ + x)] = c;
    }
    // Rectangle of w x h pixels starting at (x, y).
    void fill(int x, int y, int w, int h, Rgb c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) set(i, j, c);
    }
    // Horizontal or vertical line, both end points included.
    void line(int xa, int ya, int xb, int yb, Rgb c) {
        if (ya == yb)
            for (int i = std::min(xa, xb); i <= std::max(xa, xb); ++i) set(i, ya, c);
        else if (xa == xb)
            for (int j = std::min(ya, yb); j <= std::max(ya, yb); ++j) set(xa, j, c);
        else
            std::abort();  // no slanted lines in these windows
    }
    void writePpm(std::FILE* out) const {
        std::fprintf(out, "P6\n%d %d\n255\n", w_, h_);
        for (const Rgb& p : px_) {
            const unsigned char rgb[3] = {p.r, p.g, p.b};
            std::fwrite(rgb, 1, 3, out);
        }
    }

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

const GlyphTable& glyphByName(std::string_view name) {
    for (const auto& g : symbole::allGlyphs)
        if (g.name == name) return *g.table;
    std::fprintf(stderr, "no glyph named %.*s\n", static_cast<int>(name.size()), name.data());
    std::exit(2);
}

// One step of reading a text: a glyph, a line break, or a byte that draws
// nothing. `len` is the number of bytes taken.
struct Unit {
    const GlyphTable* glyph = nullptr;
    bool lineBreak = false;
    std::size_t len = 1;
};

// The font's character map for plain text (no '~' escapes: the knob
// markers are placed as glyphs directly).
Unit readUnit(std::string_view s, std::size_t i) {
    const auto byte = static_cast<unsigned char>(s[i]);
    Unit u;
    auto pick = [&](std::string_view name) { u.glyph = &glyphByName(name); };
    if (byte == '\n') {
        u.lineBreak = true;
    } else if (byte == 0xC3) {
        u.len = 2;
        if (i + 1 < s.size()) {
            switch (static_cast<unsigned char>(s[i + 1])) {
                case 0x84: pick("bAe"); break;
                case 0x96: pick("bOe"); break;
                case 0x9C: pick("bUe"); break;
                case 0x9F: pick("bsz"); break;
                case 0xA4: pick("bae"); break;
                case 0xB6: pick("boe"); break;
                case 0xBC: pick("bue"); break;
                default: break;
            }
        }
    } else if (byte >= '0' && byte <= '9') {
        pick(std::string("z") + static_cast<char>(byte));
    } else if (byte >= 'A' && byte <= 'Z') {
        pick(std::string("b") + static_cast<char>(byte));
    } else if (byte >= 'a' && byte <= 'z') {
        pick(std::string("b") + static_cast<char>(byte));
    } else {
        switch (byte) {
            case ' ': pick("sB"); break;
            case '-': pick("sStr"); break;
            case '.': pick("sP"); break;
            case ',': pick("sK"); break;
            case ':': pick("sDP"); break;
            case '/': pick("sSl"); break;
            case '<': pick("sPfl"); break;
            case '>': pick("sPfr"); break;
            case '#': pick("sKa"); break;
            case '@': pick("sAt"); break;
            case 0xC4: pick("bAe"); break;
            case 0xD6: pick("bOe"); break;
            case 0xDC: pick("bUe"); break;
            case 0xDF: pick("bsz"); break;
            case 0xE4: pick("bae"); break;
            case 0xF6: pick("boe"); break;
            case 0xFC: pick("bue"); break;
            default: break;  // not in the font: vanishes without a gap
        }
    }
    return u;
}

// A run of text being drawn: the pen, the cell box covered so far and the
// height of the glyph drawn last (the step of a line break).
struct Pen {
    int startX, x, y;
    int lastH = 0;
    int minx = 999, miny = 999, maxx = 0, maxy = 0;

    Pen(int x0, int y0) : startX(x0), x(x0), y(y0) {}

    void glyph(Canvas& c, const GlyphTable& table, unsigned size) {
        const GlyphTable rec = findRecord(table, size);
        if (rec.size() < 4) {
            std::fprintf(stderr, "glyph without a record of size %u\n", size);
            std::exit(2);
        }
        const int rows = static_cast<int>(rec[2]);
        const int cols = static_cast<int>(rec[3]);
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < cols; ++k) {
                if (rec[4 + static_cast<std::size_t>(r * cols + k)] == 1) c.set(x + k, y + r, kBlack);
                minx = std::min(minx, x + k);
                miny = std::min(miny, y + r);
                maxx = std::max(maxx, x + k);
                maxy = std::max(maxy, y + r);
            }
        }
        lastH = rows;
        x += cols + 1;  // one blank column after every glyph
    }

    void text(Canvas& c, std::string_view s, unsigned size) {
        for (std::size_t i = 0; i < s.size();) {
            const Unit u = readUnit(s, i);
            if (u.glyph) {
                glyph(c, *u.glyph, size);
            } else if (u.lineBreak) {
                x = startX;
                y += lastH;
            }
            i += u.len;
        }
    }

    // Underline along the bottom row of the cells, across all of them.
    void underline(Canvas& c) const {
        if (maxx < minx) return;  // nothing drawn
        c.line(minx, maxy, maxx, maxy, kBlack);
    }
};

int roundHalfUp(double d) { return static_cast<int>(d + 0.5); }

const char* const kLabels[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0",
                               "5.5", "6.0", "6.5", "7.0", "7.5", "8.0", "8.5", "9.0", "9.5"};

// The framed box at (5, 5), 210 x 100, with the steeping-time group inside:
// title 5 px right of and below the box, knobs in columns of five.
void drawBoxWithGroup(Canvas& c, const std::string& title, int selected) {
    const int bx = 5, by = 5, bw = 210, bh = 100;
    c.fill(bx, by, bw, bh, kWhite);
    c.line(bx, by, bx + bw, by, kBlack);
    c.line(bx + bw, by, bx + bw, by + bh, kBlack);
    c.line(bx + bw, by + bh, bx, by + bh, kBlack);
    c.line(bx, by + bh, bx, by, kBlack);

    const unsigned size = 2;
    const int gx = bx + 5, gy = by + 5;
    Pen t(gx, gy);
    t.text(c, title, size);
    t.underline(c);

    const int step = roundHalfUp(t.lastH * 1.5);
    const int perColumn = 5, columnOffset = 55;
    for (int k = 0; k < 19; ++k) {
        const int col = k / perColumn, row = k % perColumn;
        Pen knob(gx + col * columnOffset, gy + step * (row + 1));
        knob.glyph(c, k + 1 == selected ? symbole::sKaKr : symbole::sKa, size);
        knob.glyph(c, symbole::sB, size);
        knob.text(c, kLabels[k], size);
    }
}

// The text-only info button of the 229 x 119 window: its rectangle starts
// 13 px left of the right edge and 9 px above the bottom; the label sits
// 3 px below the rectangle's top, in glyph size 1.
void drawInfoButton(Canvas& c, int w, int h) {
    Pen p(w - 13, h - 9 + 3);
    p.text(c, " qz", 1);
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: e2e_expected_picture kessolo|plain [--selected N] [--title TEXT]\n"
                 "       e2e_expected_picture kessolo-info [--info FILE]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) usage();
    const std::string mode = argv[1];
    int selected = 6;
    std::string title;
    bool haveTitle = false;
    std::string infoFile;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) usage();
        if (a == "--selected") {
            selected = std::atoi(argv[++i]);
        } else if (a == "--title") {
            title = argv[++i];
            haveTitle = true;
        } else if (a == "--info") {
            infoFile = argv[++i];
        } else {
            usage();
        }
    }

    if (mode == "kessolo") {
        Canvas c(229, 119, kGrey);
        drawInfoButton(c, 229, 119);
        drawBoxWithGroup(c, haveTitle ? title : "Ziehen in Minuten:", selected);
        c.writePpm(stdout);
    } else if (mode == "plain") {
        Canvas c(220, 110, kGrey);
        drawBoxWithGroup(c, haveTitle ? title : "Ziehen in Minuten", selected);
        c.writePpm(stdout);
    } else if (mode == "kessolo-info") {
        std::string info = kInfoText;  // the program's own text unless a file is given
        if (!infoFile.empty()) {
            std::ifstream in(infoFile, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", infoFile.c_str());
                return 2;
            }
            info.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        Canvas c(229, 119, kGrey);
        Pen p(9, 22);
        p.text(c, info, 2);
        drawInfoButton(c, 229, 119);
        c.writePpm(stdout);
    } else {
        usage();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

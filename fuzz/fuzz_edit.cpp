// SPDX-License-Identifier: MIT
// Fuzzes the edit field inside a root box: key codes, clicks, paints,
// hiding and new texts in any order.
//
// Input: byte 0 chooses the revision and the glyph size, byte 1 the length
// of the first text (0..40), bytes 2-3 the field's position, then the text;
// the rest is a sequence of operations (see the switch below); at most 256
// bytes in all.
//
// The checks are the field's promises, none of them a second copy of its key
// table: the text keeps the length it was set with and the cursor index stays
// inside it; each kind of key does only what that kind may do (a cursor key
// moves the index by at most one in its direction and leaves the text, a
// typed character stands at the old index with the text before it kept,
// delete and backspace keep the text before the cursor and end it with a
// space, any other key changes nothing); the focus follows the clicks; a
// field with the focus answers every key with the cursor events, which
// decode to its background colour and its cursor position (where that can
// be encoded), and without the focus it posts nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit.h"
#include "fuzz_input.h"
#include "guarded_surface.h"
#include "screen.h"
#include "view.h"

namespace {

constexpr int kW = 64, kH = 48;
GuardedSurface* gSurface = nullptr;
constexpr int kMaxOps = 300;
// The longest input tried: the set-up, a text and about a hundred
// operations, more than it takes to visit every state of a field of 40
// characters. Every operation redraws, so longer inputs only make each run
// slower.
constexpr size_t kMaxInputBytes = 256;

// The user events posted since the last call, in order; other events are
// dropped. Keeps SDL's small queue from filling up.
std::vector<int> takeUserEvents() {
    std::vector<int> codes;
    SDL_Event ev[16];
    int n;
    while ((n = SDL_PeepEvents(ev, 16, SDL_GETEVENT, SDL_ALLEVENTS)) > 0)
        for (int i = 0; i < n; ++i)
            if (ev[i].type == SDL_USEREVENT) codes.push_back(ev[i].user.code);
    return codes;
}

struct Model {
    std::string text;
    int pos = 0;
    bool focus = false;
};

int coordinate(uint8_t v, int extent) { return static_cast<int>(v % (extent + 9)) - 4; }

struct Rig {
    Box box;
    Edit ed;
    Model m;

    // The codes run() posts: first the erase colour as 1RRRGGGBBB, then,
    // when it fits, the cursor position as 1000000 + x * 1000 + y.
    void checkCursorEvents(const std::vector<int>& codes) const {
        check(!codes.empty(), "no cursor events");
        if (codes.empty()) return;
        char colour[16];
        std::snprintf(colour, sizeof colour, "1%03d%03d%03d", ed.BV_Rhg, ed.BV_Ghg, ed.BV_Bhg);
        check(std::to_string(codes[0]) == colour, "the first cursor event is not the field's colour");
        const bool fits =
            ed.ED_CurserX >= 0 && ed.ED_CurserX <= 98999 && ed.ED_CurserY >= 0 && ed.ED_CurserY <= 999;
        check(codes.size() == (fits ? 2u : 1u),
              "the cursor position was posted though it does not fit, or not");
        if (codes.size() == 2) {
            const int rest = codes[1] - 1000000;
            check(rest >= 0 && rest / 1000 == ed.ED_CurserX && rest % 1000 == ed.ED_CurserY,
                  "the position event does not decode to the cursor position");
        }
    }

    // What key `code` may have done to `before` with the cursor at `p`.
    void checkKeyEffect(const std::string& before, int p, int code) const {
        const std::string& after = ed.BV_Text;
        const int q = ed.ED_CurserPos;
        const int n = static_cast<int>(before.size());
        const auto prefix = [&](int k) { return after.compare(0, k, before, 0, k) == 0; };
        check(after.size() == before.size(), "a key changed the text's length");
        if (n == 0) {
            check(q == p, "a key moved the cursor in an empty field");
        } else if (code == 28 || code == 29) {
            check(after == before, "a cursor key changed the text");
            check(code == 29 ? (q == p + 1 || (q == p && p == n - 1)) : (q == p - 1 || (q == p && p == 0)),
                  "a cursor key did not move by one in its direction, or moved past an end");
        } else if (code >= 49 && code <= 126) {
            check(after[static_cast<std::size_t>(p)] == static_cast<char>(code) && prefix(p),
                  "the typed character is not at the cursor, or the text before it changed");
            check(q == (p < n - 1 ? p + 1 : p), "typing did not step the cursor on, short of the end");
        } else if (code == 127) {
            check(q == p && prefix(p) && after.back() == ' ',
                  "delete moved the cursor, changed the text "
                  "before it, or did not end it with a space");
        } else if (code == 8) {
            if (p == 0)
                check(after == before && q == 0, "backspace at the start changed something");
            else
                check(q == p - 1 && prefix(q) && after.back() == ' ',
                      "backspace did not step back, changed the text before it, or did not end it with a "
                      "space");
        } else {
            check(after == before && q == p, "a key that edits nothing changed the text or the cursor");
        }
    }

    void compare() const {
        check(static_cast<int>(ed.BV_Text.size()) == ed.ED_size, "the text length differs from ED_size");
        check(ed.ED_CurserPos >= 0 && ed.ED_CurserPos < std::max(ed.ED_size, 1), "cursor index out of range");
        check(ed.BV_Text == m.text, "the text changed outside a key or a set");
        check(ed.ED_CurserPos == m.pos, "the cursor index changed outside a key or a set");
        check(ed.BV_IsAktiv == m.focus, "the focus differs from the clicks'");
        check(ed.ED_CurserY == ed.BV_StartY - 1, "the cursor row moved away from above the field");
    }

    void setText(std::string text, int x, int y, int size) {
        ed.set(text, x, y, size);
        m.text = std::move(text);
        const int n = static_cast<int>(m.text.size());
        if (m.pos >= n) m.pos = n > 0 ? n - 1 : 0;
        check(ed.BV_StartX == box.BV_StartX + x && ed.BV_StartY == box.BV_StartY + y,
              "set placed the field elsewhere");
        check(ed.ED_CurserX == ed.BV_StartX - 1, "set did not put the cursor left of the field");
        check(takeUserEvents().empty(), "set posted events");
    }

    void key(char c) {
        const bool had = m.focus;
        const std::string before = ed.BV_Text;
        const int p = ed.ED_CurserPos;
        const bool taken = box.IsItemAktiv(c);
        check(taken == had, "the key was taken by a field without focus, or declined by one with it");
        const std::vector<int> events = takeUserEvents();
        if (had) {
            checkKeyEffect(before, p, static_cast<signed char>(c));
            checkCursorEvents(events);
            // An editing key redraws the text; the others leave the last
            // drawing, which may show the text before a later set.
            const int code = static_cast<signed char>(c);
            const bool editing =
                code == 8 || code == 28 || code == 29 || code == 127 || (code >= 49 && code <= 126);
            if (editing) check(ed.ED_Text.BV_Text == ed.BV_Text, "the drawn text is not the edited text");
        } else {
            check(ed.BV_Text == before && ed.ED_CurserPos == p, "a field without focus changed");
            check(events.empty(), "a field without focus posted events");
        }
        m.text = ed.BV_Text;
        m.pos = ed.ED_CurserPos;
    }

    void click(int x, int y) {
        const bool kessolo = isKessolo();
        const bool inBox = box.BV_minx <= x && x <= box.BV_maxx && box.BV_miny <= y && y <= box.BV_maxy;
        const bool inField = ed.BV_minx <= x && x <= ed.BV_maxx && ed.BV_miny <= y && y <= ed.BV_maxy;
        const bool clickable = !kessolo || ed.BV_paintIt;
        bool hit = false;
        if (inBox) {
            m.focus = false;
            if (clickable && inField) hit = m.focus = true;
        }
        check(box.IfItemKlick(x, y) == hit, "the click result differs from where it hit");
        const std::vector<int> events = takeUserEvents();
        if (hit)
            checkCursorEvents(events);
        else
            check(events.empty(), "a click beside the field posted events");
    }

    void paint() {
        box.paint();
        box.PaintAll();
        check(takeUserEvents().empty(), "painting posted events");
        if (ed.BV_paintIt) {
            check(ed.ED_Text.BV_Text == ed.BV_Text, "paint drew another text (German, no lookup)");
            check(ed.BV_minx == ed.BV_StartX && ed.BV_miny == ed.BV_StartY &&
                      ed.BV_maxx == ed.ED_Text.BV_maxx && ed.BV_maxy == ed.ED_Text.BV_maxy,
                  "the field's box is not the area from its start to its text's end");
            check(ed.BV_Rhg == box.BV_Rhg && ed.BV_Ghg == box.BV_Ghg && ed.BV_Bhg == box.BV_Bhg,
                  "the field did not take the box's background");
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dropStandardOutput();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "fuzz_edit: SDL_Init: %s\n", SDL_GetError());
        std::abort();
    }
    gSurface = new GuardedSurface(kW, kH);
    BasicView::BV_screen = gSurface->surface();
    BasicView::BV_LangIsGerman = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int sizes[] = {1, 2, 1, 2, 1, 2, 0, 3};
    static const char keys[] = {8, 127, 28, 29, 'a', 'Z', '~', '1', '0', ' ', 13, 9, '\xC3', '\xFF'};
    if (size > kMaxInputBytes) return -1;  // not kept in the corpus
    takeUserEvents();
    gSurface->clear();

    Input in(data, size);
    const uint8_t flags = in.byte();
    setRevision(flags & 1 ? Revision::Plain : Revision::Kessolo);
    const int glyphSize = sizes[(flags >> 1) & 7];
    const size_t length = in.byte() % 41;
    const int x = coordinate(in.byte(), kW), y = coordinate(in.byte(), kH);

    Rig r;
    // The box is the root, like a window: its origin is its own.
    r.box.BV_StartXDad = &r.box.BV_StartX;
    r.box.BV_StartYDad = &r.box.BV_StartY;
    r.box.set(0, 0, kW, kH, 0);
    r.box.add(&r.ed);
    r.setText(in.bytes(length), x, y, glyphSize);
    r.compare();

    for (int ops = 0; ops < kMaxOps && !in.empty(); ++ops) {
        const uint8_t op = in.byte();
        switch (op % 8) {
            case 0:
            case 1: r.key(static_cast<char>(in.byte())); break;
            case 2: r.key(keys[in.byte() % sizeof keys]); break;
            case 3: {
                const int cx = coordinate(in.byte(), kW);
                r.click(cx, coordinate(in.byte(), kH));
                break;
            }
            case 4: {
                // Near the field's start, where a painted field is hit.
                const int cx = r.ed.BV_StartX + in.byte() % 8 - 1;
                r.click(cx, r.ed.BV_StartY + in.byte() % 6 - 1);
                break;
            }
            case 5: r.paint(); break;
            case 6: r.ed.BV_paintIt = !r.ed.BV_paintIt; break;
            default: {
                const size_t n = in.byte() % 41;
                const int nx = coordinate(in.byte(), kW), ny = coordinate(in.byte(), kH);
                r.setText(in.bytes(n), nx, ny, glyphSize);
                break;
            }
        }
        r.compare();
    }
    return 0;
}

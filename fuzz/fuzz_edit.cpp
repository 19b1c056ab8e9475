// Fuzzes the edit field inside a root box: key codes, clicks, paints,
// hiding and new texts in any order.
//
// Input: byte 0 chooses the revision and the glyph size, byte 1 the length
// of the first text (0..40), bytes 2-3 the field's position, then the text;
// the rest is a sequence of operations (see the switch below).
//
// A model of the field (text, cursor index, focus) follows every operation
// and is compared with the field after each one. Beyond the model's
// agreement the checks are the field's promises: the text keeps the length
// it was set with, the cursor index stays inside it, a field with the focus
// answers every key with the cursor events (colour first, then position,
// where it can be encoded), and without the focus it posts nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit.h"
#include "edit_model.h"
#include "fuzz_input.h"
#include "guarded_surface.h"
#include "screen.h"
#include "view.h"

namespace {

constexpr int kW = 64, kH = 48;
GuardedSurface* gSurface = nullptr;
constexpr int kMaxOps = 300;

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

    // The codes run() posts: the erase colour, then the cursor position when
    // the position code can carry it (otherwise it would read as a click).
    std::vector<int> cursorEvents() const {
        std::vector<int> codes = {1000000000 + ed.BV_Rhg * 1000000 + ed.BV_Ghg * 1000 + ed.BV_Bhg};
        if (ed.ED_CurserX >= 0 && ed.ED_CurserX <= 98999 && ed.ED_CurserY >= 0 && ed.ED_CurserY <= 999)
            codes.push_back(1000000 + ed.ED_CurserX * 1000 + ed.ED_CurserY);
        return codes;
    }

    void compare() const {
        check(static_cast<int>(ed.BV_Text.size()) == ed.ED_size, "the text length differs from ED_size");
        check(ed.ED_CurserPos >= 0 && ed.ED_CurserPos < std::max(ed.ED_size, 1), "cursor index out of range");
        check(ed.BV_Text == m.text, "the text differs from the key table's");
        check(ed.ED_CurserPos == m.pos, "the cursor index differs from the key table's");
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
        // A field without the focus ignores the key.
        const bool editing = had && applyEditKey(m.text, m.pos, static_cast<signed char>(c));
        const bool taken = box.IsItemAktiv(c);
        check(taken == had, "the key was taken by a field without focus, or declined by one with it");
        const std::vector<int> events = takeUserEvents();
        if (had) {
            check(events == cursorEvents(), "a key did not post the two cursor events");
            if (editing) check(ed.ED_Text.BV_Text == ed.BV_Text, "the drawn text is not the edited text");
        } else {
            check(events.empty(), "a field without focus posted events");
        }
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
            check(events == cursorEvents(), "a click on the field did not post the two cursor events");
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
    // Trace lines for every paint, click and key.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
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

// SPDX-License-Identifier: MIT
// A window with one edit field for the end-to-end tests of the text cursor.
// Neither program has an edit field, and the blinking cursor is what the
// toolkit draws with partial updates (SDL_UpdateRect of its line). The
// window has kessolo-plain's size, so the harness finds it as that one.
#include <cstdlib>

#include "edit.h"
#include "screen.h"

int main() {
    setRevision(Revision::Plain);
    Screen win;
    Edit field{0};
    if (!win.init(220, 110, 0, SDL_HWSURFACE | SDL_HWPALETTE)) return 1;
    win.setText("blink");
    win.setColor(222, 222, 222);
    win.add(&field);
    field.set("abc  ", 20, 50, 1);
    win.paintall();
    win.Run();
    std::exit(0);
}

# SPDX-License-Identifier: MIT
"""The caption as the desktop reads it, in every property it may read:
_NET_WM_NAME in UTF-8, WM_NAME in an encoding the ICCCM allows (STRING,
which is Latin-1, when every character has one, else COMPOUND_TEXT); the
icon names (_NET_WM_ICON_NAME, WM_ICON_NAME) empty, the icon title the
programs define. Checked on a counting caption and
on the alarm caption of a language file that translates it, with accents
(Latin-1), in Cyrillic (no Latin-1), and in a file written in Latin-1
rather than UTF-8.

The COMPOUND_TEXT is decoded here from its escape sequences, not by
libX11, so the oracle is the encoding itself.

Nobody asks for the window's property changes, at start or after the
alarm has set the video mode again (there is no window manager here, and
the test's own connections select none): the program hears nothing of its
own captions, so a caption wakes it only once.

Usage: test_caption_text.py --kessolo EXE --plain EXE --source-dir DIR
                            --case=accents|cyrillic|latin1_file
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# case: (bytes of the language file's translation, the caption it gives)
CASES = {
    "accents": ("Le thé est prêt !".encode("utf-8"), "Le thé est prêt !"),
    "cyrillic": ("Чай готов".encode("utf-8"), "Чай готов"),
    # Not valid UTF-8: the bytes are Latin-1.
    "latin1_file": ("Thé prêt".encode("latin-1"), "Thé prêt"),
}

# The final bytes of the ESC 0x2D F sequences that put an ISO 8859 right
# half into GR (ESC 0x2D 0x41 is Latin-1's, the initial state).
GR_SETS = {0x41: "iso8859-1", 0x42: "iso8859-2", 0x43: "iso8859-3", 0x44: "iso8859-4",
           0x46: "iso8859-7", 0x47: "iso8859-6", 0x48: "iso8859-8", 0x4C: "iso8859-5",
           0x4D: "iso8859-9"}


def decode_compound_text(data):
    """Text of COMPOUND_TEXT made of ASCII in GL and ISO 8859 sets in GR;
    anything else fails the test that reads it."""
    out, gr, i = [], "iso8859-1", 0
    while i < len(data):
        b = data[i]
        if b == 0x1B:
            seq = data[i + 1:i + 3]
            if seq == b"(B":
                pass  # ASCII into GL, the only GL set used here
            elif len(seq) == 2 and seq[0] == 0x2D and seq[1] in GR_SETS:
                gr = GR_SETS[seq[1]]
            else:
                raise AssertionError("escape sequence %r in %r" % (seq, data))
            i += 3
            continue
        out.append(bytes([b]).decode(gr if b >= 0xA0 else "ascii"))
        i += 1
    return "".join(out)


class CaptionTextTest(unittest.TestCase):
    def setUp(self):
        self.translation, self.alarm_caption = CASES[xs.CONFIG.case]
        self.cwd = tempfile.mkdtemp(prefix="kessolo-e2e-cwd-")
        with open(os.path.join(self.cwd, "rur1.txt"), "wb") as f:
            f.write(b"Tee fertig\n" + self.translation + b"\n")

    def tearDown(self):
        shutil.rmtree(self.cwd, ignore_errors=True)

    def names(self, desk, window):
        """{property: (type name, text)} for the four name properties."""
        out = {}
        for name in ("_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME", "WM_ICON_NAME"):
            type_atom, fmt, data = desk.property(window, name)
            self.assertIn(fmt, (0, 8), name)
            type_name = desk.atom_name(type_atom) if type_atom else None
            if type_name == "UTF8_STRING":
                text = data.decode("utf-8")
            elif type_name == "STRING":
                text = data.decode("latin-1")
            elif type_name == "COMPOUND_TEXT":
                text = decode_compound_text(data)
            else:
                text = None
            out[name] = (type_name, text)
        return out

    def settled_names(self, desk, window):
        """The four properties as two reads in a row agree on them: a tick
        may fall between the reads of one."""
        names = self.names(desk, window)
        for _ in range(5):
            again = self.names(desk, window)
            if again == names:
                return names
            names = again
        self.fail("the caption properties kept changing: %r" % names)

    def expect_names(self, names, caption):
        latin1 = all(ord(c) < 256 for c in caption)
        icccm = ("STRING" if latin1 else "COMPOUND_TEXT", caption)
        # The icon title is the empty string, as the programs define it.
        self.assertEqual(names, {
            "_NET_WM_NAME": ("UTF8_STRING", caption), "_NET_WM_ICON_NAME": ("UTF8_STRING", ""),
            "WM_NAME": icccm, "WM_ICON_NAME": ("STRING", "")})

    def expect_no_property_listeners(self, desk, window, when):
        masks = desk.event_masks(window)
        self.assertIsNotNone(masks, "%s: the window is gone" % when)
        self.assertFalse(masks & xs.PROPERTY_CHANGE_MASK,
                         "%s: the window's event masks 0x%x ask for property changes"
                         % (when, masks))

    def test_caption_properties(self):
        with xs.Session("kessolo", cwd=self.cwd) as s, xs.Desktop(s.xvfb.display) as desk:
            window = s.window()
            s.watcher.wait_caption("0/180", 5)
            self.expect_no_property_listeners(desk, window, "counting")
            s.choose("0.5", 30)
            names = self.settled_names(desk, window)
            count = names["_NET_WM_NAME"][1]
            self.assertIsNotNone(xs.parse_count(count), names)
            self.expect_names(names, count)
            s.watcher.wait_caption(self.alarm_caption, 35)
            self.expect_names(self.settled_names(desk, window), self.alarm_caption)
            self.expect_no_property_listeners(desk, window, "after the alarm")


def add_arguments(parser):
    parser.add_argument("--case", choices=sorted(CASES), required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

# SPDX-License-Identifier: MIT
"""Where the alarm's paths meet: every kind of language file against every
kind of desktop bus, end to end.

Rows (ROWS): a language file in UTF-8 (Cyrillic, beyond Latin-1), in
Latin-1, one that is not valid UTF-8, one with markup characters in the
alarm text and the body, one without the body's key, a 500-character alarm
text, and % signs; kessolo-plain reads no language file, so its one row is
a Latin-1 file beside it that it must leave alone. Columns (one test
each): no session bus; a bus with a notification server that shows the
body as plain text; a bus with one that reads body markup (it lists
"body-markup" among its capabilities).

Every row asserts: the red shows and stays until the end; the end comes
with status 0 three seconds after the alarm; the alarm caption in
_NET_WM_NAME (UTF-8) and WM_NAME (Latin-1, or COMPOUND_TEXT beyond it),
the icon names empty;
nothing on standard error; and with a server, the one notification it got:
its summary as written, its body as received (escaped for a markup server
only) and as the server would show it (a markup server's view: the body
parsed as markup, which must parse), and the server asked for its
capabilities.

A row needs no thirty seconds: the program's clock (CLOCK_BOOTTIME, through
the preloaded shims/suspend_clock.c) is moved on 29 s once it counts, and
the countdown catches up at its next tick, as after a stall. The rows of a
column run one after another on one bus and one server.

Usage: test_alarm_paths.py --kessolo EXE --plain EXE --source-dir DIR
         --program=kessolo|plain --shim LIB [AlarmPathsTest.test_...]
"""

import os
import shutil
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402
from test_alarm_extras import SessionBus, python_with_dbus  # noqa: E402
from test_caption_text import decode_compound_text  # noqa: E402

RED = (250, 0, 0)
MOVED_ON = 29  # s the clock is moved on once the count of "0.5" runs

GERMAN_ALARM = "Tee fertig"
GERMAN_BODY = "Fertig seit %1 Uhr, nach %2 Minuten Ziehzeit"
NEUTRAL_BODY = "%1 \u00b7 %2 min"


def language_file(alarm, body=None, encoding="utf-8"):
    """rur1.txt translating the alarm text and, unless None, the body;
    `alarm` and `body` are str (written in `encoding`) or bytes as they are."""
    def raw(text):
        return text if isinstance(text, bytes) else text.encode(encoding)
    out = raw(GERMAN_ALARM) + b"\n" + raw(alarm) + b"\n"
    if body is not None:
        out += raw(GERMAN_BODY) + b"\n" + raw(body) + b"\n"
    return out


MARKUP_ALARM = "<b>Tea</b> & <i>co</i>"
MARKUP_BODY = "<i>Ready</i> at %1 & 5 < 6 > 4, \"quoted\" 'too' &amp; done"
LONG_ALARM = ("Tea is ready, " * 40)[:500]

# name: (programs, the file's bytes or None, the caption, the body pattern
# the user reads (%1 the clock time, %2 the minutes))
ROWS = {
    "utf8": ("kessolo", language_file("Чай готов", "Готов в %1, %2 мин"),
             "Чай готов", "Готов в %1, %2 мин"),
    "latin1": ("kessolo", language_file("Tee fertig, Grüße", "Fertig um %1 · Grüße", "latin-1"),
               "Tee fertig, Grüße", "Fertig um %1 · Grüße"),
    # 0xFF and a lone lead byte are no UTF-8: the text's bytes are Latin-1.
    "invalid_utf8": ("kessolo", language_file(b"Tea ready \xff\xfe", b"Ready \xc3 at %1"),
                     "Tea ready ÿþ", "Ready Ã at %1"),
    "markup": ("kessolo", language_file(MARKUP_ALARM, MARKUP_BODY), MARKUP_ALARM, MARKUP_BODY),
    "no_body_key": ("kessolo", language_file("Tea ready"), "Tea ready", NEUTRAL_BODY),
    "long": ("kessolo", language_file(LONG_ALARM, "Ready at %1"), LONG_ALARM, "Ready at %1"),
    "percent": ("kessolo", language_file("100% %s%n%d %1", "%1 %% %2 %s %n %x %"),
                "100% %s%n%d %1", "%1 % 0.5 %s %n %x %"),
    "file_ignored": ("plain", language_file("Tee fertig, Grüße", "Fertig um %1", "latin-1"),
                     GERMAN_ALARM, GERMAN_BODY),
}


def shown_by_markup_server(body):
    """The text a server that reads body markup shows for `body`; None
    when it is no markup (a server then shows something else than the
    user wrote, or an error)."""
    try:
        element = ElementTree.fromstring("<body>%s</body>" % body)
    except ElementTree.ParseError:
        return None
    return "".join(element.itertext())


def escape_markup(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class AlarmPathsTest(unittest.TestCase):
    def setUp(self):
        self.program = xs.CONFIG.program
        self.rows = [name for name, row in ROWS.items() if row[0] == self.program]
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-paths-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_no_bus(self):
        self.run_rows(None)

    def test_plain_text_server(self):
        self.run_rows(("body", "persistence"))

    def test_markup_server(self):
        self.run_rows(("body", "body-markup", "persistence"))

    def run_rows(self, capabilities):
        bus = None
        if capabilities is not None:
            python = python_with_dbus()
            xs.need(self, shutil.which("dbus-daemon"), "dbus-daemon (Debian package dbus-daemon)")
            xs.need(self, python, "a python3 with dbus and gi (Debian packages python3-dbus, python3-gi)")
            bus = SessionBus(self.tmp, python, capabilities)
        try:
            for name in self.rows:
                with self.subTest(row=name):
                    if bus:
                        bus.clear()
                    self.run_row(name, bus, capabilities)
        finally:
            if bus:
                bus.stop()

    def run_row(self, name, bus, capabilities):
        _, content, caption, pattern = ROWS[name]
        cwd = os.path.join(self.tmp, name)
        os.makedirs(cwd)
        if content is not None:
            with open(os.path.join(cwd, "rur1.txt"), "wb") as f:
                f.write(content)
        s = xs.Session(self.program, cwd=cwd)
        move_on = xs.clock_shim(s.env, xs.CONFIG.shim, os.path.join(s.tmp, "ahead"), "KESSOLO_SHIM_AHEAD")
        if bus:
            s.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        with s:
            window = s.window()
            s.watcher.wait_caption("0/180", 5)
            s.choose("0.5", 30)
            s.watcher.wait_caption("1/30", 3)
            move_on(MOVED_ON)
            t_alarm = s.watcher.wait_caption(caption, 3)
            clocks = {time.strftime("%H:%M", time.localtime(time.time() + d)) for d in (-2, 0, 2)}
            s.wait_uniform(RED, 1, name=name + "-red")
            self.check_caption(s.conn, window, caption)
            # Still red just before the end.
            left = t_alarm + 2.6 - time.monotonic()
            if left > 0:
                time.sleep(left)
            if s.proc.poll() is None:
                s.wait_uniform(RED, 0, name=name + "-red-held")
            t_exit, rc = s.watcher.wait_exit(5)
            self.assertEqual(rc, 0, s.output_summary())
            self.assertAlmostEqual(t_exit - t_alarm, 3, delta=0.5 * xs.SLOWDOWN,
                                   msg="exit %.3f s after the alarm" % (t_exit - t_alarm))
            self.assertEqual(xs.own_stderr_lines(s.stderr()), [], "standard error")
        if bus:
            self.check_notification(bus, capabilities, caption, pattern, clocks)

    def check_caption(self, conn, window, caption):
        ok, net_wm_name = conn.property_text(window, "_NET_WM_NAME")
        self.assertTrue(ok, "the window is gone")
        self.assertEqual(net_wm_name, caption, "_NET_WM_NAME")
        try:
            latin1 = caption.encode("latin-1")
        except UnicodeEncodeError:
            latin1 = None
        reply = conn.get_property(window, "WM_NAME", 4096)
        self.assertEqual(reply and reply.format, 8, "WM_NAME")
        kind, raw = reply.property_type, bytes(reply.value)
        if latin1 is not None:
            self.assertEqual(kind, conn.atom("STRING"), "WM_NAME's type")
            self.assertEqual(raw, latin1, "WM_NAME")
        else:
            self.assertEqual(kind, conn.atom("COMPOUND_TEXT"), "WM_NAME's type")
            self.assertEqual(decode_compound_text(raw), caption, "WM_NAME")
        # The icon title stays the empty string the programs define.
        for name in ("_NET_WM_ICON_NAME", "WM_ICON_NAME"):
            self.assertEqual(conn.property_text(window, name), (True, ""), name)

    def check_notification(self, bus, capabilities, caption, pattern, clocks):
        markup = "body-markup" in capabilities
        self.assertTrue(bus.capability_calls(), "the server was not asked for its capabilities")
        notes = bus.notifications()
        self.assertEqual(len(notes), 1, notes)
        n = notes[0]
        self.assertEqual(n["summary"], ["s", caption])
        wanted = {pattern.replace("%1", c).replace("%2", "0.5") for c in clocks}
        body = n["body"][1]
        if markup:
            self.assertIn(body, {escape_markup(w) for w in wanted}, "the body as received")
            shown = shown_by_markup_server(body)
            self.assertIsNotNone(shown, "the body is no markup: %r" % body)
        else:
            shown = body
        self.assertIn(shown, wanted, "the body as the server shows it")


def add_arguments(parser):
    parser.add_argument("--program", choices=["kessolo", "plain"], required=True)
    parser.add_argument("--shim", required=True)


if __name__ == "__main__":
    xs.main(add_arguments)

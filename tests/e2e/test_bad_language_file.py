# SPDX-License-Identifier: MIT
"""kessolo beside a "rur1.txt" that is broken in one of several ways: it
still opens its window, draws the first picture (untranslated, or with the
translations the file still gives), counts on time and, with --ring, rings
after "0.5" is chosen and exits with status 0. It writes nothing to
standard error, but for a file larger than the program reads (1 MiB),
which it refuses in one line there, leaving every text untranslated, also
where memory is scarce.

Usage: test_bad_language_file.py --kessolo EXE --plain EXE
                                 --source-dir DIR --case NAME [--ring]

One case per run, so that CTest runs the half-minute alarms side by side.
"""

import os
import pwd
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import x11session as xs  # noqa: E402

# A file that translates the group title and the alarm caption, so that a
# case can tell "not read" from "read".
TRANSLATIONS = b"Ziehen in Minuten:\nSteeping minutes\nTee fertig\nTea ready\n"
TRANSLATED_TITLE = "Steeping minutes"
TRANSLATED_ALARM = "Tea ready"

MB = 1024 * 1024
# The largest language file the program reads.
LIMIT = MB
REFUSED = "rur1.txt nicht gelesen: größer als 1 MiB"

# The user that runs the program when the test itself runs as root, for
# whom a mode of 000 does not stop reading. The kernel forgets the harness's
# parent-death signal when the user changes, so setpriv asks for it again.
UNPRIVILEGED = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                "--pdeathsig=KILL", "--"]


def as_directory(path):
    os.mkdir(path)


def unreadable(path):
    with open(path, "wb") as f:
        f.write(TRANSLATIONS)
    os.chmod(path, 0)


def empty(path):
    open(path, "wb").close()


def random_bytes_then_translations(path, size=LIMIT):
    """Random bytes (a fixed seed), then the translations, `size` bytes in
    all. The random part is closed with a line feed and, where needed, one
    more line, so that the title's line is a key: the program must have
    read the whole file in pairs to show the translation."""
    data = bytearray(random.Random(20240601).randbytes(size - len(TRANSLATIONS) - 2))
    data += b"\n"
    if data.count(b"\n") % 2:
        data += b"\n"
    data += TRANSLATIONS
    data += b"x" * (size - len(data))  # the last translation's line, longer
    assert len(data) == size
    with open(path, "wb") as f:
        f.write(data)


def one_byte_over_the_limit(path):
    random_bytes_then_translations(path, LIMIT + 1)


def many_pairs_100mb(path):
    """100 MB of distinct short pairs, then the translations: read, it
    would make a table of millions of entries, some 500 MB."""
    with open(path, "wb") as f:
        written, i = 0, 0
        while written < 100 * MB:
            chunk = b"".join(b"k%d\nv\n" % n for n in range(i, i + 100000))
            f.write(chunk)
            written += len(chunk)
            i += 100000
        f.write(TRANSLATIONS)


def crlf(path):
    # Every key ends with a carriage return, so none matches a program text.
    with open(path, "wb") as f:
        f.write(TRANSLATIONS.replace(b"\n", b"\r\n"))


def long_line_then_translations(path):
    """A key line of half a MiB (letters, blanks and '#'), its value, then the
    translations, which the program reaches only by reading the long line
    as one line."""
    rng = random.Random(7)
    alphabet = b"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ#"
    line = bytes(rng.choice(alphabet) for _ in range(4096)) * (MB // 2 // 4096)
    with open(path, "wb") as f:
        f.write(line + b"\nvalue of the long key\n")
        f.write(TRANSLATIONS)


def fifo(path):
    # Nobody ever writes into it: a plain open for reading would wait for ever.
    os.mkfifo(path)


# name: (how rur1.txt is made, title shown, alarm caption, standard error)
CASES = {
    "directory": (as_directory, None, "Tee fertig", []),
    "unreadable": (unreadable, None, "Tee fertig", []),
    "empty": (empty, None, "Tee fertig", []),
    "random_at_limit": (random_bytes_then_translations, TRANSLATED_TITLE, TRANSLATED_ALARM, []),
    "over_limit": (one_byte_over_the_limit, None, "Tee fertig", [REFUSED]),
    "huge_100mb": (many_pairs_100mb, None, "Tee fertig", [REFUSED]),
    "crlf": (crlf, None, "Tee fertig", []),
    "long_line": (long_line_then_translations, TRANSLATED_TITLE, TRANSLATED_ALARM, []),
    "fifo": (fifo, None, "Tee fertig", []),
}

# The address space --scarce-memory gives the program (ulimit -v, KiB): room
# for the program and its libraries, not for a table made from 100 MB.
SCARCE_MEMORY_KIB = 400000

# Caption 0 comes once the file has been read, which for the large files
# takes a moment, more so beside other tests.
FIRST_CAPTION_WITHIN = 15
# How far caption 1 and the alarm may stray from their second.
TOLERANCE = 0.2
ALARM_TOLERANCE = 0.3


class BadLanguageFileTest(unittest.TestCase):
    def setUp(self):
        self.case = xs.CONFIG.case
        self.cwd = tempfile.mkdtemp(prefix="kessolo-e2e-lang-")
        self.addCleanup(shutil.rmtree, self.cwd, ignore_errors=True)
        self.prefix = []
        make, self.title, self.alarm, self.stderr_lines = CASES[self.case]
        path = os.path.join(self.cwd, "rur1.txt")
        make(path)
        if self.case == "unreadable":
            self.prepare_unreadable(path)
        if xs.CONFIG.scarce_memory:
            self.prepare_scarce_memory()

    def prepare_scarce_memory(self):
        out = subprocess.run(["ldd", xs.program_path("kessolo")], stdout=subprocess.PIPE,
                             check=True).stdout.decode()
        if "libasan" in out or "libtsan" in out:
            self.skipTest("a sanitizer's runtime needs far more address space than the limit")
        self.prefix = ["sh", "-c", 'ulimit -v %d && exec "$@"' % SCARCE_MEMORY_KIB, "sh"]

    def prepare_unreadable(self, path):
        if os.access(path, os.R_OK) and os.geteuid() != 0:
            self.skipTest("this user reads files of mode 000 (a capability?)")
        if os.geteuid() != 0:
            return
        # root reads the file whatever its mode: the program runs as nobody.
        if not shutil.which("setpriv"):
            self.skipTest("running as root without setpriv: no way to make the file "
                          "unreadable for the program")
        try:
            pwd.getpwnam("nobody")
        except KeyError:
            self.skipTest("running as root and there is no user nobody")
        os.chmod(self.cwd, 0o755)
        check = subprocess.run(UNPRIVILEGED + ["test", "-x", xs.program_path("kessolo")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if check.returncode != 0:
            self.skipTest("running as root and user nobody cannot run %s"
                          % xs.program_path("kessolo"))
        check = subprocess.run(UNPRIVILEGED + ["test", "-r", path], cwd=self.cwd,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertNotEqual(check.returncode, 0, "user nobody can read the mode 000 file")
        self.prefix = UNPRIVILEGED

    def test_starts_draws_counts(self):
        with xs.Session("kessolo", cwd=self.cwd, command_prefix=self.prefix) as s:
            t0 = s.watcher.wait_caption("0/180", FIRST_CAPTION_WITHIN)
            before = s.watcher.caption_list()
            before = before[:before.index("0/180")]
            self.assertTrue(set(before) <= {None, ""}, "captions before 0/180: %r" % before)

            # The golden pictures show the title in German or as the files
            # that translate it give it.
            pictures = "kessolo-translated" if self.title else "kessolo"
            s.wait_picture(xs.golden(pictures + "-start"), timeout=2,
                           name="first-picture-%s" % self.case)
            t1 = s.watcher.wait_caption("1/180", 2)
            self.assertAlmostEqual(t1 - t0, 1, delta=TOLERANCE,
                                   msg="caption 1/180 %.3f s after 0/180" % (t1 - t0))

            if xs.CONFIG.ring:
                self.ring(s, t0, pictures)
            else:
                s.close_window()
                _, rc = s.watcher.wait_exit(2)
                self.assertEqual(rc, 0, s.output_summary())
            self.assertEqual(xs.own_stderr_lines(s.stderr()), self.stderr_lines, "standard error")

    def ring(self, s, t0, pictures):
        s.click(*xs.knob_label_point("0.5"))
        s.wait_picture(xs.golden(pictures + "-selected-1"), timeout=1,
                       name="after-choice-%s" % self.case)
        t_alarm = s.watcher.wait_caption(self.alarm, 35)
        self.assertAlmostEqual(t_alarm - t0, 30, delta=ALARM_TOLERANCE,
                               msg="alarm %.3f s after caption 0" % (t_alarm - t0))
        captions = s.watcher.caption_list()
        counts = [xs.parse_count(c) for c in
                  captions[captions.index("0/180"):captions.index(self.alarm)]]
        self.assertNotIn(None, counts, "captions %r" % captions)
        self.assertEqual([n for n, _ in counts], list(range(30)), "captions %r" % captions)
        s.wait_picture(xs.golden("kessolo-alarm"), timeout=1.5, name="alarm-%s" % self.case)
        t_exit, rc = s.watcher.wait_exit(5)
        self.assertEqual(rc, 0, s.output_summary())
        self.assertAlmostEqual(t_exit - t_alarm, 3, delta=xs.scaled(0.5),
                               msg="exit %.3f s after the alarm" % (t_exit - t_alarm))


def add_arguments(parser):
    parser.add_argument("--case", choices=sorted(CASES), required=True)
    parser.add_argument("--ring", action="store_true")
    parser.add_argument("--scarce-memory", dest="scarce_memory", action="store_true")


if __name__ == "__main__":
    xs.main(add_arguments)

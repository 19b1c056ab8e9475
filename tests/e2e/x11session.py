"""Drives the tea-timer programs in a private X server for the end-to-end tests.

Everything a test needs: an Xvfb of its own (on a free display found with
-displayfd, so tests can run in parallel), the program started with DISPLAY
set, its window found on the server, the caption and the process's exit
watched with time stamps, the window's pixels read back through xwd, clicks
through xdotool, and a close request sent as the WM_DELETE_WINDOW client
message (as a window manager sends it; a test may also run openbox, see
WindowManager).

Standard library only; libX11 is reached through ctypes.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

# --------------------------------------------------------------------------
# Command line shared by all test files: the programs under test and the
# expected-picture tool. Parsed before unittest sees the rest.

# Sanitizer builds run the programs several times slower. Limits on how long
# the program's own work takes (ending after a close or after the last
# tick, loading a large file) stretch by this factor; the countdown's
# schedule is kept by the wall clock and needs no allowance.
SLOWDOWN = 8.0 if "TSAN_OPTIONS" in os.environ else 4.0 if "ASAN_OPTIONS" in os.environ else 1.0

CONFIG = argparse.Namespace(kessolo=None, plain=None, tool=None, source_dir=None)


def main(add_arguments=None):
    """Parses the shared options (and the test file's own, through
    add_arguments(parser)) into CONFIG, then runs the file's tests."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--kessolo", required=True)
    parser.add_argument("--plain", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source-dir", dest="source_dir", required=True)
    if add_arguments:
        add_arguments(parser)
    known, rest = parser.parse_known_args()
    for key, value in vars(known).items():
        if key in ("kessolo", "plain", "tool", "source_dir"):
            value = os.path.abspath(value)
        setattr(CONFIG, key, value)
    program = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2,
                            exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    # A file whose every test was skipped (a tool or a permission this
    # machine lacks) reports so to CTest, which shows it as skipped.
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIP_EXIT_CODE)
    sys.exit(0)


# The exit code CTest is told (SKIP_RETURN_CODE) to count as "skipped".
SKIP_EXIT_CODE = 77


def program_path(name):
    return {"kessolo": CONFIG.kessolo, "plain": CONFIG.plain}[name]


def loads_classic_sdl(program):
    """True when the program loads the classic SDL 1.2.15 library (as
    LD_LIBRARY_PATH may arrange) rather than sdl12-compat."""
    out = subprocess.run(["ldd", program_path(program)], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=True).stdout.decode()
    for line in out.splitlines():
        if "libSDL-1.2.so" in line and "=>" in line:
            return os.path.realpath(line.split("=>")[1].split()[0]).endswith(".so.0.11.4")
    return False


# Lines that libraries below the program write to standard error, each
# seen in these tests. The programs themselves never write there, so every
# other line is a fault of ours.
LIBRARY_STDERR = [
    # libdecor (SDL2 on Wayland) finds no decoration plugin and draws none.
    re.compile(r"^Couldn't open plugin directory: "),
    re.compile(r"^No plugins found, falling back on no decorations$"),
]


def own_stderr_lines(data):
    """The lines of a program's standard error that no known library wrote."""
    lines = data.decode(errors="replace").splitlines()
    return [line for line in lines if not any(p.search(line) for p in LIBRARY_STDERR)]


# Window sizes of the two programs.
WINDOW_SIZE = {"kessolo": (229, 119), "plain": (220, 110)}

# --------------------------------------------------------------------------
# libX11 through ctypes

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

c_ulong_p = ctypes.POINTER(ctypes.c_ulong)


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
        ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int), ("l", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XErrorEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("display", ctypes.c_void_p),
        ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
        ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
        ("minor_code", ctypes.c_ubyte),
    ]


_x11.XInitThreads.restype = ctypes.c_int
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                            ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
_x11.XQueryTree.restype = ctypes.c_int
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(XWindowAttributes)]
_x11.XGetWindowAttributes.restype = ctypes.c_int
_x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
    ctypes.c_int, ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int), c_ulong_p,
    c_ulong_p, ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
_x11.XGetWindowProperty.restype = ctypes.c_int
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(XEvent)]
_x11.XSendEvent.restype = ctypes.c_int
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), c_ulong_p]
_x11.XTranslateCoordinates.restype = ctypes.c_int
_x11.XQueryPointer.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p, ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_uint)]
_x11.XQueryPointer.restype = ctypes.c_int

_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(XErrorEvent))
_x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER_TYPE]
_x11.XSetErrorHandler.restype = ctypes.c_void_p

# Two threads talk to the server (the caption watcher and the test itself),
# each on its own connection.
_x11.XInitThreads()

# Xlib's default handler ends the process on any error; a window that goes
# away while it is looked at (the program exiting) is normal here, so errors
# are counted per connection and the failing call is treated as failed.
_x_errors = {}
_x_errors_lock = threading.Lock()


def _on_x_error(display, event):
    with _x_errors_lock:
        _x_errors[display] = _x_errors.get(display, 0) + 1
    return 0


_error_handler = _ERROR_HANDLER_TYPE(_on_x_error)
_x11.XSetErrorHandler(_error_handler)

IS_VIEWABLE = 2
CLIENT_MESSAGE = 33


class XConnection:
    """One client connection to the X server, used from one thread."""

    def __init__(self, display_name):
        self.d = _x11.XOpenDisplay(display_name.encode())
        if not self.d:
            raise RuntimeError("cannot open X display %s" % display_name)
        self.root = _x11.XDefaultRootWindow(self.d)
        self._atoms = {}

    def close(self):
        if self.d:
            _x11.XCloseDisplay(self.d)
            self.d = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _x11.XInternAtom(self.d, name.encode(), 0)
        return self._atoms[name]

    def _errors(self):
        with _x_errors_lock:
            return _x_errors.get(self.d, 0)

    def children(self, window):
        """The window's children, bottom to top."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = c_ulong_p(), ctypes.c_uint()
        if not _x11.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(children)
        return ids

    def _client_below(self, frame, depth=3):
        """The window inside a window manager's frame that carries WM_STATE
        (the client's own window), or None."""
        for w in reversed(self.children(frame)):
            if self.has_property(w, "WM_STATE"):
                return w
            if depth > 1:
                found = self._client_below(w, depth - 1)
                if found:
                    return found
        return None

    def toplevel_windows(self):
        """The viewable top-level windows, bottom to top: (window, width,
        height). Under a window manager these are the clients' own windows
        inside their frames; without one, the children of the root."""
        found = []
        for w in self.children(self.root):
            attrs = XWindowAttributes()
            if not (_x11.XGetWindowAttributes(self.d, w, ctypes.byref(attrs)) and
                    attrs.map_state == IS_VIEWABLE):
                continue
            client = None if self.has_property(w, "WM_STATE") else self._client_below(w)
            if client and _x11.XGetWindowAttributes(self.d, client, ctypes.byref(attrs)):
                w = client
            found.append((w, attrs.width, attrs.height))
        return found

    def has_property(self, window, name):
        """True when the window has the property set (of any type)."""
        before = self._errors()
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        nitems, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = _x11.XGetWindowProperty(
            self.d, window, self.atom(name), 0, 0, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(nitems), ctypes.byref(after),
            ctypes.byref(data))
        if data:
            _x11.XFree(data)
        return status == 0 and self._errors() == before and actual_type.value != 0

    def find_window(self, size):
        """The topmost viewable top-level window of the given size, or None."""
        matches = [w for w, width, height in self.toplevel_windows() if (width, height) == size]
        return matches[-1] if matches else None

    def property_text(self, window, name):
        """(ok, text): the property as text, text None when not set; ok False
        when the window cannot be read (gone)."""
        before = self._errors()
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        nitems, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = _x11.XGetWindowProperty(
            self.d, window, self.atom(name), 0, 4096, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(nitems), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or self._errors() != before:
            return False, None
        try:
            if actual_type.value == 0 or actual_format.value != 8:
                return True, None
            raw = bytes(data[i] for i in range(nitems.value))
        finally:
            if data:
                _x11.XFree(data)
        if actual_type.value == self.atom("UTF8_STRING"):
            return True, raw.decode("utf-8", errors="replace")
        return True, raw.decode("latin-1")

    def caption(self, window):
        """(ok, caption): _NET_WM_NAME (UTF-8) if set, otherwise WM_NAME."""
        ok, text = self.property_text(window, "_NET_WM_NAME")
        if not ok:
            return False, None
        if text is not None:
            return True, text
        return self.property_text(window, "WM_NAME")

    def window_origin(self, window):
        """The window's top-left corner in root coordinates, or None when it
        is gone. SDL2 centres its window on the screen, classic SDL does not."""
        before = self._errors()
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        ok = _x11.XTranslateCoordinates(self.d, window, self.root, 0, 0, ctypes.byref(x),
                                        ctypes.byref(y), ctypes.byref(child))
        if not ok or self._errors() != before:
            return None
        return x.value, y.value

    def pointer_position(self):
        """The pointer in root coordinates."""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        _x11.XQueryPointer(self.d, self.root, ctypes.byref(root), ctypes.byref(child),
                           ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                           ctypes.byref(wy), ctypes.byref(mask))
        return rx.value, ry.value

    def send_delete_window(self, window):
        """What a window manager sends when the user closes the window."""
        ev = XEvent()
        ev.xclient.type = CLIENT_MESSAGE
        ev.xclient.window = window
        ev.xclient.message_type = self.atom("WM_PROTOCOLS")
        ev.xclient.format = 32
        ev.xclient.l[0] = self.atom("WM_DELETE_WINDOW")
        ev.xclient.l[1] = 0  # CurrentTime
        # With no event mask the event goes to the client that created the window.
        _x11.XSendEvent(self.d, window, 0, 0, ctypes.byref(ev))
        _x11.XSync(self.d, 0)


# --------------------------------------------------------------------------
# Pictures

class Picture:
    """An RGB picture: width, height and 3 bytes per pixel, row by row."""

    def __init__(self, width, height, rgb):
        assert len(rgb) == width * height * 3
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.ppm())

    def differences(self, other, limit=12):
        """Up to `limit` (x, y, self's pixel, other's pixel) where they differ,
        and the number of differing pixels."""
        diffs, count = [], 0
        for y in range(self.height):
            for x in range(self.width):
                i = (y * self.width + x) * 3
                if self.rgb[i:i + 3] != other.rgb[i:i + 3]:
                    count += 1
                    if len(diffs) < limit:
                        diffs.append((x, y, self.pixel(x, y), other.pixel(x, y)))
        return diffs, count

    def colours(self):
        return {self.rgb[i:i + 3] for i in range(0, len(self.rgb), 3)}

    def region_colours(self, x0, y0, x1, y1):
        """The colours found in columns x0..x1 and rows y0..y1 (inclusive)."""
        found = set()
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                found.add(self.pixel(x, y))
        return found


def parse_ppm(data):
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not m:
        raise ValueError("not a binary PPM with maxval 255")
    width, height = int(m.group(1)), int(m.group(2))
    return Picture(width, height, data[m.end():m.end() + width * height * 3])


_XWD_FIELDS = (
    "header_size file_version pixmap_format pixmap_depth pixmap_width pixmap_height "
    "xoffset byte_order bitmap_unit bitmap_bit_order bitmap_pad bits_per_pixel "
    "bytes_per_line visual_class red_mask green_mask blue_mask bits_per_rgb "
    "colormap_entries ncolors window_width window_height window_x window_y "
    "window_bdrwidth").split()

Z_PIXMAP = 2
TRUE_COLOR, DIRECT_COLOR = 4, 5


def _channel(pixel, mask):
    """The channel that `mask` selects, scaled to 8 bits."""
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    bits = bin(mask).count("1")
    value = (pixel & mask) >> shift
    if bits == 8:
        return value
    return (value * 255 + ((1 << bits) - 1) // 2) // ((1 << bits) - 1)


def parse_xwd(data):
    """Reads an XWD dump of a TrueColor/DirectColor window in ZPixmap format."""
    header = dict(zip(_XWD_FIELDS, struct.unpack(">25I", data[:100])))
    if header["file_version"] != 7:
        raise ValueError("XWD file version %d" % header["file_version"])
    if header["pixmap_format"] != Z_PIXMAP:
        raise ValueError("XWD pixmap format %d, not ZPixmap" % header["pixmap_format"])
    if header["visual_class"] not in (TRUE_COLOR, DIRECT_COLOR):
        raise ValueError("XWD visual class %d, not true colour" % header["visual_class"])
    bpp = header["bits_per_pixel"]
    if bpp not in (16, 24, 32):
        raise ValueError("XWD with %d bits per pixel" % bpp)
    width, height = header["pixmap_width"], header["pixmap_height"]
    stride = header["bytes_per_line"]
    start = header["header_size"] + 12 * header["ncolors"]
    image = data[start:start + stride * height]
    if len(image) < stride * height:
        raise ValueError("XWD image data cut short")
    order = "little" if header["byte_order"] == 0 else "big"
    step = bpp // 8
    masks = header["red_mask"], header["green_mask"], header["blue_mask"]
    rgb = bytearray(width * height * 3)
    cache = {}
    o = 0
    for y in range(height):
        row = y * stride
        for x in range(width):
            raw = image[row + x * step:row + x * step + step]
            px = cache.get(raw)
            if px is None:
                value = int.from_bytes(raw, order)
                px = bytes(_channel(value, m) for m in masks)
                cache[raw] = px
            rgb[o:o + 3] = px
            o += 3
    return Picture(width, height, rgb)


def expected_picture(*args):
    """The picture the expected-picture tool builds for these arguments."""
    out = subprocess.run([CONFIG.tool] + [str(a) for a in args], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, check=False, timeout=20)
    if out.returncode != 0:
        raise RuntimeError("expected-picture tool failed: %s" % out.stderr.decode())
    return parse_ppm(out.stdout)


# --------------------------------------------------------------------------
# X server, program and watcher

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """Run in the child before exec: the server and the program end with the
    test process, also when that is killed (a test timeout)."""
    _libc.prctl(PR_SET_PDEATHSIG, 15, 0, 0, 0)


class Xvfb:
    """A private X server on a display it picks itself."""

    def __init__(self, log_dir):
        read_end, write_end = os.pipe()
        self._log = open(os.path.join(log_dir, "xvfb.log"), "wb")
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise RuntimeError("Xvfb did not report its display in 15 s")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise RuntimeError("Xvfb ended before reporting its display")
                number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._log.close()


class WindowManager:
    """openbox on a display, as a user's desktop has one: it reparents the
    program's window into a frame, places, stacks, minimises and restores
    it. Ready once it has announced itself on the root window."""

    def __init__(self, display, log_dir):
        self._log = open(os.path.join(log_dir, "openbox.log"), "wb")
        env = dict(os.environ, DISPLAY=display)
        self.proc = subprocess.Popen(
            ["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        conn = XConnection(display)
        try:
            deadline = time.monotonic() + 15 * SLOWDOWN
            while not conn.has_property(conn.root, "_NET_SUPPORTING_WM_CHECK"):
                if self.proc.poll() is not None:
                    raise RuntimeError("openbox ended at start (see openbox.log)")
                if time.monotonic() > deadline:
                    raise RuntimeError("openbox did not start in time")
                time.sleep(0.02)
        except BaseException:
            self.stop()
            raise
        finally:
            conn.close()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._log.close()


class Watcher(threading.Thread):
    """Watches a program's window caption and the program's exit on its own
    X connection, recording each change with its time (time.monotonic)."""

    INTERVAL = 0.01

    def __init__(self, display, proc, size):
        super().__init__(daemon=True)
        self._display, self._proc, self._size = display, proc, size
        self._cond = threading.Condition()
        self._stopping = False
        self.captions = []        # (time, caption or None), one entry per change
        self.window = None        # the window the captions are read from
        self.exit_time = None
        self.returncode = None

    def run(self):
        conn = XConnection(self._display)
        try:
            while True:
                now = time.monotonic()
                rc = self._proc.poll()
                if rc is not None:
                    with self._cond:
                        self.exit_time, self.returncode = now, rc
                        self._cond.notify_all()
                    return
                window = self.window or conn.find_window(self._size)
                if window:
                    ok, caption = conn.caption(window)
                    with self._cond:
                        if not ok:
                            self.window = None  # gone; look for it again
                        else:
                            self.window = window
                            if not self.captions or self.captions[-1][1] != caption:
                                self.captions.append((now, caption))
                                self._cond.notify_all()
                with self._cond:
                    if self._stopping:
                        return
                    self._cond.wait(self.INTERVAL)
        finally:
            conn.close()

    def stop(self):
        with self._cond:
            self._stopping = True
            self._cond.notify_all()
        self.join(5)

    def wait_until(self, predicate, timeout):
        """Waits until predicate(self) holds (True) or the time is up (False)."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while not predicate(self):
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._cond.wait(min(left, 0.05))
            return True

    def caption_time(self, caption):
        """When `caption` was first seen, or None."""
        with self._cond:
            for t, c in self.captions:
                if c == caption:
                    return t
        return None

    def wait_caption(self, caption, timeout):
        if not self.wait_until(lambda w: w.caption_time(caption) is not None, timeout):
            raise AssertionError("caption %r not seen within %.1f s; seen: %s"
                                 % (caption, timeout, self.caption_list()))
        return self.caption_time(caption)

    def caption_list(self):
        with self._cond:
            return [c for _, c in self.captions]

    def current_caption(self):
        with self._cond:
            return self.captions[-1][1] if self.captions else None

    def wait_exit(self, timeout):
        if not self.wait_until(lambda w: w.exit_time is not None, timeout):
            raise AssertionError("program still running after %.1f s" % timeout)
        return self.exit_time, self.returncode


class Session:
    """One program in a private X server. Use as a context manager."""

    def __init__(self, program, cwd=None, command_prefix=(), window_manager=False):
        """command_prefix: words put before the program on its command line
        (for example a tool that runs it as another user). window_manager:
        run openbox on the server before the program starts."""
        self.program = program
        self.command_prefix = list(command_prefix)
        self.size = WINDOW_SIZE[program]
        self.tmp = tempfile.mkdtemp(prefix="kessolo-e2e-")
        self.cwd = cwd or os.path.join(self.tmp, "cwd")
        os.makedirs(self.cwd, exist_ok=True)
        self.xvfb = Xvfb(self.tmp)
        self.wm = None
        if window_manager:
            try:
                self.wm = WindowManager(self.xvfb.display, self.tmp)
            except BaseException:
                self.xvfb.stop()
                raise
        self.conn = None
        self.proc = None
        self.watcher = None
        self._window = None
        self.env = dict(os.environ)
        self.env["DISPLAY"] = self.xvfb.display
        # The X server is what these tests are about, whatever the caller set.
        self.env["SDL_VIDEODRIVER"] = "x11"
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XAUTHORITY", None)
        self.failed = False

    def __enter__(self):
        try:
            self.conn = XConnection(self.xvfb.display)
            self._out = open(os.path.join(self.tmp, "stdout"), "wb")
            self._err = open(os.path.join(self.tmp, "stderr"), "wb")
            self.start_time = time.monotonic()
            self.proc = subprocess.Popen(
                self.command_prefix + [program_path(self.program)], cwd=self.cwd, env=self.env,
                stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err,
                preexec_fn=_die_with_parent)
            self.watcher = Watcher(self.xvfb.display, self.proc, self.size)
            self.watcher.start()
        except BaseException:
            self._cleanup()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        self.failed = exc_type is not None
        self._cleanup()
        return False

    def _cleanup(self):
        # The server goes down whatever else fails here: a leftover Xvfb
        # would outlive the test.
        try:
            if self.proc and self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
            if self.watcher:
                self.watcher.stop()
            if self.conn:
                self.conn.close()
            for f in ("_out", "_err"):
                if hasattr(self, f):
                    getattr(self, f).close()
        finally:
            if self.wm:
                self.wm.stop()
            self.xvfb.stop()
        if self.failed:
            sys.stderr.write("kept for inspection: %s\n" % self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    # -- the program's output -------------------------------------------------

    def stdout(self):
        with open(os.path.join(self.tmp, "stdout"), "rb") as f:
            return f.read()

    def stderr(self):
        with open(os.path.join(self.tmp, "stderr"), "rb") as f:
            return f.read()

    def output_summary(self):
        out = self.stdout().decode(errors="replace").splitlines()
        err = self.stderr().decode(errors="replace").splitlines()
        return "stdout (last lines): %s\nstderr (last lines): %s" % (out[-8:], err[-8:])

    # -- the window -------------------------------------------------------------

    def window(self, timeout=10):
        """The program's top-level window, waiting for it to appear."""
        if self._window is not None and any(
                w == self._window for w, _, _ in self.conn.toplevel_windows()):
            return self._window
        deadline = time.monotonic() + timeout
        while True:
            w = self.conn.find_window(self.size)
            if w:
                self._window = w
                return w
            if self.proc.poll() is not None:
                raise AssertionError("%s exited with %s before showing a %dx%d window\n%s"
                                     % (self.program, self.proc.returncode, *self.size,
                                        self.output_summary()))
            if time.monotonic() > deadline:
                raise AssertionError("no %dx%d window within %d s; windows: %s\n%s"
                                     % (*self.size, timeout, self.conn.toplevel_windows(),
                                        self.output_summary()))
            time.sleep(0.01)

    def capture(self):
        """The window's pixels, read back from the server."""
        out = subprocess.run(["xwd", "-silent", "-id", str(self.window())],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=10, check=False)
        if out.returncode != 0:
            raise AssertionError("xwd failed: %s" % out.stderr.decode(errors="replace"))
        return parse_xwd(out.stdout)

    def _capture_until(self, ok, timeout):
        """Captures until ok(picture) holds or the timeout has passed;
        returns whether it held and the last picture."""
        deadline = time.monotonic() + timeout
        while True:
            got = self.capture()
            if ok(got):
                return True, got
            if time.monotonic() > deadline:
                return False, got
            time.sleep(0.05)

    @staticmethod
    def _keep(name, **pictures):
        """Saves the pictures as NAME.ppm in a new directory; returns it."""
        keep = tempfile.mkdtemp(prefix="kessolo-e2e-%s-" % name)
        for file_name, picture in pictures.items():
            picture.save(os.path.join(keep, file_name + ".ppm"))
        return keep

    def wait_picture(self, expected, timeout=2.0, name="picture"):
        """Captures until the window shows `expected`; fails with the first
        differing pixels and both pictures saved when it never does."""
        def same_size(got):
            return (got.width, got.height) == (expected.width, expected.height)

        matched, got = self._capture_until(
            lambda got: same_size(got) and got.rgb == expected.rgb, timeout)
        if matched:
            return got
        keep = self._keep(name, actual=got, expected=expected)
        if not same_size(got):
            detail = "window is %dx%d, expected %dx%d" % (got.width, got.height,
                                                          expected.width, expected.height)
        else:
            diffs, count = got.differences(expected)
            detail = "%d pixels differ; first (x, y, actual, expected): %s" % (count, diffs)
        raise AssertionError("%s of %s: %s\nsaved: %s/actual.ppm and expected.ppm"
                             % (name, self.program, detail, keep))

    def wait_uniform(self, colour, timeout, name="picture"):
        """Captures until every pixel of the window is `colour` (r, g, b);
        fails with the first other pixels and the picture saved if it never is."""
        want = bytes(colour)
        matched, got = self._capture_until(
            lambda got: (got.width, got.height) == self.size and got.colours() == {want}, timeout)
        if matched:
            return got
        keep = self._keep(name, actual=got)
        others = [(x, y, got.pixel(x, y)) for y in range(got.height) for x in range(got.width)
                  if got.pixel(x, y) != tuple(colour)][:12]
        raise AssertionError("%s of %s: window %dx%d not all %s; first others %s; saved %s/actual.ppm"
                             % (name, self.program, got.width, got.height, tuple(colour),
                                others, keep))

    def xdotool(self, *words):
        """Runs xdotool with these words on the session's server."""
        subprocess.run(["xdotool"] + [str(w) for w in words], env=self.env, check=True,
                       timeout=10, stdout=subprocess.DEVNULL)

    def click(self, x, y):
        """A left click at (x, y) in window coordinates."""
        self.xdotool("mousemove", "--window", self.window(), x, y, "click", 1)

    def close_window(self):
        self.conn.send_delete_window(self.window())


# --------------------------------------------------------------------------
# Layout facts the tests aim their clicks with (where the knobs are).

LABELS = ["0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0",
          "5.5", "6.0", "6.5", "7.0", "7.5", "8.0", "8.5", "9.0", "9.5"]


def knob_label_point(label):
    """A point on the label of the knob showing `label`: the group starts at
    (10, 10); rows are 14 px apart below the title, five knobs per column,
    columns 55 px apart; the label follows the 7 px box glyph and the 3 px
    space glyph, each with one blank column after it."""
    k = LABELS.index(label)
    x = 10 + 55 * (k // 5)
    y = 10 + 14 * (k % 5 + 1)
    return x + 7 + 1 + 3 + 1 + 1, y + 4


# The info button's click area: 14 x 11 pixels from (216, 110); the window
# ends at x = 228, y = 118.
INFO_BUTTON_POINTS = [(216, 110), (222, 115), (228, 118)]

COUNT_CAPTION = re.compile(r"^(\d+)/(\d+)$")


def parse_count(caption):
    m = COUNT_CAPTION.match(caption or "")
    return (int(m.group(1)), int(m.group(2))) if m else None

"""What the desktop tests read from the X server beyond the harness: raw
window properties (WM_HINTS, _NET_WM_STATE, _NET_WM_ICON), frames and
stacking under a window manager, the keyboard focus, a plain window that
covers others, pixmaps, and a listener that sees the display's bell (XKB
bell notifications) and the client messages sent to the root window.

Standard library only; libX11 through ctypes, as in x11session.
"""

import ctypes
import ctypes.util
import select
import threading
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

c_ulong_p = ctypes.POINTER(ctypes.c_ulong)
c_ubyte_p = ctypes.POINTER(ctypes.c_ubyte)

_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XGetAtomName.restype = ctypes.c_void_p
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
    ctypes.c_int, ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int), c_ulong_p,
    c_ulong_p, ctypes.POINTER(c_ubyte_p)]
_x11.XGetWindowProperty.restype = ctypes.c_int
_x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                            ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
_x11.XQueryTree.restype = ctypes.c_int
_x11.XGetGeometry.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
    ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
_x11.XGetGeometry.restype = ctypes.c_int
_x11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), c_ulong_p]
_x11.XTranslateCoordinates.restype = ctypes.c_int
_x11.XGetInputFocus.argtypes = [ctypes.c_void_p, c_ulong_p, ctypes.POINTER(ctypes.c_int)]
_x11.XCreateSimpleWindow.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
    ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x11.XCreateSimpleWindow.restype = ctypes.c_ulong
_x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XPending.restype = ctypes.c_int
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XConnectionNumber.restype = ctypes.c_int
_x11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
_x11.XkbQueryExtension.restype = ctypes.c_int
_x11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x11.XkbSelectEvents.restype = ctypes.c_int
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
_x11.XGetPixel.restype = ctypes.c_ulong
_x11.XDestroyImage.argtypes = [ctypes.c_void_p]

# WM_HINTS flags (ICCCM)
INPUT_HINT, ICON_PIXMAP_HINT, ICON_MASK_HINT, URGENCY_HINT = 1, 4, 32, 256
# WM_NORMAL_HINTS flags
US_POSITION, P_POSITION = 1, 4
# WM_STATE
ICONIC_STATE = 3

CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XKB_USE_CORE_KBD = 0x100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << 8
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class _AnyHeader(ctypes.Structure):
    # type, serial, send_event, display, then (XKB events) time and xkb_type,
    # or (client messages) window, message_type, format and five longs.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("word", ctypes.c_ulong), ("second", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class Desktop:
    """A connection of its own to the test's X server, for reading."""

    def __init__(self, display_name):
        self.d = _x11.XOpenDisplay(display_name.encode())
        if not self.d:
            raise RuntimeError("cannot open X display %s" % display_name)
        self.root = _x11.XDefaultRootWindow(self.d)
        self._own = []

    def close(self):
        if self.d:
            for w in self._own:
                _x11.XDestroyWindow(self.d, w)
            _x11.XCloseDisplay(self.d)
            self.d = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def atom(self, name):
        return _x11.XInternAtom(self.d, name.encode(), 0)

    def atom_name(self, atom):
        p = _x11.XGetAtomName(self.d, atom)
        if not p:
            return None
        name = ctypes.string_at(p).decode()
        _x11.XFree(p)
        return name

    def property(self, window, name):
        """(type atom, format, values) of a property; values are ints for
        formats 16 and 32, bytes for format 8; (0, 0, None) when not set."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        nitems, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = c_ubyte_p()
        status = _x11.XGetWindowProperty(
            self.d, window, self.atom(name), 0, 1 << 24, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(nitems), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or actual_type.value == 0:
            if data:
                _x11.XFree(data)
            return 0, 0, None
        try:
            n, fmt = nitems.value, actual_format.value
            if fmt == 8:
                values = ctypes.string_at(data, n)
            elif fmt == 16:
                values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_short))[:n])
            else:  # Xlib hands 32-bit items as longs
                values = [v & 0xFFFFFFFF for v in ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[:n]]
        finally:
            _x11.XFree(data)
        return actual_type.value, fmt, values

    def values(self, window, name):
        return self.property(window, name)[2] or []

    def wm_hints_flags(self, window):
        v = self.values(window, "WM_HINTS")
        return v[0] if v else 0

    def net_wm_state(self, window):
        return {self.atom_name(a) for a in self.values(window, "_NET_WM_STATE")}

    def wm_state(self, window):
        v = self.values(window, "WM_STATE")
        return v[0] if v else 0

    def parent(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = c_ulong_p(), ctypes.c_uint()
        if not _x11.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return None
        if children:
            _x11.XFree(children)
        return parent.value

    def root_children(self):
        """The root's children, bottom to top."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = c_ulong_p(), ctypes.c_uint()
        _x11.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(count))
        ids = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(children)
        return ids

    def frame(self, window):
        """The child of the root that holds the window (its frame under a
        window manager, the window itself without one)."""
        while True:
            up = self.parent(window)
            if up is None or up == self.root or up == 0:
                return window
            window = up

    def geometry(self, window):
        """(x, y, width, height) in root coordinates, border included."""
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        _x11.XGetGeometry(self.d, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                          ctypes.byref(w), ctypes.byref(h), ctypes.byref(border),
                          ctypes.byref(depth))
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        _x11.XTranslateCoordinates(self.d, window, self.root, 0, 0, ctypes.byref(rx),
                                   ctypes.byref(ry), ctypes.byref(child))
        b = border.value
        return rx.value - b, ry.value - b, w.value + 2 * b, h.value + 2 * b

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        _x11.XGetInputFocus(self.d, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def holds_focus(self, window):
        """True when the focus is on the window or on something inside it."""
        f = self.focus()
        while f not in (0, 1, self.root):
            if f == window:
                return True
            f = self.parent(f)
            if f is None:
                return False
        return False

    def cover(self, width, height, name="cover"):
        """Maps a plain top-level window of this size (a window manager
        frames, places and focuses it like any other); returns its id."""
        w = _x11.XCreateSimpleWindow(self.d, self.root, 0, 0, width, height, 0, 0, 0x3060A0)
        _x11.XStoreName(self.d, w, name.encode())
        _x11.XMapWindow(self.d, w)
        _x11.XSync(self.d, 0)
        self._own.append(w)
        return w

    def pixmap_pixels(self, pixmap, width, height):
        """The pixel values of a pixmap (or bitmap), row by row."""
        image = _x11.XGetImage(self.d, pixmap, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        try:
            return [[_x11.XGetPixel(image, x, y) for x in range(width)] for y in range(height)]
        finally:
            _x11.XDestroyImage(image)

    def drawable_size(self, drawable):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not _x11.XGetGeometry(self.d, drawable, ctypes.byref(root), ctypes.byref(x),
                                 ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                 ctypes.byref(border), ctypes.byref(depth)):
            return None
        return w.value, h.value, depth.value


class RootListener(threading.Thread):
    """Records, with their times (time.monotonic), the display's bell as XKB
    reports it to every client that selects bell notifications, and the
    client messages sent to the root window (the EWMH requests to the window
    manager), which reach every client that selects SubstructureNotify on
    the root."""

    def __init__(self, display_name):
        super().__init__(daemon=True)
        self.d = _x11.XOpenDisplay(display_name.encode())
        if not self.d:
            raise RuntimeError("cannot open X display %s" % display_name)
        opcode, event_base, error_base = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        major, minor = ctypes.c_int(1), ctypes.c_int(0)
        if not _x11.XkbQueryExtension(self.d, ctypes.byref(opcode), ctypes.byref(event_base),
                                      ctypes.byref(error_base), ctypes.byref(major),
                                      ctypes.byref(minor)):
            raise RuntimeError("the X server has no XKB")
        self._xkb_event = event_base.value
        _x11.XkbSelectEvents(self.d, XKB_USE_CORE_KBD, XKB_BELL_NOTIFY_MASK, XKB_BELL_NOTIFY_MASK)
        root = _x11.XDefaultRootWindow(self.d)
        _x11.XSelectInput(self.d, root, SUBSTRUCTURE_NOTIFY_MASK)
        _x11.XSync(self.d, 0)
        self._state_atom = _x11.XInternAtom(self.d, b"_NET_WM_STATE", 0)
        self._lock = threading.Lock()
        self._stopping = False
        self.bells = []           # times
        self.state_requests = []  # (time, window, action, first atom, second atom)

    def run(self):
        fd = _x11.XConnectionNumber(self.d)
        event = XEvent()
        while True:
            with self._lock:
                if self._stopping:
                    return
            while _x11.XPending(self.d):
                _x11.XNextEvent(self.d, ctypes.byref(event))
                now = time.monotonic()
                head = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_AnyHeader)).contents
                with self._lock:
                    if head.type == self._xkb_event:
                        # XkbAnyEvent: ..., display, time, xkb_type (an int after the time)
                        xkb_type = ctypes.cast(ctypes.byref(event),
                                               ctypes.POINTER(ctypes.c_int))[10]
                        if xkb_type == XKB_BELL_NOTIFY:
                            self.bells.append(now)
                    elif head.type == CLIENT_MESSAGE and head.second == self._state_atom:
                        self.state_requests.append(
                            (now, head.word, head.l[0], head.l[1], head.l[2]))
            select.select([fd], [], [], 0.02)

    def stop(self):
        with self._lock:
            self._stopping = True
        self.join(5)
        _x11.XCloseDisplay(self.d)
        self.d = None

    def snapshot(self):
        with self._lock:
            return list(self.bells), list(self.state_requests)


def wait_settled(desk, window, timeout):
    """Waits until the window's frame has kept its place and size for a
    fifth of a second (a window manager may still move a window it has
    just mapped); returns whether it did."""
    last, since = None, time.monotonic()
    deadline = since + timeout
    while time.monotonic() < deadline:
        now = desk.geometry(desk.frame(window))
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= 0.2:
            return True
        time.sleep(0.02)
    return False


def wait_for(predicate, timeout, step=0.01):
    """Polls until predicate() is true (returns True) or the time is up."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True

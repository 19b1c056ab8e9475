# SPDX-License-Identifier: MIT
"""What the desktop tests read from the X server beyond the harness: raw
window properties (WM_HINTS, _NET_WM_STATE, _NET_WM_ICON), frames and
stacking under a window manager, the keyboard focus, a plain window that
covers others, pixmaps, and a listener that sees the display's bell (XKB
bell notifications) and the client messages sent to the root window.

Standard library only; libX11 through the harness's bindings (xlib).
"""

import ctypes
import select
import threading
import time

from .slowdown import scaled
from .xlib import (
    ALL_PLANES, CLIENT_MESSAGE, KEY_PRESS, KEY_PRESS_MASK, SUBSTRUCTURE_NOTIFY_MASK,
    XKB_BELL_NOTIFY, XKB_BELL_NOTIFY_MASK, XKB_USE_CORE_KBD, Z_PIXMAP, XConnection, XEvent,
    c_ubyte_p, c_ulong_p, libx11)

# WM_HINTS flags (ICCCM)
INPUT_HINT, ICON_PIXMAP_HINT, ICON_MASK_HINT, URGENCY_HINT = 1, 4, 32, 256
# WM_NORMAL_HINTS flags
US_POSITION, P_POSITION = 1, 4
# WM_STATE
ICONIC_STATE = 3
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20


class Desktop(XConnection):
    """A connection of its own to the test's X server, for reading."""

    def __init__(self, display_name):
        super().__init__(display_name)
        self._own = []

    def close(self):
        if self.d:
            for w in self._own:
                libx11.XDestroyWindow(self.d, w)
        super().close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def atom_name(self, atom):
        p = libx11.XGetAtomName(self.d, atom)
        if not p:
            return None
        name = ctypes.string_at(p).decode()
        libx11.XFree(p)
        return name

    def property(self, window, name):
        """(type atom, format, values) of a property; values are ints for
        formats 16 and 32, bytes for format 8; (0, 0, None) when not set."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        nitems, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = c_ubyte_p()
        status = libx11.XGetWindowProperty(
            self.d, window, self.atom(name), 0, 1 << 24, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(nitems), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or actual_type.value == 0:
            if data:
                libx11.XFree(data)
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
            libx11.XFree(data)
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
        if not libx11.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return None
        if children:
            libx11.XFree(children)
        return parent.value

    def root_children(self):
        """The root's children, bottom to top."""
        return self.children(self.root)

    def frame(self, window):
        """The child of the root that holds the window (its frame under a
        window manager, the window itself without one)."""
        while True:
            up = self.parent(window)
            if up is None or up == self.root or up == 0:
                return window
            window = up

    def stacked_above(self, upper, lower):
        """True when the frame of `upper` lies above the frame of `lower`."""
        order = self.root_children()
        a, b = self.frame(upper), self.frame(lower)
        return a in order and b in order and order.index(a) > order.index(b)

    def viewable(self, window):
        """True when the window is a viewable top-level window."""
        return any(w == window for w, _, _ in self.toplevel_windows())

    def _geometry(self, drawable):
        """(width, height, border, depth) from XGetGeometry, or None."""
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not libx11.XGetGeometry(self.d, drawable, ctypes.byref(root), ctypes.byref(x),
                                 ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                 ctypes.byref(border), ctypes.byref(depth)):
            return None
        return w.value, h.value, border.value, depth.value

    def geometry(self, window):
        """(x, y, width, height) in root coordinates, border included."""
        w, h, b, _ = self._geometry(window) or (0, 0, 0, 0)
        rx, ry = self.window_origin(window) or (0, 0)
        return rx - b, ry - b, w + 2 * b, h + 2 * b

    def focus(self):
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        libx11.XGetInputFocus(self.d, ctypes.byref(window), ctypes.byref(revert))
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

    def activate(self, window):
        """Asks the window manager to activate the window, as a pager or a
        task bar does when the user picks it (_NET_ACTIVE_WINDOW, source 2)."""
        ev = XEvent()
        ev.xclient.type = CLIENT_MESSAGE
        ev.xclient.window = window
        ev.xclient.message_type = self.atom("_NET_ACTIVE_WINDOW")
        ev.xclient.format = 32
        ev.xclient.l[0] = 2
        ev.xclient.l[1] = 0  # CurrentTime
        libx11.XSendEvent(self.d, self.root, 0, SUBSTRUCTURE_REDIRECT_MASK | SUBSTRUCTURE_NOTIFY_MASK,
                        ctypes.byref(ev))
        libx11.XSync(self.d, 0)

    def move(self, window, x, y):
        """Asks for the window to be moved (a window manager may refuse)."""
        libx11.XMoveWindow(self.d, window, x, y)
        libx11.XSync(self.d, 0)

    def cover(self, width, height, name="cover"):
        """Maps a plain top-level window of this size (a window manager
        frames, places and focuses it like any other); returns its id."""
        w = libx11.XCreateSimpleWindow(self.d, self.root, 0, 0, width, height, 0, 0, 0x3060A0)
        libx11.XStoreName(self.d, w, name.encode())
        libx11.XMapWindow(self.d, w)
        libx11.XSync(self.d, 0)
        self._own.append(w)
        return w

    def pixmap_pixels(self, pixmap, width, height):
        """The pixel values of a pixmap (or bitmap), row by row."""
        image = libx11.XGetImage(self.d, pixmap, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        try:
            return [[libx11.XGetPixel(image, x, y) for x in range(width)] for y in range(height)]
        finally:
            libx11.XDestroyImage(image)

    def drawable_size(self, drawable):
        """(width, height, depth), or None."""
        g = self._geometry(drawable)
        return None if g is None else (g[0], g[1], g[3])


class RootListener(threading.Thread):
    """Records, with their times (time.monotonic), the display's bell as XKB
    reports it to every client that selects bell notifications, and the
    client messages sent to the root window (the EWMH requests to the window
    manager), which reach every client that selects SubstructureNotify on
    the root."""

    def __init__(self, display_name):
        super().__init__(daemon=True)
        self._connection = XConnection(display_name)
        self.d = self._connection.d
        opcode, event_base, error_base = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        major, minor = ctypes.c_int(1), ctypes.c_int(0)
        if not libx11.XkbQueryExtension(self.d, ctypes.byref(opcode), ctypes.byref(event_base),
                                      ctypes.byref(error_base), ctypes.byref(major),
                                      ctypes.byref(minor)):
            raise RuntimeError("the X server has no XKB")
        self._xkb_event = event_base.value
        libx11.XkbSelectEvents(self.d, XKB_USE_CORE_KBD, XKB_BELL_NOTIFY_MASK, XKB_BELL_NOTIFY_MASK)
        libx11.XSelectInput(self.d, self._connection.root, SUBSTRUCTURE_NOTIFY_MASK)
        libx11.XSync(self.d, 0)
        self._state_atom = self._connection.atom("_NET_WM_STATE")
        self._lock = threading.Lock()
        self._stopping = False
        self.bells = []           # times
        self.state_requests = []  # (time, window, action, first atom, second atom)

    def run(self):
        fd = libx11.XConnectionNumber(self.d)
        event = XEvent()
        while True:
            with self._lock:
                if self._stopping:
                    return
            while libx11.XPending(self.d):
                libx11.XNextEvent(self.d, ctypes.byref(event))
                now = time.monotonic()
                message = event.xclient
                with self._lock:
                    if event.type == self._xkb_event:
                        if event.xkb.xkb_type == XKB_BELL_NOTIFY:
                            self.bells.append(now)
                    elif event.type == CLIENT_MESSAGE and message.message_type == self._state_atom:
                        self.state_requests.append(
                            (now, message.window, message.l[0], message.l[1], message.l[2]))
            select.select([fd], [], [], 0.02)

    def stop(self):
        with self._lock:
            self._stopping = True
        self.join(5)
        self._connection.close()
        self.d = None

    def snapshot(self):
        with self._lock:
            return list(self.bells), list(self.state_requests)


class Typist(threading.Thread):
    """A top-level window of its own, on a connection of its own, that
    counts the key presses it gets, as a terminal the user types into takes
    them. Its id is `window`; count() is the presses so far."""

    def __init__(self, display_name, width, height):
        super().__init__(daemon=True)
        self._connection = XConnection(display_name)
        d = self._connection.d
        self.window = libx11.XCreateSimpleWindow(d, self._connection.root, 0, 0, width, height,
                                                 0, 0, 0x208040)
        libx11.XStoreName(d, self.window, b"typist")
        libx11.XSelectInput(d, self.window, KEY_PRESS_MASK)
        libx11.XMapWindow(d, self.window)
        libx11.XSync(d, 0)
        self._lock = threading.Lock()
        self._stopping = False
        self._keys = 0

    def run(self):
        d = self._connection.d
        fd = libx11.XConnectionNumber(d)
        event = XEvent()
        while True:
            with self._lock:
                if self._stopping:
                    return
            while libx11.XPending(d):
                libx11.XNextEvent(d, ctypes.byref(event))
                if event.type == KEY_PRESS and event.xany.window == self.window:
                    with self._lock:
                        self._keys += 1
            select.select([fd], [], [], 0.02)

    def count(self):
        with self._lock:
            return self._keys

    def stop(self):
        """Ends the thread and closes the connection (before the server
        goes: Xlib ends the process when a connection it reads breaks)."""
        with self._lock:
            self._stopping = True
        self.join(5)
        self._connection.close()


def wait_settled(desk, window, timeout):
    """Waits until the window's frame has kept its place and size for a
    fifth of a second (a window manager may still move a window it has
    just mapped), at most `timeout` seconds stretched by SLOWDOWN; returns
    whether it did."""
    last, since = None, time.monotonic()
    deadline = since + scaled(timeout)
    while time.monotonic() < deadline:
        now = desk.geometry(desk.frame(window))
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= 0.2:
            return True
        time.sleep(0.02)
    return False


def wait_for(predicate, timeout, step=0.01):
    """Polls until predicate() is true (returns True) or `timeout` seconds,
    stretched by SLOWDOWN, are up."""
    deadline = time.monotonic() + scaled(timeout)
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True

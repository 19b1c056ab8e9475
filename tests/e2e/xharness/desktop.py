# SPDX-License-Identifier: MIT
"""What the desktop tests read from the X server beyond the harness: raw
window properties (WM_HINTS, _NET_WM_STATE, _NET_WM_ICON), frames and
stacking under a window manager, the keyboard focus, a plain window that
covers others, pixmaps, and a listener that sees the display's bell (XKB
bell notifications) and the client messages sent to the root window.

python-xlib has no XKB: the two XKB requests the listener makes and the
event it reads are written here on its protocol machinery (Xlib.protocol.rq).
"""

import select
import threading
import time

from Xlib import X
from Xlib.protocol import rq

from . import image
from .slowdown import scaled
from .xlib import ServerLost, XConnection, XError, window_id

# WM_HINTS flags (ICCCM)
INPUT_HINT, ICON_PIXMAP_HINT, ICON_MASK_HINT, URGENCY_HINT = 1, 4, 32, 256
# WM_NORMAL_HINTS flags
US_POSITION, P_POSITION = 1, 4
# WM_STATE
ICONIC_STATE = 3

# XKB: the core keyboard, the bell notification and its bit in an event mask
XKB_USE_CORE_KBD = 0x100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << 8


class XkbUseExtension(rq.ReplyRequest):
    """XkbUseExtension: a client's first XKB request, without which the
    server refuses the others."""
    _request = rq.Struct(rq.Card8("opcode"), rq.Opcode(0), rq.RequestLength(),
                         rq.Card16("wanted_major"), rq.Card16("wanted_minor"))
    _reply = rq.Struct(rq.ReplyCode(), rq.Bool("supported"), rq.Card16("sequence_number"),
                       rq.ReplyLength(), rq.Card16("server_major"), rq.Card16("server_minor"),
                       rq.Pad(20))


class XkbSelectEvents(rq.Request):
    """XkbSelectEvents of whole event kinds (no details): those in
    `affect_which` are cleared, those in `select_all` selected."""
    _request = rq.Struct(rq.Card8("opcode"), rq.Opcode(1), rq.RequestLength(),
                         rq.Card16("device_spec"), rq.Card16("affect_which"), rq.Card16("clear"),
                         rq.Card16("select_all"), rq.Card16("affect_map"), rq.Card16("map"))


class XkbEvent(rq.Event):
    """The head every XKB event shares (they all have the extension's one
    event code); xkb_type tells which one it is."""
    _code = None
    _fields = rq.Struct(rq.Card8("type"), rq.Card8("xkb_type"), rq.Card16("sequence_number"),
                        rq.Card32("time"), rq.Pad(24))


def select_bell_notify(conn):
    """Has the server send this XConnection an XKB event at every bell of
    the core keyboard; returns the event code they come with."""
    info = conn.display.query_extension("XKEYBOARD")
    if info is None:
        raise RuntimeError("the X server has no XKB")
    reply = XkbUseExtension(display=conn.display.display, opcode=info.major_opcode,
                            wanted_major=1, wanted_minor=0)
    if not reply.supported:
        raise RuntimeError("the X server's XKB is not version 1")
    conn.display.extension_add_event(info.first_event, XkbEvent)
    XkbSelectEvents(display=conn.display.display, opcode=info.major_opcode,
                    device_spec=XKB_USE_CORE_KBD, affect_which=XKB_BELL_NOTIFY_MASK, clear=0,
                    select_all=XKB_BELL_NOTIFY_MASK, affect_map=0, map=0)
    return info.first_event


class Desktop(XConnection):
    """A connection of its own to the test's X server, for reading."""

    def __init__(self, display_name):
        super().__init__(display_name)
        self._own = []

    def close(self):
        if self.display is not None:
            try:
                for w in self._own:
                    self.window(w).destroy()
            except ServerLost:
                pass  # gone with the server
        super().close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def atom_name(self, atom):
        try:
            return self.display.get_atom_name(atom)
        except XError:  # BadAtom: no such atom
            return None

    def property(self, window, name):
        """(type atom, format, values) of a property; values are ints for
        formats 16 and 32, bytes for format 8; (0, 0, None) when not set."""
        reply = self.get_property(window, name, 1 << 24)
        if reply is None:
            return 0, 0, None
        if reply.format == 8:
            values = bytes(reply.value)
        elif reply.format == 16:  # signed, as Xlib hands them
            values = [v - 0x10000 if v & 0x8000 else v for v in reply.value]
        else:
            values = list(reply.value)
        return reply.property_type, reply.format, values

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

    def geometry(self, window):
        """(x, y, width, height) in root coordinates, border included."""
        g = self._geometry(window)
        w, h, b = (g.width, g.height, g.border_width) if g else (0, 0, 0)
        rx, ry = self.window_origin(window) or (0, 0)
        return rx - b, ry - b, w + 2 * b, h + 2 * b

    def focus(self):
        return window_id(self.display.get_input_focus().focus)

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
        task bar does when the user picks it (_NET_ACTIVE_WINDOW, source 2,
        CurrentTime)."""
        message = self.client_message(window, "_NET_ACTIVE_WINDOW", [2, 0])
        self._root.send_event(message, event_mask=X.SubstructureRedirectMask
                              | X.SubstructureNotifyMask, propagate=False)
        self.sync()

    def move(self, window, x, y):
        """Asks for the window to be moved (a window manager may refuse)."""
        self.window(window).configure(x=x, y=y)
        self.sync()

    def cover(self, width, height, name="cover"):
        """Maps a plain top-level window of this size (a window manager
        frames, places and focuses it like any other); returns its id."""
        w = self.new_window(0, 0, width, height, 0x3060A0)
        self.set_name(w, name)
        self.window(w).map()
        self.sync()
        self._own.append(w)
        return w

    def pixmap_pixels(self, pixmap, width, height):
        """The pixel values of a pixmap (or bitmap), row by row."""
        return image.pixmap_pixels(self, pixmap, width, height)

    def drawable_size(self, drawable):
        """(width, height, depth), or None."""
        g = self._geometry(drawable)
        return None if g is None else (g.width, g.height, g.depth)


class _Reader(threading.Thread):
    """A thread reading the events of a connection of its own. A lost
    server ends it; the test's next question to it raises the loss."""

    def __init__(self, display_name):
        super().__init__(daemon=True)
        self._connection = XConnection(display_name)
        self._lock = threading.Lock()
        self._stopping = False
        self.lost = None

    def handle(self, event, now):
        raise NotImplementedError

    def run(self):
        display = self._connection.display
        try:
            fd = display.fileno()
            while True:
                with self._lock:
                    if self._stopping:
                        return
                while display.pending_events():
                    event = display.next_event()
                    now = time.monotonic()
                    with self._lock:
                        self.handle(event, now)
                select.select([fd], [], [], 0.02)
        except ServerLost as e:
            with self._lock:
                self.lost = e

    def _check(self):
        """Raises the loss of the server, if it was lost."""
        if self.lost is not None:
            raise ServerLost("server (seen by %s)" % type(self).__name__)

    def stop(self):
        with self._lock:
            self._stopping = True
        self.join(5)
        self._connection.close()


class RootListener(_Reader):
    """Records, with their times (time.monotonic), the display's bell as XKB
    reports it to every client that selects bell notifications, and the
    client messages sent to the root window (the EWMH requests to the window
    manager), which reach every client that selects SubstructureNotify on
    the root."""

    def __init__(self, display_name):
        super().__init__(display_name)
        conn = self._connection
        self._xkb_event = select_bell_notify(conn)
        conn.window(conn.root).change_attributes(event_mask=X.SubstructureNotifyMask)
        conn.sync()
        self._state_atom = conn.atom("_NET_WM_STATE")
        self.bells = []           # times
        self.state_requests = []  # (time, window, action, first atom, second atom)

    def handle(self, event, now):
        if event.type == self._xkb_event:
            if event.xkb_type == XKB_BELL_NOTIFY:
                self.bells.append(now)
        elif event.type == X.ClientMessage and event.client_type == self._state_atom:
            values = event.data[1]
            self.state_requests.append((now, window_id(event.window), values[0], values[1],
                                        values[2]))

    def snapshot(self):
        with self._lock:
            self._check()
            return list(self.bells), list(self.state_requests)


class Typist(_Reader):
    """A top-level window of its own, on a connection of its own, that
    counts the key presses it gets, as a terminal the user types into takes
    them. Its id is `window`; count() is the presses so far."""

    def __init__(self, display_name, width, height):
        super().__init__(display_name)
        conn = self._connection
        self.window = conn.new_window(0, 0, width, height, 0x208040, event_mask=X.KeyPressMask)
        conn.set_name(self.window, "typist")
        conn.window(self.window).map()
        conn.sync()
        self._keys = 0

    def handle(self, event, now):
        if event.type == X.KeyPress and window_id(event.window) == self.window:
            self._keys += 1

    def count(self):
        with self._lock:
            self._check()
            return self._keys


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

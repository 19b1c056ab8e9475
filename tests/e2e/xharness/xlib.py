# SPDX-License-Identifier: MIT
"""libX11 through ctypes: the calls the harness, the desktop tests and the
benchmark make, the event structures they read, and XConnection, one client
connection with the questions the tests ask of the server (the top-level
windows, a window's caption and position, the pointer) and the close request
a window manager sends."""

import contextlib
import ctypes
import ctypes.util
import threading
import time

libx11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

c_ulong_p = ctypes.POINTER(ctypes.c_ulong)
c_ubyte_p = ctypes.POINTER(ctypes.c_ubyte)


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


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
        ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("cursor", ctypes.c_ulong),
    ]


class XKeyboardControl(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in (
        "key_click_percent", "bell_percent", "bell_pitch", "bell_duration", "led", "led_mode",
        "key", "auto_repeat_mode")]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int), ("l", ctypes.c_long * 5),
    ]


class XAnyEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
    ]


class XCreateWindowEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("override_redirect", ctypes.c_int),
    ]


class XMapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
        ("override_redirect", ctypes.c_int),
    ]


class XPropertyEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong), ("time", ctypes.c_ulong),
        ("state", ctypes.c_int),
    ]


class XkbAnyEvent(ctypes.Structure):
    """The head every XKB event shares; xkb_type tells which one it is."""
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("time", ctypes.c_ulong), ("xkb_type", ctypes.c_int), ("device", ctypes.c_uint),
    ]


class XEvent(ctypes.Union):
    _fields_ = [
        ("type", ctypes.c_int), ("xany", XAnyEvent), ("xcreatewindow", XCreateWindowEvent),
        ("xmap", XMapEvent), ("xproperty", XPropertyEvent), ("xclient", XClientMessageEvent),
        ("xkb", XkbAnyEvent), ("pad", ctypes.c_long * 24),
    ]


class XErrorEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("display", ctypes.c_void_p),
        ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
        ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
        ("minor_code", ctypes.c_ubyte),
    ]


libx11.XInitThreads.restype = ctypes.c_int
libx11.XOpenDisplay.argtypes = [ctypes.c_char_p]
libx11.XOpenDisplay.restype = ctypes.c_void_p
libx11.XCloseDisplay.argtypes = [ctypes.c_void_p]
libx11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
libx11.XDefaultRootWindow.restype = ctypes.c_ulong
libx11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
libx11.XInternAtom.restype = ctypes.c_ulong
libx11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                            ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
libx11.XQueryTree.restype = ctypes.c_int
libx11.XFree.argtypes = [ctypes.c_void_p]
libx11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(XWindowAttributes)]
libx11.XGetWindowAttributes.restype = ctypes.c_int
libx11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
    ctypes.c_int, ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int), c_ulong_p,
    c_ulong_p, ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
libx11.XGetWindowProperty.restype = ctypes.c_int
libx11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(XEvent)]
libx11.XSendEvent.restype = ctypes.c_int
libx11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
libx11.XFlush.argtypes = [ctypes.c_void_p]
libx11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), c_ulong_p]
libx11.XTranslateCoordinates.restype = ctypes.c_int
libx11.XQueryPointer.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p, ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_uint)]
libx11.XQueryPointer.restype = ctypes.c_int

libx11.XConnectionNumber.argtypes = [ctypes.c_void_p]
libx11.XConnectionNumber.restype = ctypes.c_int
libx11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
libx11.XPending.argtypes = [ctypes.c_void_p]
libx11.XPending.restype = ctypes.c_int
libx11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
libx11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XGetAtomName.restype = ctypes.c_void_p
libx11.XGetGeometry.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
    ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
libx11.XGetGeometry.restype = ctypes.c_int
libx11.XGetInputFocus.argtypes = [ctypes.c_void_p, c_ulong_p, ctypes.POINTER(ctypes.c_int)]
libx11.XCreateSimpleWindow.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
    ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
libx11.XCreateSimpleWindow.restype = ctypes.c_ulong
libx11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
libx11.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                           ctypes.POINTER(XSetWindowAttributes)]
libx11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
libx11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XKeysymToKeycode.restype = ctypes.c_ubyte
libx11.XChangeKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                          ctypes.POINTER(XKeyboardControl)]
libx11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
libx11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
libx11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                             ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
libx11.XGetImage.restype = ctypes.c_void_p
libx11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
libx11.XGetPixel.restype = ctypes.c_ulong
libx11.XDestroyImage.argtypes = [ctypes.c_void_p]
libx11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
libx11.XkbQueryExtension.restype = ctypes.c_int
libx11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong,
                                   ctypes.c_ulong]
libx11.XkbSelectEvents.restype = ctypes.c_int

_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(XErrorEvent))
libx11.XSetErrorHandler.argtypes = [_ERROR_HANDLER_TYPE]
libx11.XSetErrorHandler.restype = ctypes.c_void_p

# Two threads talk to the server (the caption watcher and the test itself),
# each on its own connection.
libx11.XInitThreads()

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
libx11.XSetErrorHandler(_error_handler)

IS_VIEWABLE = 2
# Event types
KEY_PRESS = 2
CREATE_NOTIFY, MAP_NOTIFY, PROPERTY_NOTIFY, CLIENT_MESSAGE = 16, 19, 28, 33
# Event masks
KEY_PRESS_MASK = 1 << 0
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22
# XkbSelectEvents: the core keyboard, bell notifications
XKB_USE_CORE_KBD = 0x100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << 8
# XChangeWindowAttributes: which attribute
CW_OVERRIDE_REDIRECT = 1 << 9
# XSetInputFocus: where the focus goes when the window goes
REVERT_TO_PARENT = 2
# XChangeKeyboardControl: which setting, and the auto-repeat mode
KB_AUTO_REPEAT_MODE = 1 << 7
AUTO_REPEAT_MODE_OFF = 0
AUTO_REPEAT_MODE_ON = 1
# XGetImage
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XConnection:
    """One client connection to the X server, used from one thread."""

    def __init__(self, display_name):
        self.d = libx11.XOpenDisplay(display_name.encode())
        if not self.d:
            raise RuntimeError("cannot open X display %s" % display_name)
        self.root = libx11.XDefaultRootWindow(self.d)
        self._atoms = {}

    def close(self):
        if self.d:
            libx11.XCloseDisplay(self.d)
            self.d = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = libx11.XInternAtom(self.d, name.encode(), 0)
        return self._atoms[name]

    def _errors(self):
        with _x_errors_lock:
            return _x_errors.get(self.d, 0)

    def children(self, window):
        """The window's children, bottom to top."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = c_ulong_p(), ctypes.c_uint()
        if not libx11.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            libx11.XFree(children)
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
            if not (libx11.XGetWindowAttributes(self.d, w, ctypes.byref(attrs)) and
                    attrs.map_state == IS_VIEWABLE):
                continue
            client = None if self.has_property(w, "WM_STATE") else self._client_below(w)
            if client and libx11.XGetWindowAttributes(self.d, client, ctypes.byref(attrs)):
                w = client
            found.append((w, attrs.width, attrs.height))
        return found

    @contextlib.contextmanager
    def _property(self, window, name, length):
        """XGetWindowProperty of up to `length` 32-bit units: yields (status,
        type atom, format, item count, data) and frees the data afterwards."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        nitems, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = libx11.XGetWindowProperty(
            self.d, window, self.atom(name), 0, length, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(nitems), ctypes.byref(after),
            ctypes.byref(data))
        try:
            yield status, actual_type.value, actual_format.value, nitems.value, data
        finally:
            if data:
                libx11.XFree(data)

    def has_property(self, window, name):
        """True when the window has the property set (of any type)."""
        before = self._errors()
        with self._property(window, name, 0) as (status, kind, _, _, _):
            return status == 0 and self._errors() == before and kind != 0

    def values32(self, window, name):
        """The items of a 32-bit property (window ids, atoms, cardinals), []
        when it is not set or the window is gone."""
        with self._property(window, name, 1024) as (status, _, fmt, count, data):
            if status != 0 or fmt != 32:
                return []
            # Xlib hands 32-bit items as longs
            return [v & 0xFFFFFFFF for v in ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[:count]]

    def find_window(self, size):
        """The topmost viewable top-level window of the given size, or None."""
        matches = [w for w, width, height in self.toplevel_windows() if (width, height) == size]
        return matches[-1] if matches else None

    def property_text(self, window, name):
        """(ok, text): the property as text, text None when not set; ok False
        when the window cannot be read (gone)."""
        before = self._errors()
        with self._property(window, name, 4096) as (status, kind, fmt, count, data):
            if status != 0 or self._errors() != before:
                return False, None
            if kind == 0 or fmt != 8:
                return True, None
            raw = bytes(data[i] for i in range(count))
        if kind == self.atom("UTF8_STRING"):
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
        ok = libx11.XTranslateCoordinates(self.d, window, self.root, 0, 0, ctypes.byref(x),
                                        ctypes.byref(y), ctypes.byref(child))
        if not ok or self._errors() != before:
            return None
        return x.value, y.value

    def pointer_position(self):
        """The pointer in root coordinates."""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        libx11.XQueryPointer(self.d, self.root, ctypes.byref(root), ctypes.byref(child),
                           ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                           ctypes.byref(wy), ctypes.byref(mask))
        return rx.value, ry.value

    def event_masks(self, window):
        """The events that all clients together select on the window (the
        OR of their masks), or None when the window is gone."""
        attrs = XWindowAttributes()
        if not libx11.XGetWindowAttributes(self.d, window, ctypes.byref(attrs)):
            return None
        return attrs.all_event_masks

    def flush(self):
        """Sends what this connection has buffered."""
        libx11.XFlush(self.d)

    def sync(self):
        """Waits until the server has handled everything sent on this connection."""
        libx11.XSync(self.d, 0)

    def keycode(self, keysym):
        """The key code of a keysym on this server, 0 when no key has it."""
        return libx11.XKeysymToKeycode(self.d, keysym)

    def focus_window(self, window):
        """Gives the window the keyboard focus (back to its parent when it goes)."""
        libx11.XSetInputFocus(self.d, window, REVERT_TO_PARENT, 0)
        self.sync()

    def set_auto_repeat(self, on):
        """Turns the server's own key repeat on or off, for every client."""
        control = XKeyboardControl(auto_repeat_mode=AUTO_REPEAT_MODE_ON if on
                                   else AUTO_REPEAT_MODE_OFF)
        libx11.XChangeKeyboardControl(self.d, KB_AUTO_REPEAT_MODE, ctypes.byref(control))
        self.sync()

    def cover(self, x, y, width, height, pixel):
        """Maps a plain window of colour `pixel` exactly there (root
        coordinates), above every other and past any window manager;
        returns its id for destroy_window."""
        w = libx11.XCreateSimpleWindow(self.d, self.root, x, y, width, height, 0, 0, pixel)
        attrs = XSetWindowAttributes()
        attrs.override_redirect = 1
        libx11.XChangeWindowAttributes(self.d, w, CW_OVERRIDE_REDIRECT, ctypes.byref(attrs))
        libx11.XMapRaised(self.d, w)
        self.sync()
        return w

    def window_manager_maps(self, timeout, attempt=0.25):
        """True when a window manager maps a new window within `timeout`
        seconds. A small window of its own is mapped (a request the window
        manager must carry out) and destroyed again; one it has not shown
        within `attempt` seconds is replaced by a new one. A window manager
        that has announced itself may still be starting up, and a request
        made then can be lost for good."""
        deadline = time.monotonic() + timeout
        attrs = XWindowAttributes()
        while time.monotonic() < deadline:
            w = libx11.XCreateSimpleWindow(self.d, self.root, 0, 0, 1, 1, 0, 0, 0)
            try:
                libx11.XMapWindow(self.d, w)
                self.sync()
                give_up = min(deadline, time.monotonic() + attempt)
                while time.monotonic() < give_up:
                    if (libx11.XGetWindowAttributes(self.d, w, ctypes.byref(attrs))
                            and attrs.map_state == IS_VIEWABLE):
                        return True
                    time.sleep(0.01)
            finally:
                self.destroy_window(w)
        return False

    def destroy_window(self, window):
        libx11.XDestroyWindow(self.d, window)
        self.sync()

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
        libx11.XSendEvent(self.d, window, 0, 0, ctypes.byref(ev))
        libx11.XSync(self.d, 0)

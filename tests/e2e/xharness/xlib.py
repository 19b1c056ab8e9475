# SPDX-License-Identifier: MIT
"""The X protocol through python-xlib: XConnection, one client connection
with the questions the tests ask of the server (the top-level windows, a
window's caption and position, the pointer), the close request a window
manager sends, and plain windows of the harness's own.

Windows are passed and returned as ids (ints). A request about a window
that has gone (the program exiting while it is looked at) answers as "not
there"; a lost server raises ServerLost (python-xlib's
ConnectionClosedError) in the caller, which the test reports as its
failure."""

import time

from Xlib import X, Xatom, error
from Xlib.display import Display
from Xlib.protocol import event as xevent

# A connection whose server has gone: every later request raises it too.
ServerLost = error.ConnectionClosedError
XError = error.XError

IS_VIEWABLE = X.IsViewable
CLIENT_MESSAGE = X.ClientMessage
PROPERTY_CHANGE_MASK = X.PropertyChangeMask


def window_id(field):
    """A window field of a reply or event as an id: python-xlib hands the
    special values (None, PointerRoot) as plain ints."""
    return field if isinstance(field, int) else field.id


class XConnection:
    """One client connection to the X server, used from one thread."""

    def __init__(self, display_name):
        try:
            self.display = Display(display_name)
        except (error.DisplayError, error.ConnectionClosedError, OSError) as e:
            raise RuntimeError("cannot open X display %s: %s" % (display_name, e)) from None
        # Errors of requests without a reply (a window gone before a
        # request about it arrived) are counted, not printed.
        self.errors = 0
        self.display.set_error_handler(self._on_error)
        self.root = self.display.screen().root.id
        self._root = self.display.screen().root
        self._atoms = {}

    def _on_error(self, err, request):
        self.errors += 1

    def close(self):
        if self.display is not None:
            display, self.display = self.display, None
            try:
                display.close()
            except ServerLost:
                pass  # nothing left to close

    def window(self, window):
        """The python-xlib window object of a window id."""
        return self.display.create_resource_object("window", window)

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.display.intern_atom(name)
        return self._atoms[name]

    def children(self, window):
        """The window's children, bottom to top ([] when it is gone)."""
        try:
            return [w.id for w in self.window(window).query_tree().children]
        except XError:
            return []

    def parent(self, window):
        """The window's parent (0 for the root), or None when it is gone."""
        try:
            return window_id(self.window(window).query_tree().parent)
        except XError:
            return None

    def _attributes(self, window):
        try:
            return self.window(window).get_attributes()
        except XError:
            return None

    def _geometry(self, drawable):
        try:
            return self.display.create_resource_object("drawable", drawable).get_geometry()
        except XError:
            return None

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
            attrs = self._attributes(w)
            if attrs is None or attrs.map_state != IS_VIEWABLE:
                continue
            client = None if self.has_property(w, "WM_STATE") else self._client_below(w)
            geometry = self._geometry(client) if client else None
            if geometry is not None:
                w = client
            else:
                geometry = self._geometry(w)
                if geometry is None:
                    continue
            found.append((w, geometry.width, geometry.height))
        return found

    def get_property(self, window, name, length):
        """python-xlib's GetProperty reply for up to `length` 32-bit units
        of any type, None when the property is not set or the window gone."""
        try:
            return self.window(window).get_property(self.atom(name), X.AnyPropertyType, 0,
                                                    length)
        except XError:
            return None

    def has_property(self, window, name):
        """True when the window has the property set (of any type)."""
        return self.get_property(window, name, 0) is not None

    def values32(self, window, name):
        """The items of a 32-bit property (window ids, atoms, cardinals), []
        when it is not set or the window is gone."""
        reply = self.get_property(window, name, 1024)
        if reply is None or reply.format != 32:
            return []
        return list(reply.value)

    def find_window(self, size):
        """The topmost viewable top-level window of the given size, or None."""
        matches = [w for w, width, height in self.toplevel_windows() if (width, height) == size]
        return matches[-1] if matches else None

    def property_text(self, window, name):
        """(ok, text): the property as text, text None when not set; ok False
        when the window cannot be read (gone)."""
        try:
            reply = self.window(window).get_property(self.atom(name), X.AnyPropertyType, 0, 4096)
        except XError:
            return False, None
        if reply is None or reply.format != 8:
            return True, None
        raw = bytes(reply.value)
        if reply.property_type == self.atom("UTF8_STRING"):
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
        try:
            reply = self._root.translate_coords(self.window(window), 0, 0)
        except XError:
            return None
        return reply.x, reply.y

    def pointer_position(self):
        """The pointer in root coordinates."""
        reply = self._root.query_pointer()
        return reply.root_x, reply.root_y

    def event_masks(self, window):
        """The events that all clients together select on the window (the
        OR of their masks), or None when the window is gone."""
        attrs = self._attributes(window)
        return None if attrs is None else attrs.all_event_masks

    def flush(self):
        """Sends what this connection has buffered."""
        self.display.flush()

    def sync(self):
        """Waits until the server has handled everything sent on this connection."""
        self.display.sync()

    def keycode(self, keysym):
        """The key code of a keysym on this server, 0 when no key has it."""
        return self.display.keysym_to_keycode(keysym)

    def focus_window(self, window):
        """Gives the window the keyboard focus (back to its parent when it goes)."""
        self.display.set_input_focus(self.window(window), X.RevertToParent, X.CurrentTime)
        self.sync()

    def set_auto_repeat(self, on):
        """Turns the server's own key repeat on or off, for every client."""
        self.display.change_keyboard_control(
            auto_repeat_mode=X.AutoRepeatModeOn if on else X.AutoRepeatModeOff)
        self.sync()

    def new_window(self, x, y, width, height, pixel, **attributes):
        """An unmapped child of the root of that colour, with these
        window attributes (python-xlib's keywords); returns its id."""
        return self._root.create_window(x, y, width, height, 0, X.CopyFromParent,
                                        background_pixel=pixel, border_pixel=0,
                                        **attributes).id

    def cover(self, x, y, width, height, pixel):
        """Maps a plain window of colour `pixel` exactly there (root
        coordinates), above every other and past any window manager;
        returns its id for destroy_window."""
        w = self.new_window(x, y, width, height, pixel, override_redirect=1)
        self.window(w).raise_window()
        self.window(w).map()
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
        while time.monotonic() < deadline:
            w = self.new_window(0, 0, 1, 1, 0)
            try:
                self.window(w).map()
                self.sync()
                give_up = min(deadline, time.monotonic() + attempt)
                while time.monotonic() < give_up:
                    attrs = self._attributes(w)
                    if attrs is not None and attrs.map_state == IS_VIEWABLE:
                        return True
                    time.sleep(0.01)
            finally:
                self.destroy_window(w)
        return False

    def destroy_window(self, window):
        self.window(window).destroy()
        self.sync()

    def client_message(self, window, message_type, values):
        """A ClientMessage of 32-bit values about `window`."""
        data = (list(values) + [0] * 5)[:5]
        return xevent.ClientMessage(window=self.window(window), client_type=self.atom(message_type),
                                    data=(32, data))

    def send_delete_window(self, window):
        """What a window manager sends when the user closes the window."""
        # CurrentTime; with no event mask the event goes to the client that
        # created the window.
        message = self.client_message(window, "WM_PROTOCOLS", [self.atom("WM_DELETE_WINDOW"), 0])
        self.window(window).send_event(message, event_mask=0, propagate=False)
        self.sync()

    def select_input(self, window, mask):
        """Selects these events (X event mask bits) on the window for this
        connection, as XSelectInput does."""
        self.window(window).change_attributes(event_mask=mask)

    def set_name(self, window, name):
        """Sets WM_NAME, as XStoreName does."""
        self.window(window).change_property(Xatom.WM_NAME, Xatom.STRING, 8, name.encode())

# SPDX-License-Identifier: MIT
"""A notification server for the end-to-end tests: owns
org.freedesktop.Notifications on the bus at --address, answers Notify with a
new id and records every call as one JSON line in --record (the arguments,
their D-Bus types, and the time.monotonic() it arrived). Answers
GetCapabilities with --capabilities (a comma-separated list; "body-markup"
among them makes it a server that reads markup in the body), and records
each GetCapabilities call as {"call": "GetCapabilities", "time": ...}.
Prints "ready" once it owns the name.

Usage: notification_server.py --address ADDRESS --record FILE
         [--capabilities LIST]
"""

import argparse
import json
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def plain(value):
    """A D-Bus value as [type, value] with Python's own types inside."""
    if isinstance(value, dbus.Boolean):
        return ["b", bool(value)]
    if isinstance(value, dbus.Byte):
        return ["y", int(value)]
    if isinstance(value, dbus.Int32):
        return ["i", int(value)]
    if isinstance(value, dbus.UInt32):
        return ["u", int(value)]
    if isinstance(value, dbus.String):
        return ["s", str(value)]
    if isinstance(value, dbus.Array) and value.signature == "y":
        return ["ay", bytes(int(v) for v in value).hex()]
    if isinstance(value, dbus.Array):
        return ["a", [plain(v) for v in value]]
    if isinstance(value, dbus.Struct):
        fields = [plain(v) for v in value]
        return ["(%s)" % "".join(f[0] for f in fields), fields]
    if isinstance(value, dbus.Dictionary):
        return ["a{sv}", {str(k): plain(v) for k, v in value.items()}]
    return [type(value).__name__, repr(value)]


class Server(dbus.service.Object):
    def __init__(self, bus, record, capabilities):
        super().__init__(bus, PATH)
        self.record = record
        self.capabilities = capabilities
        self.next_id = 1

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         sender_keyword="sender")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
               expire_timeout, sender=None):
        arrived = time.monotonic()
        names = ["app_name", "replaces_id", "app_icon", "summary", "body", "actions", "hints",
                 "expire_timeout"]
        values = [app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout]
        entry = {"time": arrived, "sender": str(sender)}
        entry.update({n: plain(v) for n, v in zip(names, values)})
        self.record.write(json.dumps(entry) + "\n")
        self.record.flush()
        self.next_id += 1
        return dbus.UInt32(self.next_id - 1)

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        self.record.write(json.dumps({"call": "GetCapabilities", "time": time.monotonic()}) + "\n")
        self.record.flush()
        return self.capabilities

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ["test server", "kessolo tests", "1", "1.2"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--capabilities", default="body,persistence,sound")
    args = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    with open(args.record, "a", encoding="utf-8") as record:
        name = dbus.service.BusName(NAME, bus, do_not_queue=True)
        server = Server(bus, record, [c for c in args.capabilities.split(",") if c])
        print("ready", flush=True)
        GLib.MainLoop().run()
        del server, name


if __name__ == "__main__":
    sys.exit(main())

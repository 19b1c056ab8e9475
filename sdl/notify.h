// SPDX-License-Identifier: MIT
// The desktop notification at the alarm: one freedesktop Notify call on the
// session bus. The one unit that speaks D-Bus.
#ifndef KESSOLO_NOTIFY_H
#define KESSOLO_NOTIFY_H

#include <string>

// libdbus's message (dbus/dbus.h), which only this unit and its tests see
// inside.
struct DBusMessage;

// The notification's texts, as the language file holds them (its bytes,
// UTF-8 or Latin-1).
struct AlarmNotice {
    std::string summary;  // the alarm text, as the caption shows it
    std::string body;     // when the tea was ready, see readyText
};

// The session bus, as libdbus itself would find it, but never by
// autolaunch (which would start a bus of its own for the X display and
// leave it behind): the address in DBUS_SESSION_BUS_ADDRESS without its
// autolaunch: entries, else the user's bus socket in XDG_RUNTIME_DIR (a
// socket of this user's). Empty: no bus.
std::string sessionBusAddress();

// The Notify call for `notice`, ready to send: both texts in UTF-8
// (outtext.h), the body escaped for a server that reads body markup
// (`bodyMarkup`) and as it is for any other, the summary always plain; the
// teacup by its theme name and by its pixels. Null when libdbus refused a
// part of it (out of memory). The caller unrefs it.
DBusMessage* notifyMessage(const AlarmNotice& notice, bool bodyMarkup);

// Sends `notice` to the notification server on the session bus, each step
// bounded; first asks the server whether it reads body markup. Returns when
// the call was written out, or at the first step that failed or took too
// long. Called on a helper thread.
void sendNotification(const AlarmNotice& notice);

#endif

// SPDX-License-Identifier: MIT
#include "notify.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "outtext.h"

namespace {

// Every step waits at most this long.
constexpr int kBusStepMs = 1000;

// Each append reports whether libdbus took the value; a message that lost
// any part of it is not sent.
bool appendHint(DBusMessageIter* hints, const char* key, int type, const void* value) {
    const char signature[2] = {static_cast<char>(type), '\0'};
    DBusMessageIter entry = DBUS_MESSAGE_ITER_INIT_CLOSED, variant = DBUS_MESSAGE_ITER_INIT_CLOSED;
    if (!dbus_message_iter_open_container(hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)) return false;
    bool ok = dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    if (ok && dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant)) {
        ok = dbus_message_iter_append_basic(&variant, type, value);
        ok = dbus_message_iter_close_container(&entry, &variant) && ok;
    } else {
        dbus_message_iter_abandon_container_if_open(hints, &entry);
        return false;
    }
    return dbus_message_iter_close_container(hints, &entry) && ok;
}

// libdbus ends the process when it is handed a string that is not valid
// UTF-8, so every text is converted (a Latin-1 language file) and checked
// before it goes in.
bool appendText(DBusMessageIter* args, const std::string& utf8) {
    if (!dbus_validate_utf8(utf8.c_str(), nullptr)) return false;
    const char* text = utf8.c_str();
    return dbus_message_iter_append_basic(args, DBUS_TYPE_STRING, &text);
}

DBusMessage* notifyMessage(const AlarmNotice& notice) {
    DBusMessage* m =
        dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify");
    if (!m) return nullptr;
    // Nothing waits for the server's answer, and no server is started for
    // it: a desktop without one simply shows nothing.
    dbus_message_set_no_reply(m, TRUE);
    dbus_message_set_auto_start(m, FALSE);
    const dbus_uint32_t replaces = 0;
    const dbus_int32_t expire = 0;         // never: it stays until the user closes it
    const char* desktopEntry = "kessolo";  // data/kessolo.desktop
    const unsigned char critical = 2;      // kept on screen until dismissed
    const dbus_bool_t quiet = TRUE;        // the chime is our sound
    DBusMessageIter args, actions = DBUS_MESSAGE_ITER_INIT_CLOSED, hints = DBUS_MESSAGE_ITER_INIT_CLOSED;
    dbus_message_iter_init_append(m, &args);
    bool ok = appendText(&args, "Kessolo") &&
              dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
              appendText(&args, "kessolo")  // the installed icon's name in the hicolor theme
              && appendText(&args, textToUtf8(notice.summary)) && appendText(&args, textToUtf8(notice.body));
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions))
        ok = dbus_message_iter_close_container(&args, &actions);
    else
        ok = false;
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints)) {
        ok = appendHint(&hints, "desktop-entry", DBUS_TYPE_STRING, &desktopEntry) &&
             appendHint(&hints, "urgency", DBUS_TYPE_BYTE, &critical) &&
             appendHint(&hints, "suppress-sound", DBUS_TYPE_BOOLEAN, &quiet);
        if (ok)
            ok = dbus_message_iter_close_container(&args, &hints);
        else
            dbus_message_iter_abandon_container_if_open(&args, &hints);
    } else {
        ok = false;
    }
    ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
    if (!ok) {
        dbus_message_unref(m);
        return nullptr;
    }
    return m;
}

}  // namespace

void sendNotification(const AlarmNotice& notice) {
    const std::string address = sessionBusAddress();
    if (address.empty()) return;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (!bus) {
        dbus_error_free(&error);
        return;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // The bus takes messages only after Hello; its answer also shows that
    // the authentication went through. Bounded, unlike dbus_bus_register.
    if (DBusMessage* hello = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "Hello")) {
        DBusMessage* welcome = dbus_connection_send_with_reply_and_block(bus, hello, kBusStepMs, &error);
        dbus_message_unref(hello);
        if (welcome) {
            dbus_message_unref(welcome);
            if (DBusMessage* notify = notifyMessage(notice)) {
                dbus_connection_send(bus, notify, nullptr);
                dbus_message_unref(notify);
                // Written out to the bus, which delivers it after we are gone.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusStepMs);
                while (dbus_connection_get_is_connected(bus) && dbus_connection_has_messages_to_send(bus)) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          until - std::chrono::steady_clock::now())
                                          .count();
                    if (left <= 0) break;
                    dbus_connection_read_write(bus, static_cast<int>(left));
                }
            }
        }
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

std::string sessionBusAddress() {
    std::string usable;
    if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) {
        const std::string all = env;
        std::size_t from = 0;
        while (from <= all.size()) {
            std::size_t to = all.find(';', from);
            if (to == std::string::npos) to = all.size();
            const std::string entry = all.substr(from, to - from);
            if (!entry.empty() && entry.rfind("autolaunch:", 0) != 0)
                usable += (usable.empty() ? "" : ";") + entry;
            from = to + 1;
        }
        return usable;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    const std::string path = std::string(runtime) + "/bus";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return {};
    char* escaped = dbus_address_escape_value(path.c_str());
    if (!escaped) return {};
    usable = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return usable;
}

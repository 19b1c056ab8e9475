// SPDX-License-Identifier: MIT
#include "notify.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "icon.h"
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
// UTF-8, so every text is checked once more before it goes in, whatever
// made it.
bool appendText(DBusMessageIter* args, const std::string& utf8) {
    if (!dbus_validate_utf8(utf8.c_str(), nullptr)) return false;
    const char* text = utf8.c_str();
    return dbus_message_iter_append_basic(args, DBUS_TYPE_STRING, &text);
}

// The built-in teacup as the "image-data" hint, (iiibiiay): width, height,
// bytes per row, alpha, bits per sample, samples per pixel, then the pixels
// row by row, red, green, blue and alpha, as kIconRGBA holds them. A desktop
// that has no icon of ours installed (a program run from its build tree)
// shows it all the same.
bool appendImageHint(DBusMessageIter* hints) {
    const char* key = "image-data";
    const dbus_int32_t size = kIconSize, rowBytes = kIconSize * 4, bits = 8, channels = 4;
    const dbus_bool_t alpha = TRUE;
    const unsigned char* pixels = kIconRGBA;
    DBusMessageIter entry = DBUS_MESSAGE_ITER_INIT_CLOSED, variant = DBUS_MESSAGE_ITER_INIT_CLOSED,
                    image = DBUS_MESSAGE_ITER_INIT_CLOSED, data = DBUS_MESSAGE_ITER_INIT_CLOSED;
    if (!dbus_message_iter_open_container(hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)) return false;
    bool ok =
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "(iiibiiay)", &variant) &&
        dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &image) &&
        dbus_message_iter_append_basic(&image, DBUS_TYPE_INT32, &size) &&
        dbus_message_iter_append_basic(&image, DBUS_TYPE_INT32, &size) &&
        dbus_message_iter_append_basic(&image, DBUS_TYPE_INT32, &rowBytes) &&
        dbus_message_iter_append_basic(&image, DBUS_TYPE_BOOLEAN, &alpha) &&
        dbus_message_iter_append_basic(&image, DBUS_TYPE_INT32, &bits) &&
        dbus_message_iter_append_basic(&image, DBUS_TYPE_INT32, &channels) &&
        dbus_message_iter_open_container(&image, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE_AS_STRING, &data) &&
        dbus_message_iter_append_fixed_array(&data, DBUS_TYPE_BYTE, &pixels, kIconSize * kIconSize * 4) &&
        dbus_message_iter_close_container(&image, &data) &&
        dbus_message_iter_close_container(&variant, &image) &&
        dbus_message_iter_close_container(&entry, &variant) &&
        dbus_message_iter_close_container(hints, &entry);
    if (!ok) {
        dbus_message_iter_abandon_container_if_open(&image, &data);
        dbus_message_iter_abandon_container_if_open(&variant, &image);
        dbus_message_iter_abandon_container_if_open(&entry, &variant);
        dbus_message_iter_abandon_container_if_open(hints, &entry);
    }
    return ok;
}

// Waits at most `ms` for the answer to `call`; null without one. A reply
// may never come (a server that hangs): the wait is all it costs.
DBusMessage* ask(DBusConnection* bus, DBusMessage* call, int ms) {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, ms, &error);
    dbus_error_free(&error);
    return reply;
}

// Whether the notification server says it reads body markup. Without an
// answer (no server, one that hangs or fails) the body goes out plain: a
// server that does read markup then shows at worst the text unformatted,
// where escapes sent to one that does not would show as "&amp;".
bool serverReadsBodyMarkup(DBusConnection* bus) {
    DBusMessage* call =
        dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "GetCapabilities");
    if (!call) return false;
    dbus_message_set_auto_start(call, FALSE);
    DBusMessage* reply = ask(bus, call, kBusStepMs);
    dbus_message_unref(call);
    if (!reply) return false;
    bool markup = false;
    DBusMessageIter args, list;
    if (dbus_message_iter_init(reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY &&
        dbus_message_iter_get_element_type(&args) == DBUS_TYPE_STRING) {
        dbus_message_iter_recurse(&args, &list);
        for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING; dbus_message_iter_next(&list)) {
            const char* capability = nullptr;
            dbus_message_iter_get_basic(&list, &capability);
            if (capability && std::strcmp(capability, "body-markup") == 0) markup = true;
        }
    }
    dbus_message_unref(reply);
    return markup;
}

}  // namespace

DBusMessage* notifyMessage(const AlarmNotice& notice, bool bodyMarkup) {
    DBusMessage* m =
        dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify");
    if (!m) return nullptr;
    // Nothing waits for the server's answer, and no server is started for
    // it: a desktop without one simply shows nothing.
    dbus_message_set_no_reply(m, TRUE);
    dbus_message_set_auto_start(m, FALSE);
    const std::string summary = textToUtf8(notice.summary);
    const std::string body = bodyMarkup ? escapeBodyMarkup(textToUtf8(notice.body)) : textToUtf8(notice.body);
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
              && appendText(&args, summary) && appendText(&args, body);
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions))
        ok = dbus_message_iter_close_container(&args, &actions);
    else
        ok = false;
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints)) {
        ok = appendHint(&hints, "desktop-entry", DBUS_TYPE_STRING, &desktopEntry) &&
             appendHint(&hints, "urgency", DBUS_TYPE_BYTE, &critical) &&
             appendHint(&hints, "suppress-sound", DBUS_TYPE_BOOLEAN, &quiet) && appendImageHint(&hints);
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

void sendNotification(const AlarmNotice& notice) {
    const std::string address = sessionBusAddress();
    if (address.empty()) return;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!bus) return;
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // The bus takes messages only after Hello; its answer also shows that
    // the authentication went through. Bounded, unlike dbus_bus_register.
    if (DBusMessage* hello = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "Hello")) {
        DBusMessage* welcome = ask(bus, hello, kBusStepMs);
        dbus_message_unref(hello);
        if (welcome) {
            dbus_message_unref(welcome);
            if (DBusMessage* notify = notifyMessage(notice, serverReadsBodyMarkup(bus))) {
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

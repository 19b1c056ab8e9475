// SPDX-License-Identifier: MIT
// The Notify call the alarm sends, read back field by field after libdbus
// has marshalled it and taken it apart again with its own validation: the
// texts of a language file in each encoding arrive as the characters the
// user wrote, escaped only for a server that reads body markup.
#include "notify.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "icon.h"

namespace {

// What the server is handed, in the types D-Bus gives them.
struct Received {
    std::string appName, appIcon, summary, body;
    // These start values differ from what EveryOtherField expects (0 for replaces and expire, true
    // for noReply, false for autoStart), so a field that receive() never got to fails there
    // instead of matching by luck.
    dbus_uint32_t replaces = 99;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // the basic ones, as text
    int imageWidth = 0, imageHeight = 0, imageRowBytes = 0, imageBits = 0, imageChannels = 0;
    bool imageAlpha = false;
    std::vector<unsigned char> imagePixels;
    dbus_int32_t expire = -2;
    bool noReply = false, autoStart = true;
};

// The letter in front is D-Bus's own type code, which lets a comparison catch a value sent with
// the wrong type: the byte 2 reads "y:2", but a 32-bit 2 reads "?". The iterator stays where it
// is, so the caller moves it on.
std::string basicText(DBusMessageIter* it) {
    switch (dbus_message_iter_get_arg_type(it)) {
        case DBUS_TYPE_STRING: {
            const char* s = nullptr;
            dbus_message_iter_get_basic(it, &s);
            return std::string("s:") + s;
        }
        case DBUS_TYPE_BYTE: {
            unsigned char b = 0;
            dbus_message_iter_get_basic(it, &b);
            return "y:" + std::to_string(b);
        }
        case DBUS_TYPE_BOOLEAN: {
            // libdbus writes a boolean as a four-byte dbus_bool_t, so a C++ bool here would be
            // overrun.
            dbus_bool_t b = FALSE;
            dbus_message_iter_get_basic(it, &b);
            return b ? "b:true" : "b:false";
        }
        default: return "?";
    }
}

// Reads one value and steps past it, so the calls must follow the order of the signature. T has to
// be the C type libdbus writes for `type`. On a mismatch the test fails, a zero value is returned
// and the iterator still advances, which keeps later fields in place.
template <class T>
T basic(DBusMessageIter* it, int type) {
    T value{};
    EXPECT_EQ(dbus_message_iter_get_arg_type(it), type);
    if (dbus_message_iter_get_arg_type(it) == type) dbus_message_iter_get_basic(it, &value);
    dbus_message_iter_next(it);
    return value;
}

// Fills `r` by reference because the ASSERT macros return from the function and so need one that
// returns void. After such a return receive() carries on with the remaining arguments.
void readImage(DBusMessageIter* variant, Received& r) {
    ASSERT_EQ(dbus_message_iter_get_arg_type(variant), DBUS_TYPE_STRUCT);
    DBusMessageIter s, data;
    dbus_message_iter_recurse(variant, &s);
    r.imageWidth = basic<dbus_int32_t>(&s, DBUS_TYPE_INT32);
    r.imageHeight = basic<dbus_int32_t>(&s, DBUS_TYPE_INT32);
    r.imageRowBytes = basic<dbus_int32_t>(&s, DBUS_TYPE_INT32);
    r.imageAlpha = basic<dbus_bool_t>(&s, DBUS_TYPE_BOOLEAN);
    r.imageBits = basic<dbus_int32_t>(&s, DBUS_TYPE_INT32);
    r.imageChannels = basic<dbus_int32_t>(&s, DBUS_TYPE_INT32);
    ASSERT_EQ(dbus_message_iter_get_arg_type(&s), DBUS_TYPE_ARRAY);
    // The fixed-array call wants an iterator inside the array, not on it, hence this step down.
    // The bytes it hands out belong to the message, so they are copied before receive() releases
    // it.
    dbus_message_iter_recurse(&s, &data);
    const unsigned char* bytes = nullptr;
    int n = 0;
    dbus_message_iter_get_fixed_array(&data, &bytes, &n);
    r.imagePixels.assign(bytes, bytes + n);
}

// Marshals `m` and demarshals the bytes (which validates every string
// and the signature), then reads the copy. The serial is what the
// connection would give it as it sends it.
Received receive(DBusMessage* m) {
    Received r;
    // Zero is not a valid serial in D-Bus, and demarshalling would reject the message.
    dbus_message_set_serial(m, 1);
    char* wire = nullptr;
    int length = 0;
    EXPECT_TRUE(dbus_message_marshal(m, &wire, &length));
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* copy = dbus_message_demarshal(wire, length, &error);
    dbus_free(wire);
    // This function returns a value, so ASSERT cannot be used. The failure is reported here, and
    // the early return below hands back the start values. The error's text has to be read before
    // it is freed.
    EXPECT_TRUE(copy) << (error.message ? error.message : "");
    dbus_error_free(&error);
    if (!copy) return r;
    EXPECT_STREQ(dbus_message_get_interface(copy), "org.freedesktop.Notifications");
    EXPECT_STREQ(dbus_message_get_member(copy), "Notify");
    EXPECT_STREQ(dbus_message_get_path(copy), "/org/freedesktop/Notifications");
    EXPECT_STREQ(dbus_message_get_destination(copy), "org.freedesktop.Notifications");
    // In order: application name, replaced id, icon, summary, body, the actions as an array of
    // strings, the hints as a dictionary from string to variant, and the expiry time.
    EXPECT_STREQ(dbus_message_get_signature(copy), "susssasa{sv}i");
    r.noReply = dbus_message_get_no_reply(copy);
    r.autoStart = dbus_message_get_auto_start(copy);
    DBusMessageIter args, list;
    EXPECT_TRUE(dbus_message_iter_init(copy, &args));
    r.appName = basic<const char*>(&args, DBUS_TYPE_STRING);
    r.replaces = basic<dbus_uint32_t>(&args, DBUS_TYPE_UINT32);
    r.appIcon = basic<const char*>(&args, DBUS_TYPE_STRING);
    r.summary = basic<const char*>(&args, DBUS_TYPE_STRING);
    r.body = basic<const char*>(&args, DBUS_TYPE_STRING);
    // Recursing leaves `args` on the array itself, so it needs its own step afterwards. For an
    // empty array the inner iterator has no valid type and the loop ends at once.
    dbus_message_iter_recurse(&args, &list);
    for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING; dbus_message_iter_next(&list))
        r.actions.push_back(basicText(&list));
    dbus_message_iter_next(&args);
    dbus_message_iter_recurse(&args, &list);
    for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&list)) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(&list, &entry);
        // Reading the key moves `entry` on to the variant, which is then opened to reach the
        // value.
        const std::string key = basic<const char*>(&entry, DBUS_TYPE_STRING);
        dbus_message_iter_recurse(&entry, &variant);
        if (key == "image-data") {
            readImage(&variant, r);
            // The picture's content goes into the image fields. The map gets only this marker, so
            // that comparing the hints still shows whether the picture was sent.
            r.hints[key] = "(iiibiiay)";
        } else {
            r.hints[key] = basicText(&variant);
        }
    }
    dbus_message_iter_next(&args);
    r.expire = basic<dbus_int32_t>(&args, DBUS_TYPE_INT32);
    EXPECT_EQ(dbus_message_iter_get_arg_type(&args), DBUS_TYPE_INVALID) << "more arguments";
    dbus_message_unref(copy);
    return r;
}

// `m` can be released here because Received holds copies of everything it read.
Received build(const std::string& summary, const std::string& body, bool markup) {
    DBusMessage* m = notifyMessage({summary, body}, markup);
    EXPECT_TRUE(m);
    if (!m) return {};
    Received r = receive(m);
    dbus_message_unref(m);
    return r;
}

TEST(NotifyMessage, TextsOfEveryEncodingAsTheUserWroteThem) {
    // Some literals are split before an "e" because a hex escape takes in every hex digit that
    // follows: "\x9Fe" would be one escape. In the cut sequence each byte is converted by itself,
    // E2 to C3 A2 and 98 to C2 98. The entity case shows that an ampersand is escaped even where
    // it already begins an entity, so a markup server displays "&amp;" as typed.
    const struct {
        const char* name;
        // std::string rather than a plain pointer, so that the NUL case can carry its full length:
        // 10 bytes go in and "Tee" is expected back.
        std::string summary, body;  // the language file's bytes
        bool markup;
        std::string wantSummary, wantBody;  // UTF-8
    } cases[] = {
        {"UTF-8", "Tee fertig \xE2\x98\x95",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         false, "Tee fertig \xE2\x98\x95",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"Latin-1", "Tee fertig",
         "Tee fertig, Gr\xFC\xDF"
         "e",
         false, "Tee fertig",
         "Tee fertig, Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"Latin-1 summary", "Th\xE9 pr\xEAt", "18:05", true, "Th\xC3\xA9 pr\xC3\xAAt", "18:05"},
        // Not UTF-8 (a lone continuation byte, a cut sequence): read as
        // Latin-1, as the caption reads it.
        {"invalid UTF-8", "ok\x80", "cut \xE2\x98", false, "ok\xC2\x80", "cut \xC3\xA2\xC2\x98"},
        {"markup, plain server", "<b>Tea</b> & co", "<i>ready</i> & \"warm\" at 5 < 6 > 4", false,
         "<b>Tea</b> & co", "<i>ready</i> & \"warm\" at 5 < 6 > 4"},
        {"markup, markup server", "<b>Tea</b> & co", "<i>ready</i> & \"warm\" at 5 < 6 > 4", true,
         "<b>Tea</b> & co", "&lt;i&gt;ready&lt;/i&gt; &amp; \"warm\" at 5 &lt; 6 &gt; 4"},
        {"entity already", "&amp;", "&amp;", true, "&amp;", "&amp;amp;"},
        {"percent signs", "100% %s%n", "%1 %% %d", false, "100% %s%n", "%1 %% %d"},
        {"long", std::string(500, 'x'), std::string(500, '\xE9'), true, std::string(500, 'x'),
         [] {
             // Each one-byte \xE9 becomes two bytes, so 500 bytes in the language file arrive as
             // 1000.
             std::string s;
             for (int i = 0; i < 500; ++i) s += "\xC3\xA9";
             return s;
         }()},
        {"empty", "", "", true, "", ""},
        // A NUL ends the text, as for every receiver.
        {"NUL", std::string("Tee\0fertig", 10), std::string("a\0b", 3), false, "Tee", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Received r = build(c.summary, c.body, c.markup);
        EXPECT_EQ(r.summary, c.wantSummary);
        EXPECT_EQ(r.body, c.wantBody);
    }
}

TEST(NotifyMessage, EveryOtherField) {
    // "18:05" holds nothing to escape, so both kinds of server must be sent the same fields.
    for (bool markup : {false, true}) {
        SCOPED_TRACE(markup ? "markup server" : "plain server");
        const Received r = build("Tee fertig", "18:05", markup);
        EXPECT_EQ(r.appName, "Kessolo");
        EXPECT_EQ(r.replaces, 0u);
        EXPECT_EQ(r.appIcon, "kessolo");
        EXPECT_TRUE(r.actions.empty());
        const std::map<std::string, std::string> hints = {{"desktop-entry", "s:kessolo"},
                                                          {"urgency", "y:2"},
                                                          {"suppress-sound", "b:true"},
                                                          {"image-data", "(iiibiiay)"}};
        // Comparing whole maps also fails on a hint too many.
        EXPECT_EQ(r.hints, hints);
        EXPECT_EQ(r.expire, 0);
        // These two are flags in the message header and do not appear in the signature.
        EXPECT_TRUE(r.noReply);
        EXPECT_FALSE(r.autoStart);
        // The teacup's own pixels, straight RGBA rows.
        EXPECT_EQ(r.imageWidth, kIconSize);
        EXPECT_EQ(r.imageHeight, kIconSize);
        // Four bytes per pixel, with no padding at the end of a row.
        EXPECT_EQ(r.imageRowBytes, 4 * kIconSize);
        EXPECT_TRUE(r.imageAlpha);
        EXPECT_EQ(r.imageBits, 8);
        EXPECT_EQ(r.imageChannels, 4);
        // This has to stop the test on a mismatch, because memcmp below reads that many bytes from
        // the icon table too.
        ASSERT_EQ(r.imagePixels.size(), 4u * kIconSize * kIconSize);
        EXPECT_EQ(std::memcmp(r.imagePixels.data(), kIconRGBA, r.imagePixels.size()), 0);
    }
}

}  // namespace

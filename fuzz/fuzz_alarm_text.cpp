// SPDX-License-Identifier: MIT
// Fuzzes the texts the alarm sends out: the input is the content of
// "rur1.txt". From it come, as in the kessolo program, the alarm text and
// the notification's body pattern; from those the caption's properties (the
// UTF-8 of _NET_WM_NAME and the Latin-1 of WM_NAME where the text has one)
// and the finished Notify call, for a server that reads body markup and
// one that does not. libdbus itself judges the message: it is marshalled
// and demarshalled, which validates every string and the signature; a
// text libdbus refuses ends the process inside libdbus, as it would the
// program's. The texts read back must be the characters of the file's
// bytes (UTF-8 when they are, otherwise Latin-1), and a markup server must
// find the body well-formed and showing exactly those characters.
#include <dbus/dbus.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "alarm.h"
#include "fuzz_input.h"
#include "notify.h"
#include "outtext.h"
#include "view.h"

namespace {

constexpr size_t kMaxFileBytes = 4096;
constexpr char kAlarmKey[] = "Tee fertig";  // the kessolo program's alarm text

int gFileFd = -1;
std::string gFile;  // /proc/self/fd/<gFileFd>

bool writeFile(const uint8_t* data, size_t size) {
    if (ftruncate(gFileFd, 0) != 0) return false;
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(gFileFd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The code points of valid UTF-8 `s`.
std::u32string codePoints(const std::string& s) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        unsigned long cp = 0;
        const int len = utf8Sequence(p + i, s.size() - i, cp);
        check(len > 0, "not UTF-8 after the conversion");
        out += static_cast<char32_t>(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// The characters a language file's bytes stand for, decided here on their
// own: UTF-8 when they are valid UTF-8 to their first NUL, else Latin-1.
std::u32string characters(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\0'));
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    bool utf8 = true;
    for (size_t i = 0; i < text.size() && utf8;) {
        unsigned long cp = 0;
        const int len = utf8Sequence(p + i, text.size() - i, cp);
        if (len == 0) {
            utf8 = false;
        } else {
            out += static_cast<char32_t>(cp);
            i += static_cast<size_t>(len);
        }
    }
    if (utf8) return out;
    out.clear();
    for (unsigned char c : text) out += static_cast<char32_t>(c);
    return out;
}

// What a server that reads body markup shows for `body`: the text with
// the entities &amp; &lt; &gt; &quot; &apos; and numeric ones replaced;
// false when the body holds a tag, a bare '&' or an unknown entity, which
// such a server would take for markup or reject.
bool shownAsMarkup(const std::u32string& body, std::u32string& shown) {
    shown.clear();
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == U'<' || body[i] == U'>') return false;
        if (body[i] != U'&') {
            shown += body[i];
            continue;
        }
        const size_t end = body.find(U';', i);
        if (end == std::u32string::npos) return false;
        const std::u32string name = body.substr(i + 1, end - i - 1);
        if (name == U"amp") {
            shown += U'&';
        } else if (name == U"lt") {
            shown += U'<';
        } else if (name == U"gt") {
            shown += U'>';
        } else if (name == U"quot") {
            shown += U'"';
        } else if (name == U"apos") {
            shown += U'\'';
        } else {
            return false;
        }
        i = end;
    }
    return true;
}

// The summary and the body of a Notify call, read back after libdbus has
// marshalled and demarshalled it.
void readBack(DBusMessage* m, std::string& summary, std::string& body) {
    dbus_message_set_serial(m, 1);
    char* wire = nullptr;
    int length = 0;
    check(dbus_message_marshal(m, &wire, &length), "dbus_message_marshal failed");
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* copy = dbus_message_demarshal(wire, length, &error);
    dbus_free(wire);
    check(copy != nullptr, "libdbus refuses the marshalled message");
    dbus_error_free(&error);
    check(std::strcmp(dbus_message_get_signature(copy), "susssasa{sv}i") == 0, "signature");
    DBusMessageIter args;
    check(dbus_message_iter_init(copy, &args), "no arguments");
    const char* text = nullptr;
    for (int field = 0; field < 5; ++field) {
        if (field == 3 || field == 4) {
            dbus_message_iter_get_basic(&args, &text);
            check(dbus_validate_utf8(text, nullptr), "a text libdbus does not take for UTF-8");
            (field == 3 ? summary : body) = text;
        }
        dbus_message_iter_next(&args);
    }
    dbus_message_unref(copy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFileFd = memfd_create("rur1.txt", MFD_CLOEXEC);
    if (gFileFd < 0) {
        std::perror("fuzz_alarm_text: memfd_create");
        std::exit(1);
    }
    gFile = "/proc/self/fd/" + std::to_string(gFileFd);
    dropStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFileBytes) return -1;
    check(writeFile(data, size), "cannot write the language file");
    BasicView::BV_mapLanFile.clear();
    BasicView::BV_LangIsGerman = true;
    BasicView view;
    view.setLanFile(gFile);
    const std::string alarm = BasicView::getLanText(kAlarmKey);
    const std::string pattern = readyPattern(kAlarmKey);
    const AlarmNotice notice{alarm, fillReadyText(pattern, "18:05", "0.5")};

    // The caption's properties.
    const std::string utf8 = textToUtf8(alarm);
    check(dbus_validate_utf8(utf8.c_str(), nullptr) && isValidUtf8(utf8), "the caption is no UTF-8");
    const std::u32string wanted = characters(alarm);
    check(codePoints(utf8) == wanted, "the caption's characters differ from the file's");
    std::string latin1;
    bool allLatin1 = true;
    for (char32_t c : wanted) allLatin1 = allLatin1 && c < 0x100;
    check(utf8ToLatin1(utf8, latin1) == allLatin1, "Latin-1 refused or made up");
    if (allLatin1) {
        std::u32string back;
        for (unsigned char c : latin1) back += static_cast<char32_t>(c);
        check(back == wanted, "WM_NAME's Latin-1 is other characters");
    }

    // The notification, for either kind of server.
    for (bool markup : {false, true}) {
        DBusMessage* m = notifyMessage(notice, markup);
        check(m != nullptr, "no message built");
        std::string summary, body;
        readBack(m, summary, body);
        dbus_message_unref(m);
        check(codePoints(summary) == wanted, "the summary's characters differ from the file's");
        const std::u32string wantedBody = characters(notice.body);
        if (markup) {
            std::u32string shown;
            check(shownAsMarkup(codePoints(body), shown), "the body is no markup");
            check(shown == wantedBody, "a markup server shows other characters");
        } else {
            check(codePoints(body) == wantedBody, "the body's characters differ from the file's");
        }
    }
    return 0;
}

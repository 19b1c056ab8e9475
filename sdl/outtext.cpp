// SPDX-License-Identifier: MIT
#include "outtext.h"

// Converts texts between UTF-8, Latin-1 and escaped markup, with utf8Sequence as the one decoder
// behind both the validity check and the Latin-1 conversion. Raw bytes go through textToUtf8
// first; its result is what the other two conversions take.
int utf8Sequence(const unsigned char* s, std::size_t left, unsigned long& cp) {
    if (left == 0) return 0;
    const unsigned char c = s[0];
    int len = 0;
    unsigned long min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(len) > left) return 0;
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // The lead byte's pattern alone lets overlong forms through: C0 80 decodes to 0, below the
    // minimum 0x80. By now cp is already written, so callers must go by the returned length.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned long cp = 0;
        const int len = utf8Sequence(s + i, bytes.size() - i, cp);
        if (!len || cp == 0) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::string textToUtf8(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string utf8;
    utf8.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            utf8 += ch;
        } else {
            // The top two bits go into the lead byte and the low six into the second: E4 becomes
            // C3 A4. Two bytes at most per input byte is why the reserve doubles the size.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

bool utf8ToLatin1(std::string_view utf8, std::string& latin1) {
    latin1.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned long cp = 0;
        const int len = utf8Sequence(s + i, utf8.size() - i, cp);
        // Latin-1 bytes equal the code points up to 0xFF. One character above that, such as
        // U+20AC, discards everything converted so far.
        if (!len || cp > 0xFF) {
            latin1.clear();
            return false;
        }
        latin1 += static_cast<char>(cp);
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::string escapeBodyMarkup(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Going byte by byte cannot split a character, as multi-byte sequences hold no byte below
    // 0x80.
    for (const char c : utf8) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

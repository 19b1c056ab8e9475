// SPDX-License-Identifier: MIT
// The one conversion every outgoing text takes: a language file's bytes
// (UTF-8 when they are, otherwise Latin-1) into UTF-8, and from there into
// Latin-1 where every character has a byte there.
#include "outtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(OutgoingText, LanguageFileBytesBecomeValidUtf8) {
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"Tee fertig", "Tee fertig"},
        {"", ""},
        {"Gr\xc3\xbc\xc3\x9f\x65", "Gr\xc3\xbc\xc3\x9f\x65"},          // UTF-8 stays as it is
        {"Gr\xfc\xdf\x65", "Gr\xc3\xbc\xc3\x9f\x65"},                  // Latin-1 ü ß
        {"\xe2\x82\xac 5", "\xe2\x82\xac 5"},                          // € in UTF-8
        {"\xf0\x9f\x8d\xb5", "\xf0\x9f\x8d\xb5"},                      // a four-byte character
        {"a\xc3", "a\xc3\x83"},                                        // a sequence cut short: Latin-1
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                              // overlong: Latin-1
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},                  // a surrogate: Latin-1
        {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},      // past U+10FFFF: Latin-1
        {"ok\xc3\xbc then \xfc", "ok\xc3\x83\xc2\xbc then \xc3\xbc"},  // mixed: all bytes Latin-1
        {"vor\0nach"s, "vor"},                                         // a NUL ends the text
    };
    for (const auto& c : cases) {
        const std::string got = textToUtf8(c.bytes);
        EXPECT_EQ(got, c.utf8) << c.bytes;
        EXPECT_TRUE(isValidUtf8(got)) << c.bytes;
    }
}

TEST(OutgoingText, Latin1WhereEveryCharacterHasOne) {
    std::string latin1;
    EXPECT_TRUE(utf8ToLatin1("Gr\xc3\xbc\xc3\x9f\x65", latin1));
    EXPECT_EQ(latin1, "Gr\xfc\xdf\x65");
    EXPECT_TRUE(utf8ToLatin1("", latin1));
    EXPECT_EQ(latin1, "");
    EXPECT_FALSE(utf8ToLatin1("5 \xe2\x82\xac", latin1));
    EXPECT_EQ(latin1, "");
}

TEST(OutgoingText, ValidityRejectsWhatLibdbusRejects) {
    EXPECT_TRUE(isValidUtf8("Tee \xc3\xbc"));
    EXPECT_FALSE(isValidUtf8("Tee \xfc"));
    EXPECT_FALSE(isValidUtf8("a\0b"s));
    EXPECT_FALSE(isValidUtf8("\xe2\x82"));
}

}  // namespace

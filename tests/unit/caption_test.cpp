// SPDX-License-Identifier: MIT
// What the caption writes into the window's names for a language file's
// bytes: UTF-8 for the EWMH names; Latin-1 for the ICCCM names where every
// character has a Latin-1 byte, else the converter's COMPOUND_TEXT, else
// Latin-1 with '?' for the rest.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop_caption.h"

namespace {

// A stand-in for Xlib's converter: it notes the UTF-8 it was given and
// answers as the case says (a marker for what it would have made, or that
// it cannot convert).
std::vector<std::string> gAsked;
std::optional<std::string> gAnswer;
std::optional<std::string> stubConverter(const std::string& utf8) {
    gAsked.push_back(utf8);
    return gAnswer;
}

const char kConverted[] = "\x1b-L<converted>";

TEST(CaptionEncoding, EachPropertyGetsItsEncoding) {
    const struct {
        const char* name;
        const char* text;
        bool converterWorks;
        std::string utf8;
        IcccmEncoding encoding;
        std::string icccm;
    } cases[] = {
        {"AsciiCount", "5/300", true, "5/300", IcccmEncoding::Latin1, "5/300"},
        {"Empty", "", true, "", IcccmEncoding::Latin1, ""},
        {"NoText", nullptr, true, "", IcccmEncoding::Latin1, ""},
        {"Utf8WithinLatin1", "Gr\xc3\xbc\xc3\x9f\x65", true, "Gr\xc3\xbc\xc3\x9f\x65", IcccmEncoding::Latin1,
         "Gr\xfc\xdf\x65"},
        {"Latin1File", "Gr\xfc\xdf\x65", true, "Gr\xc3\xbc\xc3\x9f\x65", IcccmEncoding::Latin1,
         "Gr\xfc\xdf\x65"},
        {"InvalidUtf8TakenAsLatin1", "\xff\xfe ok \xc3", true, "\xc3\xbf\xc3\xbe ok \xc3\x83",
         IcccmEncoding::Latin1, "\xff\xfe ok \xc3"},
        {"OverlongTakenAsLatin1", "\xc0\xaf", true, "\xc3\x80\xc2\xaf", IcccmEncoding::Latin1, "\xc0\xaf"},
        {"CyrillicToCompoundText", "\xd0\xa7\xd0\xb0\xd0\xb9", true, "\xd0\xa7\xd0\xb0\xd0\xb9",
         IcccmEncoding::CompoundText, kConverted},
        {"EuroSignToCompoundText", "5 \xe2\x82\xac", true, "5 \xe2\x82\xac", IcccmEncoding::CompoundText,
         kConverted},
        {"NoConverterLatin1Kept", "\xc3\xa9\xe2\x82\xac!", false, "\xc3\xa9\xe2\x82\xac!",
         IcccmEncoding::Lossy, "\xe9?!"},
        {"NoConverterFourByteCharacter", "\xf0\x9f\x8d\xb5 Tee", false, "\xf0\x9f\x8d\xb5 Tee",
         IcccmEncoding::Lossy, "? Tee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gAsked.clear();
        gAnswer = c.converterWorks ? std::optional<std::string>(kConverted) : std::nullopt;
        const CaptionText got = encodeCaption(c.text, stubConverter);
        EXPECT_EQ(got.utf8, c.utf8);
        EXPECT_EQ(got.icccmEncoding, c.encoding);
        EXPECT_EQ(got.icccm, c.icccm);
        // The converter is asked, with the UTF-8, only for text Latin-1
        // cannot hold.
        if (c.encoding == IcccmEncoding::Latin1) {
            EXPECT_TRUE(gAsked.empty());
        } else {
            EXPECT_EQ(gAsked, std::vector<std::string>{c.utf8});
        }
    }
}

}  // namespace

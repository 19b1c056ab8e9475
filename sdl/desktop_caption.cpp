// SPDX-License-Identifier: MIT
// The caption: the window's two name properties, and its two icon names
// (empty), written directly.
#include "desktop_caption.h"

#include <SDL.h>

#include "desktop.h"
#include "desktop_x11.h"
#include "outtext.h"

using namespace x11;

CaptionText encodeCaption(const char* text, CompoundTextConverter toCompoundText) {
    CaptionText out{textToUtf8(text ? text : ""), IcccmEncoding::Latin1, std::string()};
    if (utf8ToLatin1(out.utf8, out.icccm)) return out;
    if (std::optional<std::string> compound = toCompoundText(out.utf8)) {
        out.icccmEncoding = IcccmEncoding::CompoundText;
        out.icccm = std::move(*compound);
        return out;
    }
    out.icccmEncoding = IcccmEncoding::Lossy;
    const auto* s = reinterpret_cast<const unsigned char*>(out.utf8.data());
    for (std::size_t i = 0; i < out.utf8.size();) {
        unsigned long cp = 0;
        const int len = utf8Sequence(s + i, out.utf8.size() - i, cp);
        out.icccm += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += static_cast<std::size_t>(len ? len : 1);
    }
    return out;
}

namespace {
// Xlib's COMPOUND_TEXT for the display.
std::optional<std::string> xlibCompoundText(const std::string& utf8) {
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty prop{};
    if (Xutf8TextListToTextProperty(gState.display, list, 1, XCompoundTextStyle, &prop) >= Success &&
        prop.value) {
        std::string bytes(reinterpret_cast<const char*>(prop.value), prop.nitems);
        XFree(prop.value);
        return bytes;
    }
    return std::nullopt;
}

void writeTextProperty(Atom property, Atom type, const std::string& bytes) {
    XChangeProperty(gState.display, gState.topLevel, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}
}  // namespace

void setWindowCaption(const char* text) {
    if (!hasDesktop()) {
        SDL_WM_SetCaption(text, "");
        return;
    }
    const Atoms& a = atoms();
    // The ICCCM encoding first: should Xlib's conversion ask the server
    // anything, that round trip would send the names written before it on
    // their own. Then the four names go out together, so that nobody reads
    // some of them new and others old.
    const CaptionText caption = encodeCaption(text, xlibCompoundText);
    const Atom icccmType = caption.icccmEncoding == IcccmEncoding::CompoundText ? a.compoundText : XA_STRING;
    writeTextProperty(a.netWmName, a.utf8String, caption.utf8);
    writeTextProperty(a.netWmIconName, a.utf8String, std::string());
    writeTextProperty(XA_WM_NAME, icccmType, caption.icccm);
    writeTextProperty(XA_WM_ICON_NAME, XA_STRING, std::string());
    // Sent on its way; nothing is waited for.
    XFlush(gState.display);
}

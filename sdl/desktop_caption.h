// SPDX-License-Identifier: MIT
// The caption's texts as the window's name properties carry them. The
// encoding is a step of its own, without a display, so that it can be
// tried on its own; setWindowCaption (desktop.h) writes what it returns.
#ifndef KESSOLO_DESKTOP_CAPTION_H
#define KESSOLO_DESKTOP_CAPTION_H

#include <optional>
#include <string>

// The ICCCM names' (WM_NAME, WM_ICON_NAME) encoding.
enum class IcccmEncoding {
    Latin1,        // STRING: every character has a Latin-1 byte
    CompoundText,  // COMPOUND_TEXT, as the converter made it
    Lossy,         // STRING with '?' for every character past Latin-1
};

struct CaptionText {
    std::string utf8;  // _NET_WM_NAME and _NET_WM_ICON_NAME (UTF8_STRING)
    IcccmEncoding icccmEncoding;
    std::string icccm;  // WM_NAME and WM_ICON_NAME in that encoding
};

// Turns UTF-8 text into COMPOUND_TEXT; nothing when it cannot (on X11,
// Xlib's converter for the display).
using CompoundTextConverter = std::optional<std::string> (*)(const std::string& utf8);

// The caption `text` (a language file's bytes: UTF-8 when they are valid
// UTF-8, otherwise Latin-1; null is empty) for each of the properties.
// `toCompoundText` is asked only for text that Latin-1 cannot hold.
CaptionText encodeCaption(const char* text, CompoundTextConverter toCompoundText);

#endif

// SPDX-License-Identifier: MIT
// Texts leaving the program. A language file holds bytes: UTF-8 when they
// are valid UTF-8, otherwise ISO 8859-1. Every receiver (the caption's
// properties, the session bus, a terminal) takes them through here, so that
// all of them read the same characters.
#ifndef KESSOLO_OUTTEXT_H
#define KESSOLO_OUTTEXT_H

#include <string>
#include <string_view>

// Decodes one UTF-8 sequence at `s` (at most `left` bytes); returns its
// length and sets `cp`, or returns 0 when the bytes there are not
// well-formed UTF-8 (overlong forms, surrogates, values past U+10FFFF and a
// sequence cut short included).
int utf8Sequence(const unsigned char* s, std::size_t left, unsigned long& cp);

// True when `bytes` are well-formed UTF-8 with no NUL in them.
bool isValidUtf8(std::string_view bytes);

// The characters of a language file's `bytes` in UTF-8: the bytes as they
// are when they are valid UTF-8, otherwise each byte taken as Latin-1. A NUL
// ends the text (no receiver takes one inside a string). The result is
// always valid UTF-8.
std::string textToUtf8(std::string_view bytes);

// The same characters in Latin-1, when every one of them has a Latin-1
// byte; false (and `latin1` empty) otherwise. `utf8` must be valid UTF-8,
// as textToUtf8 returns it.
bool utf8ToLatin1(std::string_view utf8, std::string& latin1);

// `utf8` as the text of a notification body for a server that reads body
// markup (a small subset of XML): &, < and > as entities, so that every
// character shows as written. Quotes need no escaping outside a tag.
std::string escapeBodyMarkup(std::string_view utf8);

#endif

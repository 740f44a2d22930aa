// Between the programs' own text (UTF-8 in std::string) and the system's wide calls (UTF-16).
#pragma once

#include <string>

// Windows names may hold a lone surrogate, which strict UTF-8 has no form for: such a unit is held as its own 3-byte
// sequence (the "WTF-8" form), so that every name the system gives comes back to it unchanged. A surrogate pair is
// always one 4-byte character.
std::string Utf8FromWide(const std::wstring& wide);
std::string Utf8FromWide(const wchar_t* wide);
// Bytes that are no UTF-8 become U+FFFD each: they name no file rather than some other one. Overlong forms, and a pair
// written as two 3-byte forms (CESU-8: the high half's three bytes become U+FFFD each), are none: each name has one
// spelling.
std::wstring WideFromUtf8(const std::string& text);
// True when the bytes are UTF-8 (lone surrogates in their 3-byte form allowed).
bool IsUtf8Text(const std::string& text);

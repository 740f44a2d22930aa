// Between the system's ANSI code page and UTF-16, for the calls that have only one of the two forms.
#pragma once

#include <string>

// The text in UTF-16; empty for empty text.
std::wstring WideFromAnsi(const std::string& narrow);
// Only an exact ANSI form: empty when a character has none. A best-fit spelling ("\uFF3C" as '\\', "\u0141" as 'L')
// would name another file.
// Under the UTF-8 code page (65001) every name has one.
std::string ExactAnsi(const std::wstring& wide);
// ExactAnsi in the given code page rather than the system's.
std::string ExactInCodePage(const std::wstring& wide, unsigned codePage);

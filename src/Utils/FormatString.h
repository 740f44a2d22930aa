#pragma once

#include <cstddef>
#include <string>

// The longest text FormatString returns; a longer result gives an empty string.
constexpr size_t FormatStringLimit = 4090;
// FormatTempString cuts its text to this many characters.
constexpr size_t FormatTempStringLimit = 14997;

// printf-style formatting into a new string; empty when formatting fails or the
// result would be longer than FormatStringLimit.
std::string FormatString(const char* szFormat, ...) __attribute__((format(gnu_printf, 1, 2)));

// Formats into the next of ten process-wide buffers and returns it; the text stays
// valid until ten further calls have passed. Not safe for concurrent callers.
const char* FormatTempString(const char* szFormat, ...) __attribute__((format(gnu_printf, 1, 2)));

// Text from a file made fit for a log line: control bytes as "\xNN", and cut to at most maxLength characters of the
// text with "..." after it. Bytes from 0x80 up (UTF-8) stay as they are.
std::string PrintableText(const std::string& text, size_t maxLength = 80);

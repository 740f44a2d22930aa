/*
 * Turns printf-style arguments or untrusted text into bounded strings. FormatString refuses a
 * result that does not fit, FormatTempString cuts it and hands out slots of one shared ring, and
 * PrintableText escapes control bytes so that text cannot break a log line.
 */
#include "Utils/FormatString.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

std::string FormatString(const char* szFormat, ...)
{
    char szBuffer[4096] = {};
    va_list Args;
    va_start(Args, szFormat);
    int nLength = vsnprintf(szBuffer, FormatStringLimit + 1, szFormat, Args);
    va_end(Args);
    // vsnprintf returns the length the whole text needs, so 4091 or more means it was cut.
    if (nLength <= 0 || static_cast<size_t>(nLength) > FormatStringLimit) return std::string();
    return std::string(szBuffer, static_cast<size_t>(nLength));
}

namespace {
constexpr size_t TempBufferCount = 10;
constexpr size_t TempBufferSize = 15000;
} // namespace

const char* FormatTempString(const char* szFormat, ...)
{
    static std::unique_ptr<char[]> Ring(new char[TempBufferCount * TempBufferSize]);
    static size_t nNext = 0;

    char* pBuffer = Ring.get() + nNext * TempBufferSize;
    // Slot 9 is followed by (9 + 1) % 10 = 0, the oldest text.
    nNext = (nNext + 1) % TempBufferCount;

    va_list Args;
    va_start(Args, szFormat);
    int nLength = vsnprintf(pBuffer, FormatTempStringLimit + 1, szFormat, Args);
    va_end(Args);
    if (nLength < 0) pBuffer[0] = '\0';
    return pBuffer;
}

std::string PrintableText(const std::string& text, size_t maxLength)
{
    std::string printable;
    const size_t shown = text.size() < maxLength ? text.size() : maxLength;
    for (size_t i = 0; i < shown; ++i) {
        // Unsigned, or bytes from 0x80 up could turn negative and pass as control bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            printable += "\\x";
            printable += kHex[c >> 4];
            printable += kHex[c & 15];
        } else {
            printable += char(c);
        }
    }
    if (shown < text.size()) printable += "...";
    return printable;
}

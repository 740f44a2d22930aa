/*
 * Offers bit-exact float values and non-overlapping match counts, plus a mark that stores the
 * log's length and later returns what was appended.
 */
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include "Utils/Log.h"

inline DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline size_t CountOccurrences(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

// What the main log received since the mark was taken.
class LogMark {
public:
    LogMark() : m_start(MainLog.GetText().size()) { }
    std::string Text() const { return MainLog.GetText().substr(m_start); }

private:
    // The log must not shrink below this length, since substr throws beyond the end.
    size_t m_start;
};

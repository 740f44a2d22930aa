/*
 * Lets tests compare a float by its exact bits, held in a DWORD, and count non-overlapping matches
 * in a text.
 */
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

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

#include "Utils/AnsiText.h"

#include <windows.h>

namespace {

std::wstring WideFrom(const std::string& narrow, UINT codePage)
{
    if (narrow.empty()) return std::wstring();
    const int size = MultiByteToWideChar(codePage, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, narrow.data(), static_cast<int>(narrow.size()), &wide[0], size);
    return wide;
}

} // namespace

std::wstring WideFromAnsi(const std::string& narrow)
{
    return WideFrom(narrow, CP_ACP);
}

std::string ExactAnsi(const std::wstring& wide)
{
    return ExactInCodePage(wide, GetACP());
}

std::string ExactInCodePage(const std::wstring& wide, unsigned codePage)
{
    if (wide.empty()) return std::string();
    // UTF-8 takes neither the best-fit flag nor the question whether a character was lost (the call fails with
    // either): it has a form for every character, and WC_ERR_INVALID_CHARS refuses a lone surrogate.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    BOOL* const askLossy = utf8 ? nullptr : &lossy;
    const int size = WideCharToMultiByte(codePage, flags, wide.c_str(), -1, nullptr, 0, nullptr, askLossy);
    if (size <= 1 || lossy) return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, wide.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size - 1));
    // Whatever the system's tables do with the flag: the name must come back as it was.
    return WideFrom(narrow, codePage) == wide ? narrow : std::string();
}

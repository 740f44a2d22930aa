// The notification-area balloon the wallpaper shows when it stops: a copy of the icon's record that names the
// balloon's title, text and time, the icon's own record left as it is.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

// Copies the text into a fixed array, cut to fit with its terminating zero.
template <size_t N> void CopyTrayText(char (&target)[N], const std::string& text)
{
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

// The record Shell_NotifyIconA(NIM_MODIFY) takes to show the balloon over the icon: the balloon alone is changed
// (NIF_INFO), with the title, the text and the time in whole milliseconds.
inline NOTIFYICONDATAA MakeTrayBalloon(
        const NOTIFYICONDATAA& icon, const std::string& title, const std::string& text, float seconds)
{
    NOTIFYICONDATAA balloon = icon;
    balloon.uFlags = NIF_INFO;
    balloon.uTimeout = static_cast<UINT>(seconds * 1000.0f);
    CopyTrayText(balloon.szInfoTitle, title);
    CopyTrayText(balloon.szInfo, text);
    balloon.dwInfoFlags = NIIF_INFO;
    return balloon;
}

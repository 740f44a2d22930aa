// A path's separator as Windows reads one: a backslash or a slash.
#pragma once

template <typename Char> constexpr bool IsPathSlash(Char c)
{
    return c == Char('\\') || c == Char('/');
}

// Our UTF-8 text and the system's UTF-16: every name the system gives comes back unchanged, a lone surrogate too,
// and bytes that are no UTF-8 name no other file.
#include "Utils/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WideText, EveryWideNameComesBackAsItWas)
{
    struct Case {
        const char* what;
        std::wstring wide;
        std::string utf8;
    };
    // Where wchar_t has 16 bits, U+1D11E is the pair D834 DD1E and becomes one 4-byte character. A
    // lone D800 is written by the ordinary 3-byte pattern as ED A0 80. The NUL case gives its
    // length, as a plain literal would end at the NUL.
    const std::vector<Case> cases = {
            {"plain", L"C:\\Music\\plain.wav", "C:\\Music\\plain.wav"},
            {"a letter outside the basic plane: one 4-byte character", L"\U0001D11E", "\xF0\x9D\x84\x9E"},
            {"a combining mark kept apart from its letter", L"e\u0301", "e\xCC\x81"},
            {"a lone high surrogate: its own 3 bytes", std::wstring(1, wchar_t(0xD800)) + L"x", "\xED\xA0\x80x"},
            {"a lone low surrogate at the end", L"x" + std::wstring(1, wchar_t(0xDFFF)), "x\xED\xBF\xBF"},
            {"a low surrogate before a high one: two lone ones",
                    std::wstring(1, wchar_t(0xDC00)) + std::wstring(1, wchar_t(0xD800)), "\xED\xB0\x80\xED\xA0\x80"},
            {"a NUL inside", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.utf8, Utf8FromWide(c.wide));
        EXPECT_TRUE(c.wide == WideFromUtf8(c.utf8));
        // Strict UTF-8 has no surrogates, but a lone one must count as text here, or such a name
        // could not make the round trip.
        EXPECT_TRUE(IsUtf8Text(c.utf8));
    }
}

TEST(WideText, BytesThatAreNoUtf8NameNoOtherFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring wide;
    };
    // Each byte that can't be decoded becomes one U+FFFD, so E0 80 80 gives three of them rather
    // than a NUL.
    const std::wstring bad(1, wchar_t(0xFFFD));
    // In the last case "b" is a literal of its own, because a b right after \xBF would be read as
    // another hex digit.
    const std::vector<Case> cases = {
            {"an ANSI letter", "\xE9t\xE9", bad + L"t" + bad},
            {"an overlong slash", "\xC0\xAF", bad + bad},
            {"an overlong NUL of three bytes", "\xE0\x80\x80", bad + bad + bad},
            {"past the last character", "\xF4\x90\x80\x80", bad + bad + bad + bad},
            {"a character cut at the end", "ab\xE2\x82", L"ab" + bad + bad},
            {"a follower alone", "\x80", bad},
            // One name, one spelling: U+10000 is F0 90 80 80 only. The low half then stands alone.
            {"a pair written as two 3-byte forms", "\xED\xA0\x80\xED\xB0\x80", bad + bad + bad + wchar_t(0xDC00)},
            {"the highest pair so written, in a name", std::string("a\xED\xAF\xBF\xED\xBF\xBF") + "b",
                    L"a" + bad + bad + bad + wchar_t(0xDFFF) + L"b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.wide == WideFromUtf8(c.bytes));
        EXPECT_FALSE(IsUtf8Text(c.bytes));
    }
}

} // namespace

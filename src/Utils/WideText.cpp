// UTF-8 (with lone surrogates in their 3-byte form) to UTF-16 and back, by hand: the system's converters refuse or
// replace a lone surrogate.
#include "Utils/WideText.h"

#include <cstdint>

namespace {

const wchar_t kReplacement = 0xFFFD;

void Append(std::string& text, uint32_t code)
{
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xF0 | (code >> 18));
        text += char(0x80 | ((code >> 12) & 0x3F));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

// Whether a low surrogate's 3-byte form (ED B0..BF 80..BF) stands at `at`.
bool IsLowSurrogateForm(const std::string& text, size_t at)
{
    if (text.size() < at + 3) return false;
    const auto byte = [&text, at](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    return byte(0) == 0xED && byte(1) >= 0xB0 && byte(1) <= 0xBF && (byte(2) & 0xC0) == 0x80;
}

// The character at `at`, its length in bytes in `length`; false (length 1) for a byte that starts none.
bool Decode(const std::string& text, size_t at, uint32_t& code, size_t& length)
{
    length = 1;
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        code = lead;
        return true;
    }
    size_t follow;
    uint32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        least = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        least = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        least = 0x10000;
        code = lead & 0x07;
    } else {
        return false;
    }
    if (text.size() - at <= follow) return false;
    for (size_t i = 1; i <= follow; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms would give one name two spellings.
    if (code < least || code > 0x10FFFF) return false;
    // So would a pair written as two 3-byte forms (CESU-8): a pair is one 4-byte character, and only a surrogate the
    // system gives alone keeps its 3 bytes. The high half's bytes are refused; the low half that follows stands alone.
    if (code >= 0xD800 && code <= 0xDBFF && IsLowSurrogateForm(text, at + follow + 1)) return false;
    length = follow + 1;
    return true;
}

} // namespace

std::string Utf8FromWide(const std::wstring& wide)
{
    std::string text;
    text.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        const uint32_t unit = static_cast<uint16_t>(wide[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
            const uint32_t low = static_cast<uint16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                Append(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone surrogate too: its own three bytes.
        Append(text, unit);
    }
    return text;
}

std::string Utf8FromWide(const wchar_t* wide)
{
    return wide ? Utf8FromWide(std::wstring(wide)) : std::string();
}

std::wstring WideFromUtf8(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = 1;
        if (!Decode(text, at, code, length)) {
            wide += kReplacement;
        } else if (code >= 0x10000) {
            wide += wchar_t(0xD800 + ((code - 0x10000) >> 10));
            wide += wchar_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            wide += wchar_t(code);
        }
        at += length;
    }
    return wide;
}

bool IsUtf8Text(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        size_t length = 1;
        if (!Decode(text, at, code, length)) return false;
        at += length;
    }
    return true;
}

// The forms the user's tools save a list's text in; see ListFileForms.h.
#include "ListFileForms.h"

#include "Utils/WideText.h"

namespace TestSupport {

// Each unit is split on its own, so the two halves of a surrogate pair keep their order and the
// bytes swap within each half. The letter A, 0x0041, becomes 41 00 with littleEnd and 00 41
// without. No mark is put in front; ListFileForms adds it.
std::string Utf16Bytes(const std::wstring& text, bool littleEnd)
{
    std::string bytes;
    for (const wchar_t unit : text) {
        const char low = char(unit & 0xFF), high = char((unit >> 8) & 0xFF);
        bytes += littleEnd ? low : high;
        bytes += littleEnd ? high : low;
    }
    return bytes;
}

std::vector<ListFileForm> ListFileForms(const std::wstring& text, const std::string& stem)
{
    const std::string utf8 = Utf8FromWide(text);
    // The stem "list" gives list-unicode.m3u and list-unicode.M3U8, which differ in the extension
    // alone; a new form needs a suffix and extension not yet taken together.
    return {
            {"UTF-16LE with its mark (Notepad's \"Unicode\", PowerShell 5's \"dir > list.m3u\")", stem + "-unicode.m3u",
                    "\xFF\xFE" + Utf16Bytes(text, true)},
            {"UTF-16BE with its mark", stem + "-big.m3u", "\xFE\xFF" + Utf16Bytes(text, false)},
            {"UTF-16LE without a mark", stem + "-bare.m3u", Utf16Bytes(text, true)},
            {"UTF-16BE without a mark", stem + "-barebig.m3u", Utf16Bytes(text, false)},
            {"UTF-8 with its mark", stem + "-marked.m3u", "\xEF\xBB\xBF" + utf8},
            {"UTF-8 without a mark", stem + "-plain.m3u", utf8},
            {"an .m3u8", stem + ".m3u8", utf8},
            {"an .m3u8 saved as \"Unicode\"", stem + "-unicode.M3U8", "\xFF\xFE" + Utf16Bytes(text, true)},
    };
}

} // namespace TestSupport

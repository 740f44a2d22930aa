// The forms the user's own tools save a list's text in: UTF-16 with or without its mark (Notepad's "Unicode",
// PowerShell 5's redirections), UTF-8 with or without its mark, and ".m3u8"; each a file name and its bytes.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct ListFileForm {
    const char* what;
    // A name of the form's own (".m3u" or ".m3u8"), so that the forms can lie side by side.
    std::string name;
    std::string bytes;
};

// The text's UTF-16 units as bytes, the low byte first (little end) or last.
std::string Utf16Bytes(const std::wstring& text, bool littleEnd);
// The text in every form, the names made from the stem.
std::vector<ListFileForm> ListFileForms(const std::wstring& text, const std::string& stem);

} // namespace TestSupport

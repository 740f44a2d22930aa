// A list file's bytes as the text of its entries; see ListFileText.h.
#include "Utils/ListFileText.h"

#include "Utils/AnsiText.h"
#include "Utils/WideText.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

enum class Form { Utf16LittleEnd, Utf16BigEnd, Bytes };

bool EndsWithNoCase(const std::string& strText, const char* szEnd)
{
    const size_t nEnd = std::strlen(szEnd);
    return strText.size() >= nEnd && _stricmp(strText.c_str() + strText.size() - nEnd, szEnd) == 0;
}

bool StartsWith(const std::string& strText, const char* szStart)
{
    return strText.compare(0, std::strlen(szStart), szStart) == 0;
}

// What the bytes are, and how many of them their mark takes. Without a mark, UTF-16 shows by its NULs: the letters of
// paths are mostly below U+0100, so one byte of most units is 0, on the side its byte order puts it; text of any
// other form holds no NUL at all. A few stray NULs make no UTF-16 of a whole file: their lines are refused instead.
Form FormOf(const std::string& strBytes, size_t& nMark)
{
    nMark = 0;
    if (StartsWith(strBytes, "\xFF\xFE")) {
        nMark = 2;
        return Form::Utf16LittleEnd;
    }
    if (StartsWith(strBytes, "\xFE\xFF")) {
        nMark = 2;
        return Form::Utf16BigEnd;
    }
    if (StartsWith(strBytes, "\xEF\xBB\xBF")) {
        nMark = 3;
        return Form::Bytes;
    }
    size_t nEven = 0, nOdd = 0;
    for (size_t i = 0; i < strBytes.size(); ++i)
        if (strBytes[i] == '\0') ++(i % 2 ? nOdd : nEven);
    const size_t nUnits = strBytes.size() / 2;
    const auto Plain = [nUnits](size_t nMajor, size_t nMinor) { return nMajor * 4 >= nUnits && nMinor * 8 <= nMajor; };
    if (nOdd && Plain(nOdd, nEven)) return Form::Utf16LittleEnd;
    if (nEven && Plain(nEven, nOdd)) return Form::Utf16BigEnd;
    return Form::Bytes;
}

std::string Utf8FromUtf16Bytes(const std::string& strBytes, size_t nFrom, bool bLittleEnd)
{
    std::wstring Wide;
    Wide.reserve((strBytes.size() - nFrom) / 2);
    // An odd last byte is half a unit: no character.
    for (size_t i = nFrom; i + 1 < strBytes.size(); i += 2) {
        const unsigned char First = static_cast<unsigned char>(strBytes[i]);
        const unsigned char Second = static_cast<unsigned char>(strBytes[i + 1]);
        Wide += wchar_t(bLittleEnd ? First | Second << 8 : First << 8 | Second);
    }
    return Utf8FromWide(Wide);
}

// Each line as UTF-8 when it is, else in the code page (or, for a list that is always UTF-8, as UTF-8 with its faulty
// bytes U+FFFD): a list whose UTF-8 lines were joined by one written elsewhere keeps the names of both.
std::string Utf8FromLines(const std::string& strBytes, size_t nFrom, bool bAlwaysUtf8)
{
    std::string strText;
    strText.reserve(strBytes.size() - nFrom);
    size_t nStart = nFrom;
    while (nStart < strBytes.size()) {
        size_t nEnd = strBytes.find('\n', nStart);
        nEnd = nEnd == std::string::npos ? strBytes.size() : nEnd + 1;
        const std::string strLine = strBytes.substr(nStart, nEnd - nStart);
        if (IsUtf8Text(strLine))
            strText += strLine;
        else
            strText += Utf8FromWide(bAlwaysUtf8 ? WideFromUtf8(strLine) : WideFromAnsi(strLine));
        nStart = nEnd;
    }
    return strText;
}

// The values of the "FileN=" lines (the key in any letter case), in the order of N, those of one N in the order
// written; every other line ("[playlist]", "TitleN=", "NumberOfEntries=", which may say anything) is passed over.
std::string PlsEntries(const std::string& strText)
{
    std::vector<std::pair<unsigned long long, std::string>> Entries;
    size_t nStart = 0;
    while (nStart < strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        if (strLine.size() < 4 || _strnicmp(strLine.c_str(), "File", 4) != 0) continue;
        size_t nAt = 4;
        unsigned long long nNumber = 0;
        // Nine digits at most: a number past any list's length is no entry's, and cannot wrap.
        while (nAt < strLine.size() && nAt < 13 && strLine[nAt] >= '0' && strLine[nAt] <= '9')
            nNumber = nNumber * 10 + unsigned(strLine[nAt++] - '0');
        if (nAt == 4 || nAt >= strLine.size() || strLine[nAt] != '=') continue;
        Entries.emplace_back(nNumber, strLine.substr(nAt + 1));
    }
    std::stable_sort(Entries.begin(), Entries.end(),
            [](const std::pair<unsigned long long, std::string>& Left,
                    const std::pair<unsigned long long, std::string>& Right) { return Left.first < Right.first; });
    std::string strEntries;
    for (const auto& Entry : Entries) strEntries += Entry.second + "\n";
    return strEntries;
}

} // namespace

ListFileKind ListFileKindOf(const std::string& strPath)
{
    if (EndsWithNoCase(strPath, ".pls")) return ListFileKind::Pls;
    if (EndsWithNoCase(strPath, ".m3u8")) return ListFileKind::Utf8Lines;
    return ListFileKind::Lines;
}

bool IsListFileName(const std::string& strPath)
{
    return EndsWithNoCase(strPath, ".m3u") || EndsWithNoCase(strPath, ".m3u8") || EndsWithNoCase(strPath, ".pls");
}

std::string ListFileEntriesText(const std::string& strBytes, ListFileKind Kind, bool bCut)
{
    size_t nMark = 0;
    const Form Bytes = FormOf(strBytes, nMark);
    std::string strText = Bytes == Form::Bytes ? Utf8FromLines(strBytes, nMark, Kind == ListFileKind::Utf8Lines)
                                               : Utf8FromUtf16Bytes(strBytes, nMark, Bytes == Form::Utf16LittleEnd);
    if (bCut) {
        const size_t nLastLine = strText.rfind('\n');
        strText.resize(nLastLine == std::string::npos ? 0 : nLastLine + 1);
    }
    return Kind == ListFileKind::Pls ? PlsEntries(strText) : strText;
}

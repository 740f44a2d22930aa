// A list file's bytes as the text of its entries; see ListFileText.h.
#include "Utils/ListFileText.h"

#include "Utils/AnsiText.h"
#include "Utils/LineEnds.h"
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

// How a mark-less text reads as UTF-16 in one byte order: its line ends, its units in the ASCII range (the letters
// of paths are mostly there, and so are their slashes, dots and extensions) and the control characters no list holds.
struct Utf16Reading {
    size_t nLineEnds = 0;
    size_t nAscii = 0;
    bool bControl = false;
};

Utf16Reading ReadAsUtf16(const std::string& strBytes, bool bLittleEnd)
{
    Utf16Reading Reading;
    for (size_t i = 0; i + 1 < strBytes.size(); i += 2) {
        const unsigned char Low = static_cast<unsigned char>(strBytes[bLittleEnd ? i : i + 1]);
        const unsigned char High = static_cast<unsigned char>(strBytes[bLittleEnd ? i + 1 : i]);
        if (High == 0x20 && (Low == 0x28 || Low == 0x29)) ++Reading.nLineEnds;
        if (High != 0) continue;
        if (Low == '\r' || Low == '\n' || Low == 0x85) ++Reading.nLineEnds;
        if (Low == '\t' || Low == '\r' || Low == '\n' || (Low >= 0x20 && Low < 0x7F))
            ++Reading.nAscii;
        else if (Low < 0x20)
            Reading.bControl = true;
    }
    return Reading;
}

// True when the text reads better little end first. Names of CJK letters whose low byte is 0 (U+4E00, U+3000) put
// NULs on the other side of their units than ASCII letters do, so the side the NULs fall on most says nothing. The
// lines say it: only the right order has line ends (a wrong one reads them as U+0A00 and U+0D00); then the order that
// reads no control character; then the one with more of the ASCII range.
bool ReadsBetterLittleEndFirst(const std::string& strBytes)
{
    const Utf16Reading Little = ReadAsUtf16(strBytes, true), Big = ReadAsUtf16(strBytes, false);
    if ((Little.nLineEnds == 0) != (Big.nLineEnds == 0)) return Little.nLineEnds != 0;
    if (Little.bControl != Big.bControl) return !Little.bControl;
    return Little.nAscii >= Big.nAscii;
}

// What the bytes are, and how many of them their mark takes. Without a mark, UTF-16 shows by its NULs: most units of
// a list's text (line ends, slashes, extensions, Latin letters) hold one, and text of any other form holds none. A
// few stray NULs make no UTF-16 of a whole file: their lines are refused instead.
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
    size_t nWithNul = 0;
    for (size_t i = 0; i + 1 < strBytes.size(); i += 2)
        if (strBytes[i] == '\0' || strBytes[i + 1] == '\0') ++nWithNul;
    if (nWithNul == 0 || nWithNul * 4 < strBytes.size() / 2) return Form::Bytes;
    return ReadsBetterLittleEndFirst(strBytes) ? Form::Utf16LittleEnd : Form::Utf16BigEnd;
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
// bytes U+FFFD): a list whose UTF-8 lines were joined by one written elsewhere keeps the names of both. A line ends at
// a CR or an LF (no byte of a code page's letters is either).
std::string Utf8FromLines(const std::string& strBytes, size_t nFrom, bool bAlwaysUtf8)
{
    std::string strText;
    strText.reserve(strBytes.size() - nFrom);
    size_t nStart = nFrom;
    while (nStart < strBytes.size()) {
        size_t nEnd = strBytes.find_first_of("\r\n", nStart);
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

// An entry's number as its digits without leading zeros, so that numbers of any length compare by value: shorter
// first, then digit by digit.
struct PlsNumber {
    std::string strDigits;

    bool operator<(const PlsNumber& Other) const
    {
        if (strDigits.size() != Other.strDigits.size()) return strDigits.size() < Other.strDigits.size();
        return strDigits < Other.strDigits;
    }
};

// The values of the "FileN=" lines (the key in any letter case, N of any length), in the order of N, those of one N
// in the order written; every other line ("[playlist]", "TitleN=", "NumberOfEntries=", which may say anything) is
// passed over.
std::string PlsEntries(const std::string& strText)
{
    std::vector<std::pair<PlsNumber, std::string>> Entries;
    size_t nStart = 0;
    while (nStart < strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        size_t nLine = nStart;
        nStart = nEnd + 1;
        // Indented, as some players' own test lists are.
        while (nLine < nEnd && (strText[nLine] == ' ' || strText[nLine] == '\t')) ++nLine;
        if (nEnd - nLine < 4 || _strnicmp(strText.c_str() + nLine, "File", 4) != 0) continue;
        size_t nAt = nLine + 4;
        while (nAt < nEnd && strText[nAt] == '0') ++nAt;
        const size_t nDigits = nAt;
        while (nAt < nEnd && strText[nAt] >= '0' && strText[nAt] <= '9') ++nAt;
        if (nAt == nLine + 4 || nAt >= nEnd || strText[nAt] != '=') continue;
        Entries.emplace_back(PlsNumber {strText.substr(nDigits, nAt - nDigits)}, strText.substr(nAt + 1, nEnd - nAt - 1));
    }
    std::stable_sort(Entries.begin(), Entries.end(),
            [](const std::pair<PlsNumber, std::string>& Left, const std::pair<PlsNumber, std::string>& Right) {
                return Left.first < Right.first;
            });
    std::string strEntries;
    for (const auto& Entry : Entries) strEntries += Entry.second + "\n";
    return strEntries;
}

} // namespace

ListFileKind ListFileKindOf(const std::string& strPath)
{
    for (const ListFileForm& Form : kListFileForms)
        if (EndsWithNoCase(strPath, Form.szExtension)) return Form.Kind;
    return ListFileKind::Lines;
}

bool IsListFileName(const std::string& strPath)
{
    for (const ListFileForm& Form : kListFileForms)
        if (EndsWithNoCase(strPath, Form.szExtension)) return true;
    return false;
}

std::string ListFileEntriesText(const std::string& strBytes, ListFileKind Kind, bool bCut)
{
    size_t nMark = 0;
    const Form Bytes = FormOf(strBytes, nMark);
    std::string strText = WithLineFeedEnds(Bytes == Form::Bytes
                    ? Utf8FromLines(strBytes, nMark, Kind == ListFileKind::Utf8Lines)
                    : Utf8FromUtf16Bytes(strBytes, nMark, Bytes == Form::Utf16LittleEnd),
            UnicodeLineEnds::Ended);
    if (bCut) {
        const size_t nLastLine = strText.rfind('\n');
        strText.resize(nLastLine == std::string::npos ? 0 : nLastLine + 1);
    }
    return Kind == ListFileKind::Pls ? PlsEntries(strText) : strText;
}

// What one line of a list file names; see ListFileLine.h.
#include "Utils/ListFileLine.h"

#include "Utils/AnsiText.h"
#include "Utils/ListFileText.h"
#include "Utils/PathSlash.h"
#include "Utils/SafeFileName.h"
#include "Utils/WideText.h"

#include <cctype>
#include <cstring>

namespace {

// The length of the URL scheme the line starts with, its colon included; 0 for none. A scheme is a letter followed by
// letters, digits, '+', '-' or '.', two characters at least: one letter and a colon is a drive. No Windows name holds
// a colon anywhere else.
size_t SchemeLength(const std::string& strLine)
{
    if (strLine.empty() || !std::isalpha(static_cast<unsigned char>(strLine[0]))) return 0;
    size_t nAt = 1;
    while (nAt < strLine.size()
            && (std::isalnum(static_cast<unsigned char>(strLine[nAt])) || std::strchr("+-.", strLine[nAt])))
        ++nAt;
    return nAt >= 2 && nAt < strLine.size() && strLine[nAt] == ':' ? nAt + 1 : 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" as its byte; a '%' followed by no two hex digits stays as written. The bytes are UTF-8 as URLs are written,
// else (a tool that encoded the code page's bytes) read in the code page.
std::string PercentDecoded(const std::string& strText)
{
    std::string strBytes;
    strBytes.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i) {
        const int nHigh = strText[i] == '%' && i + 2 < strText.size() ? HexValue(strText[i + 1]) : -1;
        const int nLow = nHigh >= 0 ? HexValue(strText[i + 2]) : -1;
        if (nLow < 0) {
            strBytes += strText[i];
            continue;
        }
        strBytes += char(nHigh * 16 + nLow);
        i += 2;
    }
    return IsUtf8Text(strBytes) ? strBytes : Utf8FromWide(WideFromAnsi(strBytes));
}

// True for "C:" and "C|", the drive as old browsers and players wrote it into a URL.
bool IsDrive(const std::string& strText)
{
    return strText.size() == 2 && std::isalpha(static_cast<unsigned char>(strText[0]))
            && (strText[1] == ':' || strText[1] == '|');
}

// The path a "file:" URL names (what follows "file:"): "///C:/a.wav", "///C|/a.wav" and "//localhost/C:/a.wav" a
// local path, "//C:/a.wav" too (a drive is no server), "//server/share/a.wav" and "////server/share/a.wav" a share,
// "/C:/a.wav" as some tools shorten it. A query ("?x=1") and a fragment ("#t=10", a player's start time) say
// something to a player, never part of the file's name; an encoded "%3F" or "%23" is.
std::string PathOfFileUrl(const std::string& strUrl)
{
    std::string strPath = strUrl.substr(0, strUrl.find_first_of("?#"));
    if (strPath.compare(0, 2, "//") == 0) {
        const size_t nHostEnd = strPath.find('/', 2);
        const std::string strHost = strPath.substr(2, nHostEnd == std::string::npos ? std::string::npos : nHostEnd - 2);
        if (IsDrive(strHost))
            strPath.erase(0, 2);
        else if (strHost.empty() || _stricmp(strHost.c_str(), "localhost") == 0)
            strPath = nHostEnd == std::string::npos ? std::string() : strPath.substr(nHostEnd);
        // else the host is a server: "//server/share/..." is its share's path as it stands.
    }
    strPath = PercentDecoded(strPath);
    for (char& c : strPath)
        if (c == '/') c = '\\';
    // "\C:\a.wav": the drive's path.
    if (strPath.size() >= 3 && strPath[0] == '\\' && IsDrive(strPath.substr(1, 2))) strPath.erase(0, 1);
    if (IsDrive(strPath.substr(0, 2))) strPath[1] = ':';
    return strPath;
}

} // namespace

ListLine ReadListLine(const std::string& strLine, const std::string& strListFile)
{
    std::string strName = strLine;
    const size_t nScheme = SchemeLength(strLine);
    if (nScheme) {
        if (_strnicmp(strLine.c_str(), "file:", 5) != 0 || nScheme != 5) return {ListLineKind::Stream, strLine};
        strName = PathOfFileUrl(strLine.substr(nScheme));
        // "file://localhost": the machine's root, no file.
        if (strName.empty()) return {ListLineKind::Folder, strLine};
    }
    // From the root: on the list's drive or share, not on the drive the reader runs on.
    if (!strName.empty() && IsPathSlash(strName[0]) && (strName.size() < 2 || !IsPathSlash(strName[1])))
        strName = PathRoot(strListFile) + strName;
    // A URL names a file or nothing: "file:///" would otherwise be the list's whole drive.
    if (nScheme && NamesFolder(strName)) return {ListLineKind::Folder, strName};
    return {IsListFileName(strName) ? ListLineKind::List : ListLineKind::Song, strName};
}

bool NamesFolder(const std::string& strName)
{
    if (strName.empty()) return false;
    if (IsPathSlash(strName.back()) || strName == PathRoot(strName)) return true;
    const size_t nSlash = strName.find_last_of("\\/");
    const std::string strLast = nSlash == std::string::npos ? strName : strName.substr(nSlash + 1);
    return strLast == "." || strLast == "..";
}

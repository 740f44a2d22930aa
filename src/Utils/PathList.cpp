#include "Utils/PathList.h"

#include "Utils/CappedFileRead.h"
#include "Utils/FormatString.h"
#include "Utils/JobAbandonment.h"
#include "Utils/LineEnds.h"
#include "Utils/ListFileLine.h"
#include "Utils/ListFileText.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/Log.h"
#include "Utils/NetworkPath.h"
#include "Utils/SafeFileName.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// What is there: a device ("CON", "NUL.ogg") is no file of a list, although Windows says it exists.
CPathList::PathLook LookAtPath(const std::string& strPath)
{
    const DWORD nAttributes = GetFileAttributesW(WideFromUtf8(strPath).c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) return CPathList::PathLook::Missing;
    const size_t nSlash = strPath.find_last_of("\\/:");
    if (IsDeviceFileName(nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1)))
        return CPathList::PathLook::Missing;
    return nAttributes & FILE_ATTRIBUTE_DIRECTORY ? CPathList::PathLook::Folder : CPathList::PathLook::File;
}

std::atomic<CPathList::Probe> g_Probe {nullptr};

// No Windows name holds a control character: a line that does is no path (a list read in the wrong form, a value
// another program wrote), and its NUL would end the name where the system reads it, naming some other file. Nor is a
// name with a Unicode line end in it (a URL's "%C2%85") stored: the stored list's reader ends its line there.
bool HoldsControlCharacter(const char* pText, size_t nLength)
{
    for (size_t i = 0; i < nLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(pText[i]);
        if (c < 0x20) return true;
        if ((c == 0xC2 || c == 0xE2)
                && UnicodeLineEndLength(std::string(pText + i, std::min<size_t>(3, nLength - i)), 0))
            return true;
    }
    return false;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Calls take(start, length) for each line that names an entry: neither empty nor a comment once the blanks around it
// are off (lists indent their lines, "  #EXTINF:..." and "\tsong.mp3" alike; Windows drops blanks at a name's end).
// A line ends at "\n" or at a Unicode line end (NEL, U+2028, U+2029: a value another program converted); it may end in
// "\r\n" (a value written by another editor): the carriage return is no part of the path. Nothing is copied here, so
// a caller can count the lines past its cap for nothing.
template <typename Take>
void ForEachEntryLine(const std::string& strText, Take take)
{
    size_t nStart = 0;
    while (nStart <= strText.size()) {
        size_t nEnd = nStart, nEndLength = 0;
        for (; nEnd < strText.size(); ++nEnd) {
            nEndLength = strText[nEnd] == '\n' ? 1 : UnicodeLineEndLength(strText, nEnd);
            if (nEndLength) break;
        }
        size_t nAt = nStart, nLineEnd = nEnd;
        if (nLineEnd > nAt && strText[nLineEnd - 1] == '\r') --nLineEnd;
        while (nAt < nLineEnd && IsBlank(strText[nAt])) ++nAt;
        while (nLineEnd > nAt && IsBlank(strText[nLineEnd - 1])) --nLineEnd;
        if (nLineEnd > nAt && strText[nAt] != '#') take(nAt, nLineEnd - nAt);
        // Past the text's end when it has none.
        nStart = nEnd + (nEndLength ? nEndLength : 1);
    }
}

} // namespace

CPathList::ListFileText CPathList::ReadListFile(const std::string& strFileName)
{
    ListFileText Read;
    const size_t nSlash = strFileName.rfind('\\');
    Read.strBaseFolder = nSlash == std::string::npos ? std::string() : strFileName.substr(0, nSlash + 1);

    const std::wstring strPath = WideFromUtf8(strFileName);
    std::vector<unsigned char> Bytes;
    // Through the reader of files that may sit on slow storage (tests make it answer late).
    CappedRead Result = ReadFirstCappedFile({strPath}, kMaxListFileBytes, Bytes);
    if (Result == CappedRead::TooLarge) {
        // Read up to what a full list takes: a list of gigabytes is mostly entries past the cap.
        Result = ReadFileHead(strPath, kMaxListFileBytes, Bytes);
        Read.bCut = true;
    }
    if (Result != CappedRead::Read) {
        Read.bCut = false;
        return Read;
    }
    Read.bRead = true;
    // Decoded by what the file is, a ".pls" to its entries; a cut read's last line is no entry.
    Read.strText = ListFileEntriesText(std::string(Bytes.begin(), Bytes.end()), ListFileKindOf(strFileName), Read.bCut);
    return Read;
}

bool CPathList::TakeRead(const ListFileText& Read, const std::string& strFileName)
{
    if (!Read.bRead) {
        // A list named in the settings or chosen in the dialog that is gone now (an unplugged drive) is named, never
        // dropped in silence.
        LogPrintf(&MainLog, "Playlist file \"%s\" is not there or cannot be read; no entries taken\n",
                PrintableText(strFileName, 260).c_str());
        return false;
    }
    if (Read.bCut) {
        LogPrintf(&MainLog, "Playlist file \"%s\": only its first %u MB read\n", PrintableText(strFileName, 260).c_str(),
                unsigned(kMaxListFileBytes >> 20));
        ++m_nOverCap;
    }
    return true;
}

bool CPathList::Load(const char* szFileName)
{
    const std::string strFileName = szFileName ? szFileName : "";
    const ListFileText Read = ReadListFile(strFileName);
    if (!TakeRead(Read, strFileName)) return !m_Paths.empty();
    const size_t nBefore = m_Paths.size() + m_Missing.size() + m_nOverCap;
    ParseLines(Read.strText, Read.strBaseFolder, &strFileName);
    if (m_Paths.size() + m_Missing.size() + m_nOverCap == nBefore) LogNoSongs(strFileName);
    return !m_Paths.empty();
}

void CPathList::LoadAsWritten(const char* szFileName)
{
    const std::string strFileName = szFileName ? szFileName : "";
    ListFileText Read = ReadListFile(strFileName);
    if (m_Kind == PathListKind::Playlist)
        LookForFolders(Read, strFileName, m_nCapacity - std::min(m_nCapacity, m_Paths.size()));
    TakeAsWritten(Read, strFileName);
}

void CPathList::TakeAsWritten(const ListFileText& Read, const std::string& strFileName)
{
    if (!TakeRead(Read, strFileName)) return;
    const size_t nBefore = m_Paths.size() + m_nOverCap;
    TakeWrittenLines(Read, strFileName);
    if (m_Paths.size() + m_nOverCap == nBefore) LogNoSongs(strFileName);
}

void CPathList::TakeWrittenLines(const ListFileText& Read, const std::string& strFileName)
{
    const std::string& strText = Read.strText;
    ForEachEntryLine(strText, [&](size_t nAt, size_t nLength) {
        std::string strItem;
        if (!TakeLine(strText, nAt, nLength, &strFileName, strItem)) return;
        std::string strPath = IsFullPath(strItem) ? strItem : Read.strBaseFolder + strItem;
        if (m_Kind == PathListKind::Playlist && Read.Folders.count(strPath)) {
            m_Folders.Note(strText.substr(nAt, nLength));
            return;
        }
        if (m_Paths.size() >= m_nCapacity) {
            ++m_nOverCap;
            return;
        }
        m_Paths.push_back(std::move(strPath));
    });
}

void CPathList::LookForFolders(ListFileText& Read, const std::string& strFileName, size_t nRoom)
{
    if (!Read.bRead) return;
    // Every entry as the take will name it (a plain list takes any path), each looked at until the room is filled
    // with entries the take will keep: those past it are only counted, never looked at.
    CPathList Written;
    Written.TakeWrittenLines(Read, strFileName);
    CNetworkPaths Network;
    size_t nKept = 0;
    for (const std::string& strPath : Written.m_Paths) {
        if (nKept >= nRoom || IsThisThreadsJobAbandoned()) return;
        // Refused for its shape by the take, whatever is there.
        if (NamesFolder(strPath)) continue;
        if (strPath.size() <= kMaxPathChars && !Network.IsNetworkPath(strPath) && LookAt(strPath) == PathLook::Folder)
            Read.Folders.insert(strPath);
        else
            ++nKept;
    }
}

bool CPathList::TakeLine(
        const std::string& strText, size_t nAt, size_t nLength, const std::string* pListFile, std::string& strItem)
{
    if (Refuse(strText.data() + nAt, nLength)) return false;
    const std::string strLine = strText.substr(nAt, nLength);
    strItem = strLine;
    if (pListFile) {
        ListLine Line = ReadListLine(strLine, *pListFile);
        switch (Line.kind) {
        case ListLineKind::Stream: m_Streams.Note(strLine); return false;
        case ListLineKind::List: m_Lists.Note(strLine); return false;
        case ListLineKind::Folder: m_Folders.Note(strLine); return false;
        case ListLineKind::Song: break;
        }
        // A URL's decoded bytes are refused as any line's are.
        strItem = std::move(Line.strName);
        if (strItem.empty() || Refuse(strItem.data(), strItem.size())) return false;
    }
    if (m_Kind != PathListKind::Playlist || !NamesFolder(strItem)) return true;
    m_Folders.Note(strLine);
    return false;
}

void CPathList::LogNoSongs(const std::string& strFileName) const
{
    LogPrintf(&MainLog, "Playlist file \"%s\": no songs were found in it\n", PrintableText(strFileName, 260).c_str());
}

bool CPathList::Parse(const std::string& strText, const std::string& strBaseFolder)
{
    ParseLines(strText, strBaseFolder, nullptr);
    return !m_Paths.empty();
}

void CPathList::ParseLines(const std::string& strText, const std::string& strBaseFolder, const std::string* pListFile)
{
    CNetworkPaths Network;
    // A walk its caller gave up takes no further look: each may take as long as a share does.
    const auto Look = [](const std::string& strPath) {
        return IsThisThreadsJobAbandoned() ? PathLook::Missing : LookAt(strPath);
    };
    ForEachEntryLine(strText, [&](size_t nAt, size_t nLength) {
        if (IsThisThreadsJobAbandoned()) return;
        std::string strItem;
        if (!TakeLine(strText, nAt, nLength, pListFile, strItem)) return;
        if (m_Paths.size() + m_Missing.size() >= m_nCapacity) {
            ++m_nOverCap;
            return;
        }
        // Longer than any path Windows opens: it names nothing, and is not walked or looked at.
        if (strItem.size() > kMaxPathChars) {
            m_Missing.push_back(strItem);
            return;
        }
        // A path on a share is taken without a look; a full path joined to a folder names nothing: on a share it
        // could not be looked at to find that out.
        std::string strPath = strBaseFolder + strItem;
        PathLook Found = PathLook::Missing;
        if (!Network.IsNetworkPath(strPath))
            Found = Look(strPath);
        else if (strBaseFolder.empty() || !IsFullPath(strItem))
            Found = PathLook::File;
        if (Found == PathLook::Missing && !strBaseFolder.empty()) {
            strPath = strItem;
            Found = Network.IsNetworkPath(strItem) ? PathLook::File : Look(strItem);
        }
        if (Found == PathLook::Folder && m_Kind == PathListKind::Playlist)
            m_Folders.Note(strItem);
        else if (Found != PathLook::Missing)
            m_Paths.push_back(strPath);
        else
            m_Missing.push_back(strItem);
    });
}

void CPathList::ParseAll(const std::string& strText)
{
    ForEachEntryLine(strText, [&](size_t nAt, size_t nLength) {
        std::string strItem;
        if (!TakeLine(strText, nAt, nLength, nullptr, strItem)) return;
        if (!Add(strItem)) m_PastCap.push_back(strItem);
    });
}

bool CPathList::Add(const std::string& strPath)
{
    if (Refuse(strPath.data(), strPath.size())) return false;
    if (m_Paths.size() >= m_nCapacity) {
        ++m_nOverCap;
        return false;
    }
    m_Paths.push_back(strPath);
    return true;
}

void CPathList::LogLeftOut(const std::string& strSource) const
{
    // ParseAll's lines past the capacity are kept for an editor to store back: none of them is left out.
    const size_t nLeftOut = m_nOverCap - std::min(m_nOverCap, m_PastCap.size());
    if (nLeftOut)
        LogPrintf(&MainLog, "Playlist %s: %u entries past the first %u left out\n", strSource.c_str(),
                unsigned(nLeftOut), unsigned(m_nCapacity));
}

void CPathList::LogNotTaken(const std::string& strSource) const
{
    {
        const CLogMessageBudget Messages("playlist " + strSource);
        LogRefused(strSource);
    }
    LogLeftOut(strSource);
}

void CPathList::RefusedLines::Note(std::string strLine)
{
    // Named up to what a list holds, counted past it: a hostile file of millions of such lines costs no more.
    if (Lines.size() < kMaxPathListEntries) Lines.push_back(std::move(strLine));
    ++nCount;
}

void CPathList::RefusedLines::Log(const std::string& strSource, const char* szLine, const char* szMore) const
{
    for (const std::string& strLine : Lines)
        CLogMessageBudget::Log(szLine, strSource.c_str(), PrintableText(strLine).c_str());
    if (nCount > Lines.size()) LogPrintf(&MainLog, szMore, strSource.c_str(), unsigned(nCount - Lines.size()));
}

bool CPathList::Refuse(const char* pEntry, size_t nLength)
{
    if (!HoldsControlCharacter(pEntry, nLength)) return false;
    m_Refused.Note(std::string(pEntry, nLength));
    return true;
}

void CPathList::LogRefused(const std::string& strSource) const
{
    // A format each: the budget counts each kind apart.
    m_Refused.Log(strSource, "Playlist %s: \"%s\" refused: no file name holds a control character\n",
            "Playlist %s: %u more entries holding a control character refused\n");
    m_Streams.Log(strSource, "Playlist %s: \"%s\" refused: an internet stream, which the player does not play\n",
            "Playlist %s: %u more internet streams refused\n");
    m_Lists.Log(strSource, "Playlist %s: \"%s\" refused: a playlist inside a playlist is not read\n",
            "Playlist %s: %u more playlists inside the playlist refused\n");
    m_Folders.Log(strSource, "Playlist %s: \"%s\" refused: a folder is not a song\n",
            "Playlist %s: %u more folders refused\n");
}

CPathList::PathLook CPathList::LookAt(const std::string& strPath)
{
    const Probe probe = g_Probe.load();
    if (!probe) return LookAtPath(strPath);
    return probe(strPath) ? PathLook::File : PathLook::Missing;
}

bool CPathList::IsUsable(const std::string& strPath)
{
    return LookAt(strPath) != PathLook::Missing;
}

void CPathList::SetProbe(Probe probe)
{
    g_Probe.store(probe);
}

void CPathList::Save(const char* szFileName) const
{
    std::FILE* pFile = _wfopen(WideFromUtf8(szFileName ? szFileName : "").c_str(), L"w");
    if (!pFile) return;
    std::string strText;
    ToText(strText);
    // Written as text: each "\n" the system's line break.
    std::fwrite(strText.data(), 1, strText.size(), pFile);
    std::fclose(pFile);
}

void CPathList::ToText(std::string& strOut) const
{
    AppendText(m_Paths, strOut);
}

void CPathList::AppendText(const std::vector<std::string>& Paths, std::string& strOut)
{
    for (const std::string& strPath : Paths) {
        strOut += strPath;
        strOut += '\n';
    }
}

void CPathList::Remove(size_t nIndex)
{
    if (nIndex < m_Paths.size()) m_Paths.erase(m_Paths.begin() + nIndex);
}

void CPathList::Remove(const std::vector<bool>& Selected)
{
    size_t nKept = 0;
    for (size_t i = 0; i < m_Paths.size(); ++i) {
        if (i < Selected.size() && Selected[i]) continue;
        if (nKept != i) m_Paths[nKept] = std::move(m_Paths[i]);
        ++nKept;
    }
    m_Paths.resize(nKept);
}

#include "Utils/PathList.h"

#include "Utils/CappedFileRead.h"
#include "Utils/FormatString.h"
#include "Utils/JobAbandonment.h"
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

// Something that is there; a device ("CON", "NUL.ogg") is no file of a list, although Windows says it exists.
bool PathExists(const std::string& strPath)
{
    if (GetFileAttributesW(WideFromUtf8(strPath).c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const size_t nSlash = strPath.find_last_of("\\/:");
    return !IsDeviceFileName(nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1));
}

std::atomic<CPathList::Probe> g_Probe {nullptr};

// No Windows name holds a control character: a line that does is no path (a list read in the wrong form, a value
// another program wrote), and its NUL would end the name where the system reads it, naming some other file.
bool HoldsControlCharacter(const char* pText, size_t nLength)
{
    for (size_t i = 0; i < nLength; ++i)
        if (static_cast<unsigned char>(pText[i]) < 0x20) return true;
    return false;
}

// Calls take(start, length) for each line that names an entry: neither empty nor a comment. A line may end in "\r\n"
// (a list saved on Windows and read whole, a value written by another editor): the carriage return is no part of
// the path. Nothing is copied here, so a caller can count the lines past its cap for nothing.
template <typename Take>
void ForEachEntryLine(const std::string& strText, Take take)
{
    size_t nStart = 0;
    while (nStart <= strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        size_t nLength = nEnd - nStart;
        if (nLength && strText[nStart + nLength - 1] == '\r') --nLength;
        if (nLength && strText[nStart] != '#') take(nStart, nLength);
        nStart = nEnd + 1;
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
    return Parse(Read.strText, Read.strBaseFolder);
}

void CPathList::LoadAsWritten(const char* szFileName)
{
    const std::string strFileName = szFileName ? szFileName : "";
    TakeAsWritten(ReadListFile(strFileName), strFileName);
}

void CPathList::TakeAsWritten(const ListFileText& Read, const std::string& strFileName)
{
    if (!TakeRead(Read, strFileName)) return;
    const std::string& strText = Read.strText;
    ForEachEntryLine(strText, [&](size_t nAt, size_t nLength) {
        if (Refuse(strText.data() + nAt, nLength)) return;
        if (m_Paths.size() >= m_nCapacity) {
            ++m_nOverCap;
            return;
        }
        const std::string strItem = strText.substr(nAt, nLength);
        m_Paths.push_back(IsFullPath(strItem) ? strItem : Read.strBaseFolder + strItem);
    });
}

bool CPathList::Parse(const std::string& strText, const std::string& strBaseFolder)
{
    CNetworkPaths Network;
    // A walk its caller gave up takes no further look: each may take as long as a share does.
    const auto Usable = [](const std::string& strPath) { return !IsThisThreadsJobAbandoned() && IsUsable(strPath); };
    ForEachEntryLine(strText, [&](size_t nAt, size_t nLength) {
        if (IsThisThreadsJobAbandoned()) return;
        if (Refuse(strText.data() + nAt, nLength)) return;
        if (m_Paths.size() + m_Missing.size() >= m_nCapacity) {
            ++m_nOverCap;
            return;
        }
        // Longer than any path Windows opens: it names nothing, and is not walked or looked at.
        if (nLength > kMaxPathChars) {
            m_Missing.push_back(strText.substr(nAt, nLength));
            return;
        }
        const std::string strItem = strText.substr(nAt, nLength);
        // A full path joined to a folder names nothing: on a share it could not be looked at to find that out.
        const bool bFullPath = IsFullPath(strItem);
        const std::string strJoined = strBaseFolder + strItem;
        if (Network.IsNetworkPath(strJoined) ? strBaseFolder.empty() || !bFullPath : Usable(strJoined))
            m_Paths.push_back(strJoined);
        else if (!strBaseFolder.empty() && (Network.IsNetworkPath(strItem) || Usable(strItem)))
            m_Paths.push_back(strItem);
        else
            m_Missing.push_back(strItem);
    });
    return !m_Paths.empty();
}

void CPathList::ParseAll(const std::string& strText)
{
    ForEachEntryLine(strText, [&](size_t nAt, size_t nLength) {
        if (Refuse(strText.data() + nAt, nLength)) return;
        const std::string strItem = strText.substr(nAt, nLength);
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
    if (m_nOverCap)
        LogPrintf(&MainLog, "Playlist %s: %u entries past the first %u left out\n", strSource.c_str(),
                unsigned(m_nOverCap), unsigned(m_nCapacity));
}

bool CPathList::Refuse(const char* pEntry, size_t nLength)
{
    if (!HoldsControlCharacter(pEntry, nLength)) return false;
    // Named up to what a list holds, counted past it: a hostile file of millions of such lines costs no more.
    if (m_Refused.size() < kMaxPathListEntries) m_Refused.emplace_back(pEntry, nLength);
    ++m_nRefused;
    return true;
}

void CPathList::LogRefused(const std::string& strSource) const
{
    for (const std::string& strEntry : m_Refused)
        CLogMessageBudget::Log("Playlist %s: \"%s\" refused: no file name holds a control character\n",
                strSource.c_str(), PrintableText(strEntry).c_str());
    if (m_nRefused > m_Refused.size())
        LogPrintf(&MainLog, "Playlist %s: %u more entries holding a control character refused\n", strSource.c_str(),
                unsigned(m_nRefused - m_Refused.size()));
}

bool CPathList::IsUsable(const std::string& strPath)
{
    const Probe probe = g_Probe.load();
    return probe ? probe(strPath) : PathExists(strPath);
}

void CPathList::SetProbe(Probe probe)
{
    g_Probe.store(probe);
}

void CPathList::Save(const char* szFileName) const
{
    std::FILE* pFile = _wfopen(WideFromUtf8(szFileName ? szFileName : "").c_str(), L"w");
    if (!pFile) return;
    for (const std::string& strPath : m_Paths) std::fprintf(pFile, "%s\n", strPath.c_str());
    std::fclose(pFile);
}

void CPathList::ToText(std::string& strOut) const
{
    for (const std::string& strPath : m_Paths) {
        strOut += strPath;
        strOut += '\n';
    }
}

void CPathList::RemoveAt(size_t nIndex)
{
    if (nIndex < m_Paths.size()) m_Paths.erase(m_Paths.begin() + nIndex);
}

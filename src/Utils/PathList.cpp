#include "Utils/PathList.h"

#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/NetworkPath.h"
#include "Utils/SafeFileName.h"

#include <windows.h>

#include <atomic>
#include <fstream>

namespace {

// Something that is there; a device ("CON", "NUL.ogg") is no file of a list, although Windows says it exists.
bool PathExists(const std::string& strPath)
{
    if (GetFileAttributesA(strPath.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const size_t nSlash = strPath.find_last_of("\\/:");
    return !IsDeviceFileName(nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1));
}

std::atomic<CPathList::Probe> g_Probe {nullptr};

// The lines that name entries: neither empty nor comments. A line may end in "\r\n" (a list saved on Windows and
// read whole, a value written by another editor): the carriage return is no part of the path.
std::vector<std::string> EntryLines(const std::string& strText)
{
    std::vector<std::string> Lines;
    size_t nStart = 0;
    while (nStart <= strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string strItem = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (!strItem.empty() && strItem.back() == '\r') strItem.pop_back();
        if (!strItem.empty() && strItem[0] != '#') Lines.push_back(strItem);
    }
    return Lines;
}

} // namespace

bool CPathList::Load(const char* szFileName)
{
    std::string strFileName = szFileName ? szFileName : "";
    size_t nSlash = strFileName.rfind('\\');
    std::string strBaseFolder = nSlash == std::string::npos ? std::string() : strFileName.substr(0, nSlash + 1);

    // Text mode drops the carriage returns of the lines; a line is read whole, however long.
    std::string strText;
    std::ifstream In(strFileName);
    if (!In) {
        // A list named in the settings or chosen in the dialog that is gone now (an unplugged drive) is named, never
        // dropped in silence.
        LogPrintf(&MainLog, "Playlist file \"%s\" is not there or cannot be read; no entries taken\n",
                PrintableText(strFileName, 260).c_str());
        return !m_Paths.empty();
    }
    std::string strLine;
    while (std::getline(In, strLine)) {
        strText += strLine;
        strText += '\n';
    }
    return Parse(strText, strBaseFolder);
}

bool CPathList::Parse(const std::string& strText, const std::string& strBaseFolder)
{
    CNetworkPaths Network;
    for (const std::string& strItem : EntryLines(strText)) {
        if (m_Paths.size() + m_Missing.size() >= kMaxEntries) {
            ++m_nOverCap;
            continue;
        }
        // A full path joined to a folder names nothing: on a share it could not be looked at to find that out.
        const bool bFullPath = strItem[0] == '\\' || strItem[0] == '/' || (strItem.size() >= 2 && strItem[1] == ':');
        const std::string strJoined = strBaseFolder + strItem;
        if (Network.IsNetworkPath(strJoined) ? strBaseFolder.empty() || !bFullPath : IsUsable(strJoined))
            m_Paths.push_back(strJoined);
        else if (!strBaseFolder.empty() && (Network.IsNetworkPath(strItem) || IsUsable(strItem)))
            m_Paths.push_back(strItem);
        else
            m_Missing.push_back(strItem);
    }
    return !m_Paths.empty();
}

void CPathList::ParseAll(const std::string& strText)
{
    for (const std::string& strItem : EntryLines(strText))
        if (!Add(strItem)) m_PastCap.push_back(strItem);
}

bool CPathList::Add(const std::string& strPath)
{
    if (m_Paths.size() >= kMaxEntries) {
        ++m_nOverCap;
        return false;
    }
    m_Paths.push_back(strPath);
    return true;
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
    std::ofstream Out(szFileName, std::ios::out | std::ios::trunc);
    for (const std::string& strPath : m_Paths) Out << strPath << '\n';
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

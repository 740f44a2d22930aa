#include "Utils/PathList.h"

#include <windows.h>

#include <fstream>

namespace {

bool PathExists(const std::string& strPath)
{
    return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool CPathList::Load(const char* szFileName)
{
    std::string strFileName = szFileName ? szFileName : "";
    size_t nSlash = strFileName.rfind('\\');
    std::string strBaseFolder = nSlash == std::string::npos ? std::string() : strFileName.substr(0, nSlash + 1);

    // Text mode drops the carriage returns of the lines.
    std::string strText;
    std::ifstream In(strFileName);
    const std::streamsize kLineBytes = 2023;
    char szLine[kLineBytes];
    while (In && In.getline(szLine, kLineBytes)) {
        strText += szLine;
        strText += '\n';
    }
    return Parse(strText, strBaseFolder);
}

bool CPathList::Parse(const std::string& strText, const std::string& strBaseFolder)
{
    size_t nStart = 0;
    while (nStart <= strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string strItem = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;

        if (strItem.empty() || strItem[0] == '#') continue;
        std::string strJoined = strBaseFolder + strItem;
        if (PathExists(strJoined))
            m_Paths.push_back(strJoined);
        else if (PathExists(strItem))
            m_Paths.push_back(strItem);
    }
    return !m_Paths.empty();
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

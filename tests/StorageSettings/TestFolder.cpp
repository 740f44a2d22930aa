/*
 * Gives each test a folder of its own on disk and removes it afterwards, and lets a test change
 * the current folder for the length of a scope.
 */
#include "TestFolder.h"

#include <fstream>

namespace {

// The path must end with a backslash, since the search mask and the names are appended directly. A
// missing folder does no harm: the search finds nothing and the final removal fails unnoticed.
void RemoveTree(const std::string& strFolder)
{
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((strFolder + "*").c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            std::string strName = fd.cFileName;
            if (strName == "." || strName == "..") continue;
            std::string strPath = strFolder + strName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strPath + "\\");
            else
                DeleteFileA(strPath.c_str());
        } while (FindNextFileA(hFind, &fd));
        // An open search handle would keep the folder from being removed.
        FindClose(hFind);
    }
    RemoveDirectoryA(strFolder.c_str());
}

} // namespace

CTestFolder::CTestFolder()
{
    static unsigned s_nCounter = 0;
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    m_strPath = std::string(szTemp) + "StorageSettings-" + std::to_string(GetCurrentProcessId()) + "-"
            + std::to_string(++s_nCounter) + "\\";
    // An earlier process with the same id may have left files here.
    RemoveTree(m_strPath);
    CreateDirectoryA(m_strPath.c_str(), nullptr);
}

CTestFolder::~CTestFolder()
{
    RemoveTree(m_strPath);
}

std::string CTestFolder::WriteFile(const std::string& strName, const std::string& strBytes) const
{
    std::string strPath = m_strPath + strName;
    // Binary mode keeps line ends and zero bytes as given.
    std::ofstream Out(strPath, std::ios::binary | std::ios::trunc);
    Out << strBytes;
    return strPath;
}

std::string CTestFolder::MakeFolder(const std::string& strName) const
{
    std::string strPath = m_strPath + strName;
    CreateDirectoryA(strPath.c_str(), nullptr);
    return strPath;
}

CCurrentFolderScope::CCurrentFolderScope(const std::string& strFolder)
{
    GetCurrentDirectoryA(MAX_PATH, m_szPrevious);
    SetCurrentDirectoryA(strFolder.c_str());
}

CCurrentFolderScope::~CCurrentFolderScope()
{
    SetCurrentDirectoryA(m_szPrevious);
}

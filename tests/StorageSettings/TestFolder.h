#pragma once

#include "WholeFile.h"

#include <windows.h>

#include <string>

// A fresh folder under the temporary folder, unique to this process, removed
// with everything in it at the end of the test.
class CTestFolder {
public:
    CTestFolder();
    ~CTestFolder();

    // The folder, ending with a backslash.
    const std::string& Path() const { return m_strPath; }
    std::string operator/(const std::string& strName) const { return m_strPath + strName; }

    // Writes the bytes to a file in the folder and returns its full path.
    std::string WriteFile(const std::string& strName, const std::string& strBytes) const;
    std::string MakeFolder(const std::string& strName) const;

private:
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    std::string m_strPath;
};

using TestSupport::ReadWholeFile;

// Restores the current folder when it goes.
class CCurrentFolderScope {
public:
    explicit CCurrentFolderScope(const std::string& strFolder);
    ~CCurrentFolderScope();

private:
    char m_szPrevious[MAX_PATH];
};

#pragma once

#include "WholeFile.h"

#include <string>

#include <windows.h>

std::string TempFilePath(const char* szName);
using TestSupport::ReadWholeFile;
void WriteWholeFile(const std::string& strPath, const std::string& strText);

// A registry key of this test run, removed with everything below it at the end.
class CTestRegistryKey {
public:
    CTestRegistryKey(HKEY hRoot, const char* szName);
    ~CTestRegistryKey();
    CTestRegistryKey(const CTestRegistryKey&) = delete;
    CTestRegistryKey& operator=(const CTestRegistryKey&) = delete;

    HKEY Root() const { return m_hRoot; }
    const char* Path() const { return m_strPath.c_str(); }
    // Writes a value of any type directly, bypassing the code under test.
    void SetRaw(const char* szName, DWORD dwType, const void* pData, DWORD dwSize, REGSAM View = 0);

private:
    HKEY m_hRoot;
    std::string m_strPath;
};

/*
 * Gives the tests temporary files and a scratch registry key that cleans up after itself.
 */
#include "TestFiles.h"

#include <fstream>

std::string TempFilePath(const char* szName)
{
    char szTemp[MAX_PATH] = {};
    // The returned path ends in a backslash, so the name is appended directly.
    GetTempPathA(MAX_PATH, szTemp);
    return std::string(szTemp) + szName;
}

void WriteWholeFile(const std::string& strPath, const std::string& strText)
{
    // Binary mode keeps each newline one byte, so file lengths match the text.
    std::ofstream File(strPath, std::ios::binary | std::ios::trunc);
    File << strText;
}

CTestRegistryKey::CTestRegistryKey(HKEY hRoot, const char* szName)
    : m_hRoot(hRoot),
      m_strPath("Software\\VelmoraTests\\" + std::string(szName) + "-" + std::to_string(GetCurrentProcessId()))
{
    // Clears what an earlier process with the same id may have left.
    RegDeleteTreeA(m_hRoot, m_strPath.c_str());
}

CTestRegistryKey::~CTestRegistryKey()
{
    RegDeleteTreeA(m_hRoot, m_strPath.c_str());
}

void CTestRegistryKey::SetRaw(const char* szName, DWORD dwType, const void* pData, DWORD dwSize, REGSAM View)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(m_hRoot, m_strPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE | View, nullptr, &hKey, nullptr)
            == ERROR_SUCCESS) {
        RegSetValueExA(hKey, szName, 0, dwType, static_cast<const BYTE*>(pData), dwSize);
        RegCloseKey(hKey);
    }
}

/*
 * Gives a test its own registry key and writes and reads values in it; the key is cleared before
 * use as well as afterwards, and the constructor creates nothing, leaving that to SetRaw.
 */
#include "TestRegistryKey.h"

CTestRegistryKey::CTestRegistryKey(const char* szName)
    : m_strPath(std::string("Software\\Quorlin\\VelmoraTests\\") + szName + "-" + std::to_string(GetCurrentProcessId()))
{
    RegDeleteTreeA(Root(), m_strPath.c_str());
}

CTestRegistryKey::~CTestRegistryKey()
{
    RegDeleteTreeA(Root(), m_strPath.c_str());
}

void CTestRegistryKey::SetRaw(const char* szValueName, DWORD nType, const std::string& strBytes) const
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(Root(), Path(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExA(hKey, szValueName, 0, nType, reinterpret_cast<const BYTE*>(strBytes.data()),
            static_cast<DWORD>(strBytes.size()));
    RegCloseKey(hKey);
}

void CTestRegistryKey::SetText(const char* szValueName, const std::string& strText) const
{
    // REG_SZ data includes the closing zero, so "abc" is stored as 4 bytes.
    SetRaw(szValueName, REG_SZ, std::string(strText.c_str(), strText.size() + 1));
}

std::string CTestRegistryKey::Text(const char* szValueName, const char* szSubkey) const
{
    std::string strKey = m_strPath;
    if (szSubkey) strKey += std::string("\\") + szSubkey;
    char szData[4096];
    DWORD nBytes = sizeof(szData);
    DWORD nType = 0;
    // Lets any type through and leaves the choice to the check of nType; RegGetValueA sees to a
    // string's closing zero.
    if (RegGetValueA(Root(), strKey.c_str(), szValueName, RRF_RT_ANY, &nType, szData, &nBytes) != ERROR_SUCCESS
            || nType != REG_SZ)
        return "<missing>";
    return std::string(szData);
}

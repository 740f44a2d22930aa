#pragma once

#include <windows.h>

#include <string>

// A registry key of its own under HKLM\Software for one test, unique to this
// process (the test programs share one prefix), deleted with its subkeys at
// the end.
class CTestRegistryKey {
public:
    explicit CTestRegistryKey(const char* szName);
    ~CTestRegistryKey();

    HKEY Root() const { return HKEY_LOCAL_MACHINE; }
    const char* Path() const { return m_strPath.c_str(); }

    // Stores raw data under the key (creating it), as a program or an older
    // installation might have left it.
    void SetRaw(const char* szValueName, DWORD nType, const std::string& strBytes) const;
    void SetText(const char* szValueName, const std::string& strText) const;
    // The REG_SZ text of a value, or "<missing>".
    std::string Text(const char* szValueName, const char* szSubkey = nullptr) const;

private:
    CTestRegistryKey(const CTestRegistryKey&) = delete;
    CTestRegistryKey& operator=(const CTestRegistryKey&) = delete;

    std::string m_strPath;
};

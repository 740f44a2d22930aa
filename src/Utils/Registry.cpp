#include "Utils/SystemUtils.h"

#include <vector>

namespace {
// Closes the key when the scope ends.
class CRegKey {
public:
    CRegKey() = default;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey()
    {
        if (m_hKey) RegCloseKey(m_hKey);
    }
    HKEY* Out() { return &m_hKey; }
    operator HKEY() const { return m_hKey; }
    LONG Close()
    {
        HKEY hKey = m_hKey;
        m_hKey = nullptr;
        return RegCloseKey(hKey);
    }

private:
    HKEY m_hKey = nullptr;
};

bool AskIsWow64()
{
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    HMODULE hKernel = GetModuleHandleA("kernel32");
    if (!hKernel || !GetProcAddress(hKernel, "GetNativeSystemInfo")) return false;
    IsWow64ProcessFn pfnIsWow64Process
            = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(hKernel, "IsWow64Process")));
    BOOL bWow64 = FALSE;
    return pfnIsWow64Process && pfnIsWow64Process(GetCurrentProcess(), &bWow64) && bWow64;
}
} // namespace

bool IsWow64()
{
    // Asked once: every settings subtree wants it, and the question goes to
    // the system each time.
    static const bool bWow64 = AskIsWow64();
    return bWow64;
}

REGSAM RegistryAccess(REGSAM Access, bool bUse64BitView)
{
    return (bUse64BitView && IsWow64()) ? (Access | KEY_WOW64_64KEY) : Access;
}

HRESULT ReadRegistryDword(HKEY hRoot, const char* szSubKey, const char* szValueName, DWORD& dwValue, bool bUse64BitView)
{
    CRegKey Key;
    if (RegOpenKeyExA(hRoot, szSubKey, 0, RegistryAccess(KEY_READ, bUse64BitView), Key.Out()) != ERROR_SUCCESS)
        return E_FAIL;
    DWORD dwType = 0, dwData = 0, dwSize = sizeof(dwData);
    if (RegQueryValueExA(Key, szValueName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwData), &dwSize) != ERROR_SUCCESS
            || dwType != REG_DWORD || dwSize != sizeof(dwData))
        return E_FAIL;
    dwValue = dwData;
    return S_OK;
}

HRESULT ReadRegistryString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, bool bUse64BitView)
{
    return ReadRegistryStringInView(hRoot, szSubKey, szValueName, strValue, RegistryAccess(0, bUse64BitView));
}

HRESULT ReadRegistryStringInView(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, REGSAM View)
{
    CRegKey Key;
    if (RegOpenKeyExA(hRoot, szSubKey, 0, KEY_READ | View, Key.Out()) != ERROR_SUCCESS) return E_FAIL;
    DWORD dwType = 0, dwSize = 0;
    if (RegQueryValueExA(Key, szValueName, nullptr, &dwType, nullptr, &dwSize) != ERROR_SUCCESS || dwType != REG_SZ)
        return E_FAIL;
    if (dwSize == 0) return S_OK;

    // The value may change between the two queries: read again when it grew.
    std::vector<char> Data(dwSize);
    LONG nResult;
    while ((nResult = RegQueryValueExA(
                    Key, szValueName, nullptr, &dwType, reinterpret_cast<BYTE*>(Data.data()), &dwSize))
            == ERROR_MORE_DATA)
        Data.resize(dwSize);
    if (nResult != ERROR_SUCCESS || dwType != REG_SZ) return E_FAIL;
    size_t nLength = 0;
    while (nLength < dwSize && Data[nLength] != '\0') ++nLength;
    strValue.assign(Data.data(), nLength);
    return S_OK;
}

HRESULT WriteRegistryString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, const std::string& strValue, bool bUse64BitView)
{
    CRegKey Key;
    if (RegCreateKeyExA(hRoot, szSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                RegistryAccess(KEY_SET_VALUE, bUse64BitView), nullptr, Key.Out(), nullptr)
            != ERROR_SUCCESS)
        return E_FAIL;
    // The terminating NUL is stored with a non-empty text, as readers expect.
    const DWORD dwSize = strValue.empty() ? 0 : static_cast<DWORD>(strValue.size() + 1);
    if (RegSetValueExA(Key, szValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()), dwSize)
            != ERROR_SUCCESS)
        return E_FAIL;
    RegFlushKey(Key);
    return S_OK;
}

HRESULT DeleteRegistryValue(HKEY hRoot, const char* szSubKey, const char* szValueName, bool bUse64BitView)
{
    CRegKey Key;
    if (RegOpenKeyExA(hRoot, szSubKey, 0, RegistryAccess(KEY_SET_VALUE, bUse64BitView), Key.Out()) != ERROR_SUCCESS)
        return E_FAIL;
    const LONG nDelete = RegDeleteValueA(Key, szValueName);
    const LONG nClose = Key.Close();
    return (nDelete == ERROR_SUCCESS && nClose == ERROR_SUCCESS) ? S_OK : E_FAIL;
}

#include "Utils/SystemUtils.h"

#include "Utils/WideText.h"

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

// A key's or value's name; null (the key's default value) stays null.
std::wstring WideName(const char* szName)
{
    return szName ? WideFromUtf8(szName) : std::wstring();
}

// How a string value is read: REG_SZ up to its first NUL, all of it but the NULs that end it, or (a path) REG_SZ or
// REG_EXPAND_SZ up to its first NUL, the latter with its %variables% expanded.
enum class StringForm { UpToNul, Whole, Path };

bool IsStringType(DWORD dwType, StringForm Form)
{
    return dwType == REG_SZ || (Form == StringForm::Path && dwType == REG_EXPAND_SZ);
}

// The text with the process's environment variables in it expanded; a variable the environment lacks stays as
// written (as Windows leaves it), and so does a text too long to expand.
std::wstring Expanded(const std::wstring& Text)
{
    std::vector<wchar_t> Out(Text.size() + 1);
    for (;;) {
        const DWORD dwNeeded = ExpandEnvironmentStringsW(Text.c_str(), Out.data(), static_cast<DWORD>(Out.size()));
        if (dwNeeded == 0) return Text;
        if (dwNeeded <= Out.size()) return std::wstring(Out.data());
        Out.resize(dwNeeded);
    }
}

HRESULT ReadString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, REGSAM View, StringForm Form)
{
    CRegKey Key;
    if (RegOpenKeyExW(hRoot, WideName(szSubKey).c_str(), 0, KEY_READ | View, Key.Out()) != ERROR_SUCCESS) return E_FAIL;
    const std::wstring Name = WideName(szValueName);
    DWORD dwType = 0, dwSize = 0;
    if (RegQueryValueExW(Key, Name.c_str(), nullptr, &dwType, nullptr, &dwSize) != ERROR_SUCCESS
            || !IsStringType(dwType, Form))
        return E_FAIL;
    if (dwSize == 0) return S_OK;

    // The value may change between the two queries: read again when it grew.
    std::vector<wchar_t> Data(dwSize / sizeof(wchar_t) + 1);
    LONG nResult;
    while ((nResult = RegQueryValueExW(
                    Key, Name.c_str(), nullptr, &dwType, reinterpret_cast<BYTE*>(Data.data()), &dwSize))
            == ERROR_MORE_DATA)
        Data.resize(dwSize / sizeof(wchar_t) + 1);
    if (nResult != ERROR_SUCCESS || !IsStringType(dwType, Form)) return E_FAIL;
    // An odd last byte is no character.
    const size_t nUnits = dwSize / sizeof(wchar_t);
    size_t nLength = 0;
    if (Form == StringForm::Whole) {
        nLength = nUnits;
        while (nLength > 0 && Data[nLength - 1] == L'\0') --nLength;
    } else {
        while (nLength < nUnits && Data[nLength] != L'\0') ++nLength;
    }
    const std::wstring Text(Data.data(), nLength);
    strValue = Utf8FromWide(dwType == REG_EXPAND_SZ ? Expanded(Text) : Text);
    return S_OK;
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
    if (RegOpenKeyExW(hRoot, WideName(szSubKey).c_str(), 0, RegistryAccess(KEY_READ, bUse64BitView), Key.Out())
            != ERROR_SUCCESS)
        return E_FAIL;
    DWORD dwType = 0, dwData = 0, dwSize = sizeof(dwData);
    if (RegQueryValueExW(
                Key, WideName(szValueName).c_str(), nullptr, &dwType, reinterpret_cast<BYTE*>(&dwData), &dwSize)
                    != ERROR_SUCCESS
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
    return ReadString(hRoot, szSubKey, szValueName, strValue, View, StringForm::UpToNul);
}

HRESULT ReadRegistryWholeString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, bool bUse64BitView)
{
    return ReadString(hRoot, szSubKey, szValueName, strValue, RegistryAccess(0, bUse64BitView), StringForm::Whole);
}

HRESULT ReadRegistryPathString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, bool bUse64BitView)
{
    return ReadString(hRoot, szSubKey, szValueName, strValue, RegistryAccess(0, bUse64BitView), StringForm::Path);
}

HRESULT WriteRegistryString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, const std::string& strValue, bool bUse64BitView)
{
    CRegKey Key;
    if (RegCreateKeyExW(hRoot, WideName(szSubKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                RegistryAccess(KEY_SET_VALUE, bUse64BitView), nullptr, Key.Out(), nullptr)
            != ERROR_SUCCESS)
        return E_FAIL;
    // The terminating NUL is stored with a non-empty text, as readers expect.
    const std::wstring Value = WideFromUtf8(strValue);
    const DWORD dwSize = Value.empty() ? 0 : static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t));
    if (RegSetValueExW(
                Key, WideName(szValueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()), dwSize)
            != ERROR_SUCCESS)
        return E_FAIL;
    RegFlushKey(Key);
    return S_OK;
}

HRESULT DeleteRegistryValue(HKEY hRoot, const char* szSubKey, const char* szValueName, bool bUse64BitView)
{
    CRegKey Key;
    if (RegOpenKeyExW(hRoot, WideName(szSubKey).c_str(), 0, RegistryAccess(KEY_SET_VALUE, bUse64BitView), Key.Out())
            != ERROR_SUCCESS)
        return E_FAIL;
    const LONG nDelete = RegDeleteValueW(Key, WideName(szValueName).c_str());
    const LONG nClose = Key.Close();
    return (nDelete == ERROR_SUCCESS && nClose == ERROR_SUCCESS) ? S_OK : E_FAIL;
}

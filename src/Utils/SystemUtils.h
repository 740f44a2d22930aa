#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

// Registry access. Each function returns S_OK or E_FAIL. With bUse64BitView set,
// a 32-bit process under WOW64 reaches the native 64-bit view; elsewhere the
// flag changes nothing.
bool IsWow64();
HRESULT ReadRegistryDword(
        HKEY hRoot, const char* szSubKey, const char* szValueName, DWORD& dwValue, bool bUse64BitView);
// Accepts REG_SZ only. An empty value leaves strValue as it was; otherwise it
// becomes the data up to the first NUL, or all of it when no NUL is stored.
HRESULT ReadRegistryString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, bool bUse64BitView);
// The same in an explicit registry view (KEY_WOW64_32KEY, KEY_WOW64_64KEY or 0 for the process's own).
HRESULT ReadRegistryStringInView(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, REGSAM View);
// The same, but all of the data: a NUL inside it stays (a value another program wrote holds what it holds), only
// those that end it go. For a text whose lines its reader judges one by one (the playlist).
HRESULT ReadRegistryWholeString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, bool bUse64BitView);
// A folder's or file's name as policy tools and `reg add /t REG_EXPAND_SZ` write it: REG_SZ as ReadRegistryString
// reads it, or REG_EXPAND_SZ with its %variables% expanded in this process's environment.
HRESULT ReadRegistryPathString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, std::string& strValue, bool bUse64BitView);
// Creates the key when needed; an empty text gives a value without data.
HRESULT WriteRegistryString(
        HKEY hRoot, const char* szSubKey, const char* szValueName, const std::string& strValue, bool bUse64BitView);
HRESULT DeleteRegistryValue(HKEY hRoot, const char* szSubKey, const char* szValueName, bool bUse64BitView);

// The access mask for a registry key: bUse64BitView adds KEY_WOW64_64KEY under WOW64.
REGSAM RegistryAccess(REGSAM Access, bool bUse64BitView);

// The processor clock, measured over a 50 ms busy wait when constructed.
class CCpuSpeed {
public:
    CCpuSpeed();
    int GetMHz() const { return m_nMHz; }

private:
    int m_nMHz;
};

int GetCpuSpeedMHz();

// Starts a program. When the screensaver is password-protected the outside
// Kestrun.dll is asked first; otherwise, or when it fails, the program starts
// directly (through the shell when bUseShell is set). True when it started.
bool StartProcess(const std::string& strPath, const std::string& strParameters, bool bUseShell);

// The command line for a direct start: the program path quoted, then the parameters.
std::string BuildCommandLine(const std::string& strPath, const std::string& strParameters);

// Facts about the user's locale and rights.
bool Is24HourClock();
bool UsesCelsius();
// Fahrenheit only in the United States (244) and Belize (24).
bool UsesCelsiusInRegion(long nGeoId);
bool IsUserAdmin();

// The length of a file in bytes; 0 with *pbExists false when it can't be opened.
uint64_t GetFileLength(const char* szPath, bool* pbExists = nullptr);

/*
 * Starts the screensaver module or opens its product page, and works out where each lies. The path
 * helpers feed one another: the system folder gives the drive root, the root gives the file
 * system, and that decides whether an underscored file name is tried before the plain one. Strings
 * are UTF-8 throughout and are widened only at the Windows calls.
 */
#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"

#include "Utils/WideText.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>

namespace {

class CSystemSettingsModuleLauncher : public ISettingsModuleLauncher {
public:
    bool StartAndWait(const std::string& commandLine, DWORD waitMs, DWORD& error) override
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process = {};
        std::wstring buffer = WideFromUtf8(commandLine);
        if (buffer.empty()) return false;
        // With no application name given, the program is taken from the command line itself.
        // CreateProcessW may write into that text, so it gets a mutable buffer rather than a
        // constant string.
        if (!CreateProcessW(nullptr, &buffer[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            error = GetLastError();
            return false;
        }
        WaitForSingleObject(process.hThread, waitMs);
        // Closing the handles does not end the program: after a time-out it runs on, and the
        // result is still true.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }

    void OpenDocument(const std::string& path) override
    {
        ShellExecuteW(GetDesktopWindow(), L"open", WideFromUtf8(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    bool OpenWithShell(const std::string& path, const std::string& parameters) override
    {
        const HINSTANCE result = ShellExecuteW(GetDesktopWindow(), L"open", WideFromUtf8(path).c_str(),
                WideFromUtf8(parameters).c_str(), nullptr, SW_SHOWNORMAL);
        // ShellExecuteW reports success as a value above 32; the HINSTANCE is not a real module
        // handle.
        return reinterpret_cast<INT_PTR>(result) > 32;
    }
};

} // namespace

ISettingsModuleLauncher& GetSystemSettingsModuleLauncher()
{
    static CSystemSettingsModuleLauncher launcher;
    return launcher;
}

std::string GetDriveRoot(const std::string& systemFolder)
{
    // "D:\Windows\System32" gives "D:\"; a path without a drive letter, or an empty one, falls
    // back to "C:\".
    if (systemFolder.size() >= 2 && systemFolder[1] == ':') return systemFolder.substr(0, 2) + "\\";
    return "C:\\";
}

bool IsVolumeNtfs(const std::string& root)
{
    wchar_t fileSystem[MAX_PATH + 1] = {};
    // The root needs its trailing backslash, which GetDriveRoot adds. A volume that cannot be
    // queried counts as not NTFS, which leads to the plain name.
    if (!GetVolumeInformationW(
                WideFromUtf8(root).c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1))
        return false;
    std::string name = Utf8FromWide(fileSystem);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "NTFS";
}

std::string ModuleFileName(const std::string& systemFolder, const std::string& appName, bool systemDriveNtfs,
        const std::function<bool(const std::string&)>& fileExists)
{
    const std::string plain = systemFolder + "\\" + appName + ".scr";
    if (systemDriveNtfs) {
        std::string underscored = appName + ".scr";
        // Blanks are replaced before the folder is put in front, so the folder's own blanks stay:
        // "My Saver" becomes "My_Saver.scr".
        std::replace(underscored.begin(), underscored.end(), ' ', '_');
        underscored = systemFolder + "\\" + underscored;
        if (fileExists(underscored)) return underscored;
    }
    return plain;
}

std::string ModuleFileName(const std::string& appName)
{
    wchar_t wideFolder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(wideFolder, MAX_PATH + 1);
    // A length above MAX_PATH is the size needed, not a path written, so the buffer is not read
    // then.
    const std::string systemFolder = length <= MAX_PATH ? Utf8FromWide(wideFolder) : std::string();
    return ModuleFileName(systemFolder, appName, IsVolumeNtfs(GetDriveRoot(systemFolder)), [](const std::string& path) {
        return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    });
}

std::string GetProductPagePath(const std::string& appName)
{
    wchar_t windowsFolder[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(windowsFolder, MAX_PATH + 1);
    return (length <= MAX_PATH ? Utf8FromWide(windowsFolder) : std::string()) + "\\" + appName + ".html";
}

#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>

namespace {

class CSystemSettingsModuleLauncher : public ISettingsModuleLauncher {
public:
    bool StartAndWait(const std::string& commandLine, DWORD waitMs, DWORD& error) override
    {
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process = {};
        std::string buffer = commandLine;
        if (!CreateProcessA(nullptr, &buffer[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            error = GetLastError();
            return false;
        }
        WaitForSingleObject(process.hThread, waitMs);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }

    void OpenDocument(const std::string& path) override
    {
        ShellExecuteA(GetDesktopWindow(), "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    bool OpenWithShell(const std::string& path, const std::string& parameters) override
    {
        const HINSTANCE result
                = ShellExecuteA(GetDesktopWindow(), "open", path.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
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
    if (systemFolder.size() >= 2 && systemFolder[1] == ':') return systemFolder.substr(0, 2) + "\\";
    return "C:\\";
}

bool IsVolumeNtfs(const std::string& root)
{
    char fileSystem[2048] = {};
    if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem, sizeof(fileSystem)))
        return false;
    std::string name(fileSystem);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "NTFS";
}

std::string ModuleFileName(const std::string& systemFolder, const std::string& appName, bool systemDriveNtfs,
        const std::function<bool(const std::string&)>& fileExists)
{
    const std::string plain = systemFolder + "\\" + appName + ".scr";
    if (systemDriveNtfs) {
        std::string underscored = appName + ".scr";
        std::replace(underscored.begin(), underscored.end(), ' ', '_');
        underscored = systemFolder + "\\" + underscored;
        if (fileExists(underscored)) return underscored;
    }
    return plain;
}

std::string ModuleFileName(const std::string& appName)
{
    char systemFolder[2048] = {};
    GetSystemDirectoryA(systemFolder, sizeof(systemFolder));
    return ModuleFileName(systemFolder, appName, IsVolumeNtfs(GetDriveRoot(systemFolder)),
            [](const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

std::string GetProductPagePath(const std::string& appName)
{
    char windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsFolder, sizeof(windowsFolder));
    return std::string(windowsFolder) + "\\" + appName + ".html";
}

// The Start menu entries Setup makes for all users, and the settings Setup opens at its end: each starts the program
// it names, with its switch.
#include "SetupRuns.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

using namespace SetupTest;

namespace {

struct Shortcut {
    std::wstring target;
    std::wstring arguments;
    std::wstring folder;
};

Shortcut ReadShortcut(const std::wstring& path)
{
    Shortcut read;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(
                CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))))
        return read;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
            wchar_t text[MAX_PATH * 2] = {};
            if (SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, 0))) read.target = text;
            if (SUCCEEDED(link->GetArguments(text, MAX_PATH * 2))) read.arguments = text;
            if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2))) read.folder = text;
        }
        file->Release();
    }
    link->Release();
    return read;
}

// The program a double click on `shortcut` starts, as its image path; the process is ended again.
std::wstring StartedThrough(const std::wstring& shortcut, const wchar_t* image)
{
    SHELLEXECUTEINFOW execute = {};
    execute.cbSize = sizeof(execute);
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    execute.lpFile = shortcut.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&execute)) return L"<not started>";
    // The shell may start the program itself or through a helper: the program is found by its name.
    std::wstring path;
    HANDLE program = WaitForProcess(execute.hProcess ? execute.hProcess : GetCurrentProcess(), image, path);
    if (program) {
        TerminateProcess(program, 0);
        Finish(program, 10000);
    }
    if (execute.hProcess) CloseHandle(execute.hProcess);
    return program ? path : L"<not started>";
}

TEST_F(InstalledPrograms, TheStartMenuEntriesStartTheAnimatedWallpaperAndTheSettingsAndSetupOpensTheSettingsWhenAsked)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(0, RunSetup(L"/SETTINGS"));
    std::wstring path;
    HANDLE settings = WaitForProcess(GetCurrentProcess(), kModule, path);
    ASSERT_TRUE(settings) << "/SETTINGS opens the settings dialog when Setup ends";
    EXPECT_EQ(SystemModule(), path);
    TerminateProcess(settings, 0);
    Finish(settings, 10000);

    const std::wstring folder = DefaultFolder();
    const struct {
        const wchar_t* name;
        std::wstring target;
        const wchar_t* arguments;
        const wchar_t* image;
    } entries[] = {
            {L"Velmora 3D Animated Wallpaper.lnk", folder + L"\\" + kPlayer, L"/w", kPlayer},
            {L"Velmora 3D Screensaver Settings.lnk", SystemModule(), L"/c", kModule},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(Narrow(entry.name));
        const std::wstring shortcut = StartMenuFolder() + L"\\" + entry.name;
        const Shortcut read = ReadShortcut(shortcut);
        EXPECT_EQ(0, lstrcmpiW(entry.target.c_str(), read.target.c_str())) << Narrow(read.target);
        EXPECT_EQ(entry.arguments, read.arguments);
        EXPECT_EQ(0, lstrcmpiW(folder.c_str(), read.folder.c_str())) << Narrow(read.folder);
        EXPECT_EQ(0, lstrcmpiW(entry.target.c_str(), StartedThrough(shortcut, entry.image).c_str()));
    }

    // The quiet uninstall string runs the launcher, which runs the uninstaller in place: its exit code is the
    // uninstall's. NSIS keeps both running programs' files open, so they go at the next restart with their folder.
    ASSERT_EQ(0, RunQuietUninstallString());
    for (const auto& entry : entries)
        EXPECT_FALSE(Exists(StartMenuFolder() + L"\\" + entry.name)) << Narrow(entry.name);
    for (const std::wstring& file : kInstalledFiles) {
        if (file != kUninstaller && file != kUninstallerProgram) {
            EXPECT_FALSE(Exists(folder + L"\\" + file)) << Narrow(file);
        }
    }
    EXPECT_TRUE(GoneOrLeftToTheRestart(folder));
    CoUninitialize();
}

} // namespace

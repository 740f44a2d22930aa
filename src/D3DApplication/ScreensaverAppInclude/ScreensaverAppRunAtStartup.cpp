// The wallpaper's start at every log-on (the user's Run value holding the
// player's own command with "/w") and the menu's start of the settings dialog.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <algorithm>
#include <cctype>

namespace {

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::string CScreensaverApp::RunAtStartupCommandFor(const std::string& programPath)
{
    return programPath.empty() ? std::string() : BuildCommandLine(programPath, "/w");
}

std::string CScreensaverApp::GetRunAtStartupCommand()
{
    // The settings dialog writes the command in the registry's text, UTF-8 here.
    return RunAtStartupCommandFor(Utf8FromWide(ProgramPathW()));
}

void CScreensaverApp::ReadRunAtStartup()
{
    std::string command;
    if (FAILED(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, g_StartupGlobals.RunValueName.c_str(), command, true))) return;
    // The settings dialog writes the same command; the folder's letter case may differ.
    SetRunAtStartupFlag(!command.empty() && LowerCase(command) == LowerCase(GetRunAtStartupCommand()));
}

void CScreensaverApp::SetRunAtStartup()
{
    if (!m_bRunAtStartupDirty) return;
    // Off is an empty value, never a deleted one: the settings dialog reads it the same way.
    const std::string text = IsRunAtStartup() ? GetRunAtStartupCommand() : std::string();
    if (IsRunAtStartup() && text.empty()) {
        LogPrintf(&MainLog, "Run at Windows startup not set: the program's path can't be written in the system's "
                            "code page\n");
        SetRunAtStartupFlag(false);
        return;
    }
    WriteRegistryString(HKEY_CURRENT_USER, kRunKey, g_StartupGlobals.RunValueName.c_str(), text, true);
}

void CScreensaverApp::LaunchSettings()
{
    const std::string command = BuildCommandLine(ModuleFileName(m_strAppName), "/c");
    LogPrintf(&MainLog, "Opening settings window: %s ... ", command.c_str());
    DWORD error = 0;
    if (m_pSettingsLauncher->StartAndWait(command, 0, error))
        LogPrintf(&MainLog, "succeeded\n");
    else
        LogPrintf(&MainLog, "failed (%u)\n", static_cast<unsigned>(error));
}

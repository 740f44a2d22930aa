// Files of the installation when the player does not run from its own folder,
// and the external scene pack whose absence shows the missing-resource message.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "Utils/InstallPathLookup.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

std::string CScreensaverApp::GetInstallPath(const std::string& name)
{
    return FindFirstExistingPath(GetInstallPathCandidates(ReadInstallFolders(m_strAppName), m_strAppName, name));
}

std::string CScreensaverApp::FindExternalScenePack()
{
    const std::string path = GetInstallPath(m_strProductKey + ".sss");
    if (!path.empty()) {
        const size_t slash = path.rfind('\\');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    LogPrintf(&MainLog, "ERROR: Can't find external SSS file\n");
    const std::wstring program = ProgramPathW();
    if (program.empty()) return std::string();
    MainLog.Close();

    // The restarted player shows the missing-resource message and ends.
    std::wstring commandLine = WideFromUtf8(BuildCommandLine(Utf8FromWide(program), "/SHOWNORES"));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return std::string();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    m_pPlatform->EndProcess(1);
    return std::string();
}

// The screensaver application's crash handling: the minidump, the restart after
// a crash and the crash report are not part of this build yet. Until they are,
// a crash ends the process the system's way, and a start that asks to send a
// report only ends. The crash-report work replaces this file.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/d3dapp/FrameworkPlatform.h"

void CScreensaverApp::InstallCrashHandling() { }

void CScreensaverApp::SendPendingCrashReport(const std::vector<std::string>&)
{
    m_pPlatform->EndProcess(0);
}

bool CScreensaverApp::IsStartedByExplorer()
{
    return false;
}

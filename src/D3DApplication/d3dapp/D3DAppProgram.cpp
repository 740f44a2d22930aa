// The program's outermost frame: an exception that leaves the run gives the desktop back, then takes the crash path.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "Utils/CrashFilters.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"

#include <exception>

namespace {

const int kExceptionExitCode = 1;

} // namespace

int CD3DApplication::RunProgram(HINSTANCE hInstance)
{
    std::string failure;
    try {
        int exitCode = 0;
        if (SUCCEEDED(Create(hInstance))) exitCode = Run();
        ReleaseAtExit();
        return exitCode;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "an exception of a type not derived from std::exception";
    }
    MainLog.SetMaxLines(-1); // the line and what was held back before it reach the file
    LogPrintf(&MainLog, "FAILED: %s\n", failure.c_str());
    // The run is in no known state: the desktop goes back first, whatever the crash path meets after.
    try {
        RestoreChangedDesktop();
    } catch (const std::exception& error) {
        LogPrintf(&MainLog, "FAILED to give the desktop back: %s\n", error.what());
    } catch (...) {
        LogPrintf(&MainLog, "FAILED to give the desktop back: an exception of a type not derived from std::exception\n");
    }
    m_pPlatform->FailProcess(kUncaughtExceptionCode);
    return kExceptionExitCode;
}

// The program's outermost frame: an exception that leaves the run gives the desktop back, then takes the crash path;
// a run that ends with work of ours still held in a driver or a read ends the process without waiting for it.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "Utils/CrashFilters.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"
#include "Utils/WorkLeftRunning.h"

#include <exception>

namespace {

const int kExceptionExitCode = 1;

} // namespace

int CD3DApplication::RunProgram(HINSTANCE hInstance)
{
    std::string failure;
    int exitCode = 0;
    try {
        if (SUCCEEDED(Create(hInstance))) exitCode = Run();
        ReleaseAtExit();
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "an exception of a type not derived from std::exception";
    }
    if (failure.empty()) {
        // The window is gone and the clean-up done (each wait in it bounded): what still runs can only hold the end.
        const std::string left = DescribeWorkRunning();
        if (left.empty()) {
            m_RunEndGuard.StandDown();
            return exitCode;
        }
        LogPrintf(&MainLog, "The process ends without waiting for what still runs: %s\n", left.c_str());
        MainLog.Close();
        m_pPlatform->EndProcessAtOnce(static_cast<UINT>(exitCode));
        return exitCode;
    }
    m_RunEndGuard.StandDown(); // the crash path has bounds of its own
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

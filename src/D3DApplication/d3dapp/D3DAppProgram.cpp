// The program's outermost frame: the run behind a catch that leaves the screen usable.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/Crash/CrashFilters.h"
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
        failure = "an unknown exception";
    }
    MainLog.SetMaxLines(-1); // the line and what was held back before it reach the file
    LogPrintf(&MainLog, "FAILED: %s\n", failure.c_str());
    // The run is in no known state: give back what it changed outside itself, each step on its own.
    try {
        RestoreChangedDesktop();
    } catch (...) { }
    LeaveScreenUsable();
    try {
        ReleaseAtExit();
    } catch (...) { }
    return kExceptionExitCode;
}

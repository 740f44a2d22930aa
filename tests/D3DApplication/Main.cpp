// The test program doubles as the small application that the testing-run tests start as a child process.
#include "TestingRunApp.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

const char kWineWindowSettings[] = "Software\\Wine\\AppDefaults\\D3DApplicationTests.exe\\X11 Driver";

// Under Xvfb there is no window manager, and Wine waits two seconds for one whenever a managed window is
// hidden. This program's windows are left unmanaged (a Wine setting, ignored elsewhere). Wine reads it
// when the process starts: returns false when it was only set now.
bool LeaveWindowsUnmanaged()
{
    char value[8] = {};
    DWORD size = sizeof(value);
    if (RegGetValueA(HKEY_CURRENT_USER, kWineWindowSettings, "Managed", RRF_RT_REG_SZ, nullptr, value, &size) ==
            ERROR_SUCCESS &&
        std::strcmp(value, "N") == 0)
        return true;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kWineWindowSettings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return true;
    const bool written = RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2) == ERROR_SUCCESS;
    RegCloseKey(key);
    return !written;
}

// Runs this program again with the same command line and output; its exit code.
int RunAgain()
{
    std::string commandLine = GetCommandLineA();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

} // namespace

int main(int argc, char** argv)
{
    if (!LeaveWindowsUnmanaged()) return RunAgain();
    if (argc >= 2 && std::strcmp(argv[1], kTestingRunAppSwitch) == 0) return RunTestingRunApp(GetCommandLineA());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

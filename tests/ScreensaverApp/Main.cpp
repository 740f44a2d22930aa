// The test program doubles as the small processes that the single-instance
// tests start: a running instance, and a newer one that tries to take over.
#include "InstanceRoles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace {

// Under Xvfb there is no window manager, and Wine waits for one whenever a
// managed window is hidden. Windows of these programs are left unmanaged (a
// Wine setting, ignored elsewhere).
void LeaveWindowsUnmanaged(const char* program)
{
    HKEY key = nullptr;
    const std::string path = std::string("Software\\Wine\\AppDefaults\\") + program + "\\X11 Driver";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
}

} // namespace

int main(int argc, char** argv)
{
    LeaveWindowsUnmanaged("ScreensaverAppTests.exe");
    LeaveWindowsUnmanaged("Velmora 3D Screensaver.exe");
    if (argc >= 2 && std::strncmp(argv[1], "--instance-", 11) == 0) return RunInstanceRole(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

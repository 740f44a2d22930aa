// The module tests' entry. Started with VELMORA_STANDIN_PLAYER set, the
// program plays the player instead: it is copied beside the module as
// "Velmora 3D Screensaver.exe" so that a screensaver run starts it.
#include "ExternLogUntouched.h"
#include "StandInPlayer.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (getenv(kStandInReportVariable)) return RunStandInPlayer();

    // The set-up of the module's dialog modes.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    INITCOMMONCONTROLSEX Controls = {sizeof(Controls), ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&Controls);

    testing::InitGoogleTest(&argc, argv);
    // The module's dialogs, playlist and starts write nothing to ExternLog.
    TestSupport::CheckExternLogUntouchedAtTheEnd();
    const int nResult = RUN_ALL_TESTS();
    CoUninitialize();
    return nResult;
}

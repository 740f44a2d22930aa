// One screensaver run and one wallpaper at a time, checked with real processes.
#include "D3DApplication/ScreensaverAppInclude/SingleInstance.h"
#include "InstanceRoles.h"
#include "ScreensaverTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Owns the process handle and ends a holder that is still running, so a test that stops early
// leaves no process keeping the named objects from later tests. The wait of 0 only asks whether it
// has exited.
struct HeldInstance {
    HANDLE process = nullptr;
    ~HeldInstance()
    {
        if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 99);
        if (process) CloseHandle(process);
    }
};

// Starts a holder and waits until it owns the instance objects.
void StartHolder(HeldInstance& holder, bool wallpaper, const std::string& appName)
{
    // The event exists before the process starts, so even a quick holder finds it, and being
    // manual-reset it stays set until the wait below.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, HolderReadyEventName(appName).c_str());
    holder.process = StartInstanceRole("--instance-holder", wallpaper, appName);
    ASSERT_NE(nullptr, holder.process);
    // Waiting on the process as well makes a holder that exits early fail at once, with
    // WAIT_OBJECT_0 + 1, rather than after 15 seconds.
    HANDLE waits[2] = {ready, holder.process};
    const DWORD result = WaitForMultipleObjects(2, waits, FALSE, 15000);
    // Closed before the check, because a failed ASSERT returns from the function.
    CloseHandle(ready);
    ASSERT_EQ(WAIT_OBJECT_0, result) << "the first instance did not start";
}

} // namespace

// The screensaver's names are built from the application name, while the wallpaper's don't contain
// it.
TEST(SingleInstance, EachRunModeHasItsOwnNamedObjects)
{
    const InstanceObjectNames screensaver = GetInstanceObjectNames(false, "Velmora 3D Screensaver");
    EXPECT_EQ("Velmora 3D Screensaver mutex", screensaver.mutex);
    EXPECT_EQ("Velmora 3D Screensaver event", screensaver.event);
    const InstanceObjectNames wallpaper = GetInstanceObjectNames(true, "Velmora 3D Screensaver");
    EXPECT_EQ("Quorlin Animated Wallpaper mutex", wallpaper.mutex);
    EXPECT_EQ("Quorlin Animated Wallpaper event", wallpaper.event);
}

TEST(SingleInstance, SecondScreensaverRunIsRefusedWhileTheFirstKeepsRunning)
{
    const std::string appName = "Velmora Instance Test A";
    HeldInstance first;
    StartHolder(first, false, appName);

    EXPECT_EQ(kRoleRefused, WaitForExitCode(StartInstanceRole("--instance-taker", false, appName), 15000));
    // A timeout from a wait of 0 means the process is still running: the refused run must not have
    // made it end.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(first.process, 0)) << "the first run ended";

    // A wallpaper may run beside a screensaver run: its objects have other names.
    EXPECT_EQ(kRoleAcquired, WaitForExitCode(StartInstanceRole("--instance-taker", true, appName), 15000));

    // The first run ends when a newer instance signals its event.
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, (appName + " event").c_str());
    // Opening the event by name succeeds only while some process still has it open, here the first
    // run.
    ASSERT_NE(nullptr, event);
    SetEvent(event);
    CloseHandle(event);
    EXPECT_EQ(kRoleAcquired, WaitForExitCode(first.process, 15000));
}

TEST(SingleInstance, NewWallpaperMakesTheRunningOneEndAndTakesOver)
{
    const std::string appName = "Velmora Instance Test B";
    HeldInstance old;
    StartHolder(old, true, appName);

    // The taker can succeed only once the old wallpaper has let go, so this covers both the signal
    // and the wait for it.
    EXPECT_EQ(kRoleAcquired, WaitForExitCode(StartInstanceRole("--instance-taker", true, appName), 15000));
    EXPECT_EQ(kRoleAcquired, WaitForExitCode(old.process, 15000)) << "the old wallpaper did not see the signal";
}

TEST(SingleInstance, ANewWallpaperGivesUpOnARunningOneThatNeverEnds)
{
    // A hung wallpaper: it holds the objects and never looks at its event.
    const std::string appName = "Velmora Instance Test C";
    HANDLE heldMutex = nullptr, heldEvent = nullptr;
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr), finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The holder has to be another thread: a Windows mutex belongs to a thread, and its owner can
    // take it again without blocking. For the same reason the thread releases it itself.
    std::thread hung([&] {
        AcquireSingleInstance(true, appName, heldMutex, heldEvent);
        SetEvent(taken);
        WaitForSingleObject(finish, INFINITE);
        ReleaseMutex(heldMutex);
    });
    // Once this wait succeeds the thread has filled heldMutex and heldEvent, so they can be read
    // here.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(taken, 15000));

    HANDLE mutex = nullptr, event = nullptr;
    // The last argument limits the wait for the running wallpaper, which keeps its mutex until
    // finish is set below, so the call has to give up.
    EXPECT_FALSE(AcquireSingleInstance(true, appName, mutex, event, 300));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(heldEvent, 0)) << "it was asked to end";
    SetEvent(finish);
    // The thread still uses finish and heldMutex, so it is joined before the handles are closed.
    hung.join();
    for (HANDLE handle : {mutex, event, heldMutex, heldEvent, taken, finish})
        if (handle) CloseHandle(handle);
}

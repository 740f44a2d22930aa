#pragma once

// A started DirectSound device on a hidden window for the tests that play
// through the sound card; without one the test skips when run by hand and
// fails under the harness.

#include "Sound/DirectSoundDevice.h"

#include <gtest/gtest.h>

// Polls a condition that the sound card's real-time progress brings about; false after the time-out.
template <class F> bool WaitUntil(F condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A six-second track paused after one and a half, its device released and opened again meanwhile or not.
    void ExpectPausedTrackGoesOnWhereItStopped(bool rests);

    HWND m_hWnd = nullptr;
};

#pragma once

// A started DirectSound device on a hidden window for the tests that play
// through the sound card; without one the test skips when run by hand and
// fails under the harness. And the waits the sound tests share.

#include "Sound/DirectSoundDevice.h"

#include <gtest/gtest.h>

#include <thread>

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

// A call into the sound layer on a thread of the test's, waited for 30 s at most: a call that never came back (a
// release a driver holds, a control held by a read) would otherwise hang the test instead of failing it. Join it after
// letting go of what holds it.
class CallOnThread {
public:
    template <class F>
    explicit CallOnThread(F call)
        : m_returned(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_thread([this, call] {
              call();
              SetEvent(m_returned);
          })
    { }
    ~CallOnThread()
    {
        if (m_thread.joinable()) m_thread.join();
        CloseHandle(m_returned);
    }
    bool Returned() { return WaitForSingleObject(m_returned, 30000) == WAIT_OBJECT_0; }
    void Join() { m_thread.join(); }

private:
    HANDLE m_returned;
    std::thread m_thread;
};

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A six-second track paused after one and a half, its device released and opened again meanwhile or not.
    void ExpectPausedTrackGoesOnWhereItStopped(bool rests);

    HWND m_hWnd = nullptr;
};

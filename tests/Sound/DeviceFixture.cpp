/*
 * Opens DirectSound on a window that is never shown, and releases it again before that window is
 * destroyed.
 */
#include "DeviceFixture.h"

#include "RequiredDevices.h"

void SoundDeviceTest::SetUp()
{
    m_hWnd = CreateWindowExA(0, "STATIC", "sound test", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    if (FAILED(InitDirectSound(m_hWnd))) {
        ReleaseDirectSound();
        SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    }
}

void SoundDeviceTest::TearDown()
{
    ReleaseDirectSound();
    if (m_hWnd) DestroyWindow(m_hWnd);
}

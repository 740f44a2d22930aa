// The watch over what a run's start held, until it is released.
#include "D3DApplication/ScreensaverAppInclude/HeldInputWatch.h"

#include "Utils/OurThread.h"

namespace {

// A release is seen within this: a key the user presses that soon after it is taken for the release.
constexpr DWORD kLookEveryMs = 10;

} // namespace

void CHeldInputWatch::Start(const CHeldInput& held, CHeldInput::KeyReader isDown, LastInputReader lastInput)
{
    Stop();
    m_Held = held;
    m_IsDown = std::move(isDown);
    m_LastInput = std::move(lastInput);
    m_bReleased = false;
    if (m_Held.IsEmpty() || Look()) return;
    m_hStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (m_hStop) m_hThread = StartOurThread([this] { Watch(); });
    // Without a thread the watch ends at its first look: what is held counts as held until the run looks.
}

CHeldInputWatch::Outcome CHeldInputWatch::Stop()
{
    if (m_hThread) {
        SetEvent(m_hStop);
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_hStop) CloseHandle(m_hStop);
    m_hStop = nullptr;
    Outcome outcome;
    if (m_Held.IsEmpty()) return outcome;
    outcome.kind = m_bReleased ? Outcome::kReleased : Outcome::kStillHeld;
    outcome.lastInputAtRelease = m_dwLastInputAtRelease;
    return outcome;
}

bool CHeldInputWatch::Look()
{
    if (m_Held.AnyDown(m_IsDown)) return false;
    // Read after the keys: the release is in it. Unreadable, the moment they were seen up stands in.
    DWORD tick = 0;
    if (!m_LastInput || !m_LastInput(tick)) tick = GetTickCount();
    m_dwLastInputAtRelease = tick;
    m_bReleased = true;
    return true;
}

void CHeldInputWatch::Watch()
{
    while (WaitForSingleObject(m_hStop, kLookEveryMs) == WAIT_TIMEOUT)
        if (Look()) return;
}

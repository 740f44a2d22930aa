// Watches the keys and buttons held at a screensaver run's start until none is down, on a thread of its own, and
// keeps the system's last-input tick as it stood then: input up to that tick is theirs (their repeats, their
// release), not the user's. The run stops the watch when it looks at its early input.
#pragma once

#include "Utils/HeldInput.h"

#include <windows.h>

#include <atomic>
#include <functional>

class CHeldInputWatch {
public:
    // The system's last-input tick; false when it can't be read.
    using LastInputReader = std::function<bool(DWORD& tick)>;

    struct Outcome {
        enum Kind { kNothingHeld, kStillHeld, kReleased } kind = kNothingHeld;
        // kReleased: the last-input tick once none was down any more.
        DWORD lastInputAtRelease = 0;
    };

    CHeldInputWatch() = default;
    CHeldInputWatch(const CHeldInputWatch&) = delete;
    CHeldInputWatch& operator=(const CHeldInputWatch&) = delete;
    ~CHeldInputWatch() { Stop(); }

    // Looks at once, then (while any is down) every few milliseconds on a thread of its own. A watch already begun
    // is stopped first.
    void Start(const CHeldInput& held, CHeldInput::KeyReader isDown, LastInputReader lastInput);
    // Ends the watch, its thread joined, and says what it saw; the same again until the next start.
    Outcome Stop();
    const CHeldInput& Held() const { return m_Held; }

private:
    // True once none is down; the outcome is then kept.
    bool Look();
    void Watch();

    CHeldInput m_Held;
    CHeldInput::KeyReader m_IsDown;
    LastInputReader m_LastInput;
    HANDLE m_hThread = nullptr;
    HANDLE m_hStop = nullptr;
    std::atomic<bool> m_bReleased {false};
    std::atomic<DWORD> m_dwLastInputAtRelease {0};
};

// What a screensaver run keeps of its start to judge the input that came before its window could hear it: the start's
// tick (RunStart.h), the pointer's place then, and the watch over the keys and buttons the start held down. What that
// input means is a pure function of what was seen (JudgeEarlyInput); the run logs and acts on its verdict.
#pragma once

#include "D3DApplication/ScreensaverAppInclude/HeldInputWatch.h"

#include <windows.h>

#include <functional>

// What was seen when the run looked: the ticks are GetTickCount's, which wraps.
struct EarlyInput {
    DWORD runStartTick = 0;
    DWORD lastInputTick = 0;
    CHeldInputWatch::Outcome held;
    bool pointerMoved = false;
};

enum class EarlyInputVerdict {
    kNothingToJudge,    // the start was not noted, was looked at already, or the system could not be read
    kNoneAfterTheStart, // the last input came before the start, or with the click that started it
    kHeldStillDown,     // what the start held is still down: input up to now is its own
    kReleaseOfTheHeld,  // the last input is the release of what the start held
    kPointerMoved,      // a move of the pointer, which loading ignores
    kEndsTheRun,        // a key or a click of the user's
};

EarlyInputVerdict JudgeEarlyInput(const EarlyInput& input);

class CRunStartInput {
public:
    // The system's last input tick and the pointer's place now; false when either can't be read.
    using NowReader = std::function<bool(DWORD& lastInputTick, POINT& cursor)>;

    struct Look {
        EarlyInputVerdict verdict = EarlyInputVerdict::kNothingToJudge;
        DWORD sinceStartMs = 0;
    };

    // Watches what the start held from now on (the watch that ran before is stopped).
    void WatchHeld(const CHeldInput& held, CHeldInput::KeyReader isDown, CHeldInputWatch::LastInputReader lastInput);
    // Notes the run's start and the pointer's place then.
    void Note(DWORD runStartTick, POINT cursor);
    bool IsNoted() const { return m_bNoted; }
    DWORD RunStartTick() const { return m_dwRunStartTick; }
    POINT RunStartCursor() const { return m_RunStartCursor; }
    // Looks once (a device made again later is no start): the watch ends first, then the system is read and judged.
    Look TakeLook(const NowReader& readNow);
    // A key's repeat while it is still held from the start: no key the user gave the run.
    bool IsRepeatOfHeldKey(WPARAM key, LPARAM flags) const;
    const CHeldInput& Held() const { return m_HeldWatch.Held(); }

private:
    bool m_bNoted = false;
    DWORD m_dwRunStartTick = 0;
    POINT m_RunStartCursor = {};
    CHeldInputWatch m_HeldWatch;
};

// The input that came between a screensaver run's start and its window, and what it means.
#include "D3DApplication/ScreensaverAppInclude/RunStartInput.h"

#include <cstdint>

namespace {

// The click that started the run (a Preview button's) lies within a step or two of the two clocks (up to 16 ms each)
// of the start: input counts from well past them.
constexpr DWORD kStartMarginMs = 100;

// Whether the tick comes after the other, on a clock that wraps.
bool IsAfter(DWORD tick, DWORD other)
{
    return static_cast<int32_t>(tick - other) > 0;
}

} // namespace

EarlyInputVerdict JudgeEarlyInput(const EarlyInput& input)
{
    const DWORD sinceStart = input.lastInputTick - input.runStartTick;
    // The difference taken as unsigned: input before the start wraps to a huge count.
    if (sinceStart == 0 || sinceStart > 0x7FFFFFFFu) return EarlyInputVerdict::kNoneAfterTheStart;
    // What the start held is known for what it is, however soon after the start it came up.
    if (input.held.kind == CHeldInputWatch::Outcome::kStillHeld) return EarlyInputVerdict::kHeldStillDown;
    if (input.held.kind == CHeldInputWatch::Outcome::kReleased
            && !IsAfter(input.lastInputTick, input.held.lastInputAtRelease))
        return EarlyInputVerdict::kReleaseOfTheHeld;
    if (sinceStart <= kStartMarginMs) return EarlyInputVerdict::kNoneAfterTheStart;
    if (input.pointerMoved) return EarlyInputVerdict::kPointerMoved;
    return EarlyInputVerdict::kEndsTheRun;
}

void CRunStartInput::WatchHeld(
        const CHeldInput& held, CHeldInput::KeyReader isDown, CHeldInputWatch::LastInputReader lastInput)
{
    m_HeldWatch.Start(held, std::move(isDown), std::move(lastInput));
}

void CRunStartInput::Note(DWORD runStartTick, POINT cursor)
{
    m_dwRunStartTick = runStartTick;
    m_RunStartCursor = cursor;
    m_bNoted = true;
}

CRunStartInput::Look CRunStartInput::TakeLook(const NowReader& readNow)
{
    Look look;
    if (!m_bNoted) return look;
    m_bNoted = false;
    EarlyInput input;
    input.runStartTick = m_dwRunStartTick;
    input.held = m_HeldWatch.Stop();
    POINT cursor = {};
    if (!readNow(input.lastInputTick, cursor)) return look;
    input.pointerMoved = cursor.x != m_RunStartCursor.x || cursor.y != m_RunStartCursor.y;
    look.verdict = JudgeEarlyInput(input);
    look.sinceStartMs = input.lastInputTick - m_dwRunStartTick;
    return look;
}

bool CRunStartInput::IsRepeatOfHeldKey(WPARAM key, LPARAM flags) const
{
    // Bit 30: the key was down before this message. A press of the key after the start comes first without it.
    return (flags & (LPARAM(1) << 30)) != 0 && m_HeldWatch.Held().Has(static_cast<unsigned>(key));
}

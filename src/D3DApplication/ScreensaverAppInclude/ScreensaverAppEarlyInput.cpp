// Input that came after a screensaver run began and before its window could
// hear it (the settings and display facts are read first, and a window of a
// program starting in the background may not get the keys at once): a key or a
// click then ends the run as one while loading does. The system keeps only the
// last input's time, not its kind: input with the pointer where it stood at the
// start is taken as a key or a click; a move of the pointer, which loading
// ignores, is not. Nor is the release of what the start itself held down (the
// Enter that started the run, the second press of a double click), which the
// system counts as input too: it is watched from the first instant until it is
// up, and input up to then is its own. A wallpaper runs until its menu ends it,
// and a testing run until its shots are taken: neither looks.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/RunStart.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"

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

void CScreensaverApp::WatchHeldInput()
{
    if (m_bWallpaperMode || m_bTestingMode) return;
    // The module's note comes first: the player may begin after the start's keys were up.
    CHeldInput held = CHeldInput::TakeHandedOn();
    held.Add(CHeldInput::Now());
    // The system's own platform: the watch's thread must not follow a platform handed in later.
    m_HeldInputWatch.Start(held, CHeldInput::IsKeyDown,
            [](DWORD& tick) { return GetSystemFrameworkPlatform().LastInputTick(tick); });
}

void CScreensaverApp::NoteRunStart()
{
    if (m_bWallpaperMode || m_bTestingMode) return;
    m_dwRunStartTick = RunStartTick();
    m_bRunStartNoted = GetCursorPos(&m_RunStartCursor) != FALSE;
}

void CScreensaverApp::EndRunOnEarlyInput()
{
    if (!m_bRunStartNoted) return;
    m_bRunStartNoted = false; // looked at once: a device made again later is no start
    const CHeldInputWatch::Outcome held = m_HeldInputWatch.Stop();
    DWORD lastInput = 0;
    POINT cursor = {};
    if (!m_pPlatform->LastInputTick(lastInput) || !GetCursorPos(&cursor)) return;
    const DWORD sinceStart = lastInput - m_dwRunStartTick;
    // The difference taken as unsigned: input before the start wraps to a huge count.
    if (sinceStart <= kStartMarginMs || sinceStart > 0x7FFFFFFFu) return;
    if (held.kind == CHeldInputWatch::Outcome::kStillHeld) {
        LogPrintf(&MainLog, "Keys or buttons held at the start (%s) are still down: input before the window is theirs\n",
                m_HeldInputWatch.Held().Text().c_str());
        return;
    }
    if (held.kind == CHeldInputWatch::Outcome::kReleased && !IsAfter(lastInput, held.lastInputAtRelease)) {
        LogPrintf(&MainLog, "Keys or buttons held at the start (%s) were released %u ms after it: no input of the user's\n",
                m_HeldInputWatch.Held().Text().c_str(), static_cast<unsigned>(sinceStart));
        return;
    }
    if (cursor.x != m_RunStartCursor.x || cursor.y != m_RunStartCursor.y) return;
    LogPrintf(&MainLog, "A key or a click %u ms after the start, before the window: the run ends after loading\n",
            static_cast<unsigned>(sinceStart));
    EndRun(m_hWnd);
}

bool CScreensaverApp::IsRepeatOfHeldKey(WPARAM key, LPARAM flags) const
{
    // Bit 30: the key was down before this message. A press of the key after the start comes first without it.
    return (flags & (LPARAM(1) << 30)) != 0 && m_HeldInputWatch.Held().Has(static_cast<unsigned>(key));
}

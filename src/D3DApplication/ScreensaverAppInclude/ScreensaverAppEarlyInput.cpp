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
// and a testing run until its shots are taken: neither looks. This file reads the
// system and acts; what the input means is judged in RunStartInput.cpp.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/RunStart.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"

void CScreensaverApp::WatchHeldInput()
{
    if (m_bWallpaperMode || m_bTestingMode) return;
    // The module's note comes first: the player may begin after the start's keys were up.
    CHeldInput held = CHeldInput::TakeHandedOn();
    held.Add(CHeldInput::Now());
    // The system's own platform: the watch's thread must not follow a platform handed in later.
    m_RunStartInput.WatchHeld(
            held, CHeldInput::IsKeyDown, [](DWORD& tick) { return GetSystemFrameworkPlatform().LastInputTick(tick); });
}

void CScreensaverApp::NoteRunStart()
{
    if (m_bWallpaperMode || m_bTestingMode) return;
    const DWORD start = RunStartTick();
    POINT cursor = {};
    if (GetCursorPos(&cursor)) m_RunStartInput.Note(start, cursor);
}

void CScreensaverApp::EndRunOnEarlyInput()
{
    const CRunStartInput::Look look = m_RunStartInput.TakeLook([this](DWORD& lastInput, POINT& cursor) {
        return m_pPlatform->LastInputTick(lastInput) && GetCursorPos(&cursor);
    });
    const std::string held = m_RunStartInput.Held().Text();
    switch (look.verdict) {
    case EarlyInputVerdict::kHeldStillDown:
        LogPrintf(&MainLog,
                "Keys or buttons held at the start (%s) are still down: input before the window is theirs\n",
                held.c_str());
        return;
    case EarlyInputVerdict::kReleaseOfTheHeld:
        LogPrintf(&MainLog,
                "Keys or buttons held at the start (%s) were released %u ms after it: no input of the user's\n",
                held.c_str(), static_cast<unsigned>(look.sinceStartMs));
        return;
    case EarlyInputVerdict::kEndsTheRun:
        LogPrintf(&MainLog, "A key or a click %u ms after the start, before the window: the run ends after loading\n",
                static_cast<unsigned>(look.sinceStartMs));
        EndRun(m_hWnd);
        return;
    case EarlyInputVerdict::kNothingToJudge:
    case EarlyInputVerdict::kNoneAfterTheStart:
    case EarlyInputVerdict::kPointerMoved: return;
    }
}

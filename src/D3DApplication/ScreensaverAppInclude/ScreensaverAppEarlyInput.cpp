// Input that came after a screensaver run began and before its window could
// hear it (the settings and display facts are read first, and a window of a
// program starting in the background may not get the keys at once): a key or a
// click then ends the run as one while loading does. The system keeps only the
// last input's time, not its kind: input with the pointer where it stood at the
// start is taken as a key or a click; a move of the pointer, which loading
// ignores, is not. A wallpaper runs until its menu ends it, and a testing run
// until its shots are taken: neither looks.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/RunStart.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"

namespace {

// The click that started the run (a Preview button's) lies within a step or two of the two clocks (up to 16 ms each)
// of the start: input counts from well past them.
constexpr DWORD kStartMarginMs = 100;

} // namespace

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
    DWORD lastInput = 0;
    POINT cursor = {};
    if (!m_pPlatform->LastInputTick(lastInput) || !GetCursorPos(&cursor)) return;
    const DWORD sinceStart = lastInput - m_dwRunStartTick;
    // The difference taken as unsigned: input before the start wraps to a huge count.
    if (sinceStart <= kStartMarginMs || sinceStart > 0x7FFFFFFFu) return;
    if (cursor.x != m_RunStartCursor.x || cursor.y != m_RunStartCursor.y) return;
    LogPrintf(&MainLog, "A key or a click %u ms after the start, before the window: the run ends after loading\n",
            static_cast<unsigned>(sinceStart));
    EndRun(m_hWnd);
}

// The animated wallpaper's pause as one object: it watches what may hold the
// wallpaper — other programs' windows over its monitors (window events, and a
// look at each tick since a platform may drop them), the power source and the
// battery saver, the session's lock and connection, the display's state — and
// owns the switches among the run's live settings, and keeps the reasons that
// hold in its CWallpaperPause. What a pause or a resume does to the
// application (the log, the sound, the scene's clock, the tip) the owner
// supplies.
#pragma once

#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CLiveSettingsWatch;
class CSettingsTree;
class CTimer;
class ICoverDesktop;
class IFrameworkPlatform;
class IPowerPlatform;

class CWallpaperPauseWatch {
public:
    // The window's timers (WM_TIMER identifiers): the tick, and a cover check a moment after window events.
    static constexpr UINT_PTR kTickTimerId = 0x7650;
    static constexpr UINT_PTR kCoverSoonTimerId = 0x7651;
    // The tick's period while drawing (the switches, a session locked before the start, the cover), and while
    // paused by the cover: within it a cover that went away without an event is seen.
    static constexpr UINT kRunningTickMs = 1000;
    static constexpr UINT kPausedTickMs = 1250;

    // What a change does to the application. Paused: the sound stops and rests. Resumed: told as decided, then the
    // sound comes back, then the scene's clock is re-based, so that the reopening is no part of the scene's time.
    struct Effects {
        std::function<void(CWallpaperPause::Reason shown)> paused;
        std::function<void(CWallpaperPause::Reason wasShown)> resumeDecided;
        std::function<void()> resumeSound;
        std::function<void()> rebaseSceneClock;
        std::function<void()> lineChanged; // the line the tip shows (Describe) changed
    };
    // What the watch works with; each pointer outlives the watch's set-up.
    struct Services {
        HWND window = nullptr; // receives the timers and the notifications
        IFrameworkPlatform* platform = nullptr;
        IPowerPlatform* power = nullptr;
        CSettingsTree* settings = nullptr; // the run's settings: the switches are read from them
        // The run's live settings: the watch owns the switches there and takes each change saved while it runs (and
        // its tick looks for one while drawing). Null: the switches stay as first read.
        CLiveSettingsWatch* liveSettings = nullptr;
        CTimer* clock = nullptr; // real time, for the seconds spent paused
        Effects effects;
    };

    CWallpaperPauseWatch();
    ~CWallpaperPauseWatch();
    CWallpaperPauseWatch(const CWallpaperPauseWatch&) = delete;
    CWallpaperPauseWatch& operator=(const CWallpaperPauseWatch&) = delete;

    // The desktop the cover is looked at on (the system's until a test hands its own).
    void UseCoverDesktop(ICoverDesktop& desktop) { m_pDesktop = &desktop; }

    // Starts watching: reads the switches, registers for the notifications and looks at every reason once.
    void SetUp(const Services& services);
    // True when the message was the watch's (its timers, session and power notifications).
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Stops watching and gives every registration back; the paused seconds stay.
    void End();

    bool IsSetUp() const { return m_bSetUp; }
    bool IsPaused() const { return m_Pause.IsPaused(); }
    // True when a reason held as the watch was set up (the run's start).
    bool WasPausedAtSetUp() const { return m_bPausedAtSetUp; }
    // "Paused: ..." in English; empty while not paused.
    std::string Describe() const { return m_Pause.Describe(); }
    // True once after each resume: the owner tells it with the first frame drawn again.
    bool TakeResumeToTell();
    // The seconds spent paused (up to now while paused).
    double PausedSeconds() const;
    // The tick's period now, 0 while no tick is needed.
    UINT TickMs() const { return m_uTickMs; }
    // A window event as the hook delivers it.
    void OnWindowEvent(DWORD event, HWND hWnd, LONG idObject, LONG idChild);

private:
    // What a look finds for a reason now.
    enum class Look { kHolds, kEnded, kUnknown };
    // Each reason's own look; kUnknown for a reason only a notification tells (it keeps what that told).
    Look LookAt(CWallpaperPause::Reason reason);
    void OnTick();
    void ScheduleCoverCheck();
    void CheckCover();
    void CheckPowerSource();
    void ApplySwitches();
    // Commits the reasons and switches of next, telling what changed.
    void Commit(const CWallpaperPause& next);
    void SetReason(CWallpaperPause::Reason reason, bool holds);
    void SetTick();
    bool HoldsByCover() const;
    double PausedSpan() const;

    ICoverDesktop* m_pDesktop;
    Services m_Services;
    bool m_bSetUp = false;
    CWallpaperPause m_Pause;
    HWINEVENTHOOK m_hHooks[3] = {};
    bool m_bSessionNotifications = false;
    HPOWERNOTIFY m_hDisplayStateNotify = nullptr;
    HPOWERNOTIFY m_hPowerSourceNotify = nullptr;
    HPOWERNOTIFY m_hPowerSavingNotify = nullptr;
    int m_nSwitchesOwner = 0; // the switches' ownership among the live settings, 0 while none
    bool m_bLockedAtStart = false;
    bool m_bPausedAtSetUp = false;
    bool m_bCoverCheckDue = false;
    UINT m_uTickMs = 0; // the tick timer's period, 0 while it is not set
    // The cover's last walk: the windows that decided it, looked at first by the next check.
    std::vector<HWND> m_Deciding;
    std::vector<CoverMonitor> m_DecidingMonitors;
    bool m_bBudgetToldOnce = false;
    // The cover's look within one change of the switches: one walk answers both of its reasons.
    bool m_bCoverLooked = false;
    CoverVerdict m_LookedCover = CoverVerdict::kOpen;
    bool m_bResumeToTell = false;
    double m_fPausedSince = 0.0;
    double m_fPausedSeconds = 0.0;
};

// A desktop of the test's own making for the wallpaper's cover check: one
// monitor and top-level windows from the front, each with the facts the window
// manager would give, and a count of the questions asked about them: the
// glance answers the cheap questions alone, the close look the rest.
#pragma once

#include "D3DApplication/ScreensaverAppInclude/CoverDesktop.h"

#include <cstdint>
#include <vector>

class CFakeCoverDesktop : public ICoverDesktop {
public:
    CoverMonitor monitor = {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
    std::vector<CoverWindowFacts> windows; // from the front
    size_t questions = 0;                  // windows glanced at so far
    std::vector<size_t> lookedCloselyAt;   // the windows asked the costly questions, by index, in turn

    // Another program's window that a user sees.
    static CoverWindowFacts Shown(const RECT& rect)
    {
        CoverWindowFacts facts;
        facts.rect = rect;
        facts.visible = true;
        facts.className = "Notepad";
        return facts;
    }
    CoverWindowFacts& Add(const CoverWindowFacts& facts)
    {
        windows.push_back(facts);
        return windows.back();
    }
    // Small windows of another program along the top rows of the monitor.
    void AddSmallWindows(int count)
    {
        for (int i = 0; i < count; ++i) Add(Shown({(i * 8) % 1920, (i * 8) / 1920 * 8, (i * 8) % 1920 + 4, (i * 8) / 1920 * 8 + 4}));
    }

    std::vector<CoverMonitor> MonitorsUnder(HWND) override { return {monitor}; }
    std::vector<HWND> WindowsFromFront() override
    {
        std::vector<HWND> handles;
        for (size_t i = 0; i < windows.size(); ++i) handles.push_back(Handle(i));
        return handles;
    }
    CoverWindowFacts GlanceAt(HWND window, const std::vector<CoverMonitor>&) override
    {
        ++questions;
        CoverWindowFacts glance;
        if (const CoverWindowFacts* stored = Find(window)) { // a window gone: nothing of it is seen
            glance.visible = stored->visible;
            glance.minimised = stored->minimised;
            glance.maximised = stored->maximised;
            glance.rect = stored->rect;
            glance.ownProcess = stored->ownProcess;
        }
        return glance;
    }
    void LookCloselyAt(HWND window, const std::vector<CoverMonitor>&, CoverWindowFacts& facts) override
    {
        lookedCloselyAt.push_back(Index(window));
        if (const CoverWindowFacts* stored = Find(window)) facts = *stored;
    }

    static HWND Handle(size_t index) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(index + 1)); }
    static size_t Index(HWND window) { return reinterpret_cast<uintptr_t>(window) - 1; }

private:
    const CoverWindowFacts* Find(HWND window) const
    {
        const size_t index = Index(window);
        return index < windows.size() ? &windows[index] : nullptr;
    }
};

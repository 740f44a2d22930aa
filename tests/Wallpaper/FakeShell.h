// The desktop shell's windows that Wine lacks, on a thread of the test: a
// "Progman" window named "Program Manager" that answers 0x052C by making the
// icon layer ("WorkerW" holding "SHELLDLL_DefView" and "SysListView32") and
// the "WorkerW" layer behind it, in the window order Explorer uses.
#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <thread>

class CFakeShell {
public:
    struct Options {
        bool makeHostLayer = true; // false: only the icon layer appears
        // The shell before desktop layers: the icons' list view lives in a visible Progman from the start.
        bool iconsInProgman = false;
        // A hung shell: Progman holds on to the layer message until the fake shell ends.
        bool hangOnLayerMessage = false;
        RECT screen = {0, 0, 640, 480};
    };
    explicit CFakeShell(const Options& options);
    CFakeShell() : CFakeShell(Options()) { }
    ~CFakeShell();
    CFakeShell(const CFakeShell&) = delete;
    CFakeShell& operator=(const CFakeShell&) = delete;

    HWND Progman() const { return m_hProgman; }
    HWND IconLayer() const { return m_hIconLayer; }
    HWND HostLayer() const { return m_hHostLayer; }
    int LayerMessages() const { return m_nLayerMessages; }
    HWND ListView() const { return m_hListView; }
    // Where the list view draws its one icon (white) on the key-coloured background.
    static RECT IconRect() { return {10, 10, 26, 26}; }

private:
    void Run();
    void MakeLayers();
    static LRESULT CALLBACK ProgmanProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ListViewProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    Options m_Options;
    HANDLE m_hReady = nullptr;
    HANDLE m_hRelease = nullptr;
    DWORD m_dwThreadId = 0;
    std::thread m_Thread;
    HWND m_hProgman = nullptr;
    HWND m_hListView = nullptr;
    std::atomic<HWND> m_hIconLayer {nullptr};
    std::atomic<HWND> m_hHostLayer {nullptr};
    std::atomic<int> m_nLayerMessages {0};
};

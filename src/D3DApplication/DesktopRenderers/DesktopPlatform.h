// The one seam between the wallpaper and the desktop settings it changes: the
// composition switch, the desktop picture and its style, and the background
// colour. Tests install their own implementation so that no test changes the
// desktop of the machine it runs on.
#pragma once

#include <windows.h>

#include <string>

class OverlayRenderer;

// The desktop as it was before the wallpaper changed it, kept outside the
// process while the change lasts, so that a run that dies without putting it
// back leaves it for the crash reporter or the next run.
struct SavedDesktopRecord {
    std::string Picture;
    std::string Style;
    bool StyleKnown = false;
    COLORREF Background = 0;
};

class IDesktopPlatform {
public:
    virtual ~IDesktopPlatform() = default;

    // What DwmIsCompositionEnabled reports (FALSE when it cannot be asked).
    virtual BOOL QueryComposition() = 0;
    // The desktop window manager's composition switch.
    virtual void EnableComposition(bool enable) = 0;

    virtual std::string GetDesktopPicture() = 0;
    // Sets the picture and tells every window about it.
    virtual void SetDesktopPicture(const std::string& path) = 0;
    virtual COLORREF GetBackgroundColor() = 0;
    virtual bool SetBackgroundColor(COLORREF colour) = 0;
    // "WallpaperStyle" under HKCU `Control Panel\Desktop`; false when it cannot be read.
    virtual bool ReadWallpaperStyle(std::string& style) = 0;
    virtual void WriteWallpaperStyle(const std::string& style) = 0;
    // Makes every window redraw.
    virtual void RedrawAllWindows() = 0;
    // The kept record of the desktop before the wallpaper (per user); false when there is none.
    virtual bool ReadSavedDesktop(SavedDesktopRecord& record) = 0;
    virtual void WriteSavedDesktop(const SavedDesktopRecord& record) = 0;
    virtual void DeleteSavedDesktop() = 0;
    // A new, uninitialised overlay renderer (the DirectDraw one unless a test stands in).
    virtual OverlayRenderer* NewOverlayRenderer();
};

// The process-wide implementation over the real system calls.
IDesktopPlatform& GetSystemDesktopPlatform();

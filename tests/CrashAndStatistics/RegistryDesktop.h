// A test desktop whose picture, style, colour, composition and kept record
// live in the registry under the crash child's key, so that a test can set it
// up, let a child process change it and crash, and look at what was left.
#pragma once

#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"

class CRegistryDesktop : public IDesktopPlatform {
public:
    struct State {
        std::string Picture;
        std::string Style;
        COLORREF Colour = 0;
        BOOL Composition = TRUE;
    };
    static void Write(const State& state);
    static State Read();
    static bool HasSavedRecord();
    static void Clear();

    BOOL QueryComposition() override;
    void EnableComposition(bool enable) override;
    std::string GetDesktopPicture() override;
    void SetDesktopPicture(const std::string& path) override;
    COLORREF GetBackgroundColor() override;
    bool SetBackgroundColor(COLORREF colour) override;
    bool ReadWallpaperStyle(std::string& style) override;
    void WriteWallpaperStyle(const std::string& style) override;
    void RedrawAllWindows() override { }
    bool ReadSavedDesktop(SavedDesktopRecord& record) override;
    void WriteSavedDesktop(const SavedDesktopRecord& record) override;
    void DeleteSavedDesktop() override;
    OverlayRenderer* NewOverlayRenderer() override;
};

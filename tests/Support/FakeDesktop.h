// A desktop that lives in the test: the composition switch, picture, style and
// background colour as fields, and an overlay renderer that keeps the frames
// it is handed instead of showing them.
#pragma once

#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"
#include "D3DApplication/DesktopRenderers/OverlayRenderer.h"

#include <string>
#include <vector>

// Writes what it is told into a Record owned by someone else, so a test can still read the results
// after the renderer has been deleted. InitDirectDraw has to come before RenderFrame, because it
// sets the size by which frames are copied.
class CRecordingOverlayRenderer : public OverlayRenderer {
public:
    struct Record {
        // Set this to a failure code before initialising to exercise the path where the overlay
        // cannot start.
        HRESULT initResult = S_OK;
        int width = 0, height = 0;
        std::vector<BYTE> lastFrame;
        int frames = 0;
        COLORREF colorKey = 0;
        int colorKeyCalls = 0;
        bool shaderMode = false;
    };
    explicit CRecordingOverlayRenderer(Record& record) : m_Record(record) { }

    // The size is kept even when initResult is a failure; only bInitialized and the return value
    // show the difference.
    HRESULT InitDirectDraw(int width, int height) override
    {
        nWidth = m_Record.width = width;
        nHeight = m_Record.height = height;
        bInitialized = SUCCEEDED(m_Record.initResult);
        return m_Record.initResult;
    }
    HRESULT RenderFrame(const BYTE* pPixels) override
    {
        // Four bytes a pixel with no padding between rows: a 2 by 3 frame copies 24 bytes. pPixels
        // must hold that many.
        m_Record.lastFrame.assign(pPixels, pPixels + static_cast<size_t>(nWidth) * nHeight * 4);
        ++m_Record.frames;
        m_Record.shaderMode = bShaderMode;
        return S_OK;
    }
    HRESULT SetColorKey(COLORREF colour) override
    {
        m_Record.colorKey = colour;
        ++m_Record.colorKeyCalls;
        return S_OK;
    }

private:
    Record& m_Record;
};

class CFakeDesktop : public IDesktopPlatform {
public:
    BOOL QueryComposition() override { return composition; }
    void EnableComposition(bool enable) override
    {
        composition = enable ? TRUE : FALSE;
        // Counts requests, including those that ask for the state already in force.
        ++compositionSwitches;
    }
    std::string GetDesktopPicture() override { return picture; }
    void SetDesktopPicture(const std::string& path) override
    {
        picture = path;
        ++pictureSets;
    }
    COLORREF GetBackgroundColor() override { return colour; }
    bool SetBackgroundColor(COLORREF value) override
    {
        colour = value;
        return true;
    }
    // When styleReadable is false, value keeps what the caller put in it.
    bool ReadWallpaperStyle(std::string& value) override
    {
        if (!styleReadable) return false;
        value = style;
        return true;
    }
    // A write also makes the style readable, so a later read succeeds even if the test had
    // switched reading off.
    void WriteWallpaperStyle(const std::string& value) override
    {
        style = value;
        styleReadable = true;
    }
    void RedrawAllWindows() override { ++redraws; }
    bool ReadSavedDesktop(SavedDesktopRecord& record) override
    {
        if (!savedRecordKept) return false;
        record = savedRecord;
        return true;
    }
    void WriteSavedDesktop(const SavedDesktopRecord& record) override
    {
        savedRecord = record;
        savedRecordKept = true;
    }
    void DeleteSavedDesktop() override { savedRecordKept = false; }
    // Each renderer made here shares the one overlay record, so frame counts add up across them,
    // and the desktop must outlive them.
    OverlayRenderer* NewOverlayRenderer() override { return new CRecordingOverlayRenderer(overlay); }

    BOOL composition = TRUE;
    int compositionSwitches = 0;
    std::string picture = "C:\\users\\me\\Pictures\\lake.jpg";
    int pictureSets = 0;
    COLORREF colour = RGB(58, 110, 165);
    std::string style = "10";
    bool styleReadable = true;
    int redraws = 0;
    CRecordingOverlayRenderer::Record overlay;
    // The record kept outside the process while the wallpaper holds the desktop.
    SavedDesktopRecord savedRecord;
    bool savedRecordKept = false;
};

#pragma once
// The preview window: the module's still picture stretched over the display
// control panel's little screen.
#include "Framework/ChildWindow.h"

#include <ocidl.h>
#include <olectl.h>

class CPreviewWnd : public CChildWindow {
public:
    CPreviewWnd() = default;
    ~CPreviewWnd() override;

    // Loads the "JPEGFILE" resource with the id from the module; false leaves
    // the window without a picture.
    bool LoadPicture(HMODULE hModule, WORD nResourceId);
    bool HasPicture() const { return m_pPicture != nullptr; }

protected:
    const char* ClassName() const override { return "VelmoraPreviewWindow"; }
    bool ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;

private:
    void OnPaint(HWND hWnd);

    IPicture* m_pPicture = nullptr;
    OLE_XSIZE_HIMETRIC m_hmWidth = 0;
    OLE_YSIZE_HIMETRIC m_hmHeight = 0;
};

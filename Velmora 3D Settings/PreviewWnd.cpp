// Loads the preview picture from the module's resources and paints it
// stretched over the whole window.
#include "PreviewWnd.h"

#include <cstring>

// Turns a picture resource into an OLE picture object and draws it scaled to the client area.
// LoadPicture copies the resource into global memory, wraps that in a stream and lets OLE decode
// it; the window owns the resulting reference until the next load or its destruction. OnPaint uses
// the picture and the size stored with it. Destroying the window also posts the quit message to
// its thread.
CPreviewWnd::~CPreviewWnd()
{
    if (m_pPicture) m_pPicture->Release();
}

bool CPreviewWnd::LoadPicture(HMODULE hModule, WORD nResourceId)
{
    HRSRC hInfo = FindResourceA(hModule, MAKEINTRESOURCEA(nResourceId), "JPEGFILE");
    HGLOBAL hResource = hInfo ? LoadResource(hModule, hInfo) : nullptr;
    if (!hResource) return false;
    const DWORD nSize = SizeofResource(hModule, hInfo);
    const void* pData = LockResource(hResource);
    if (!pData || nSize == 0) return false;

    // The stream needs movable global memory of its own, which a locked resource is not.
    HGLOBAL hCopy = GlobalAlloc(GMEM_MOVEABLE, nSize);
    if (!hCopy) return false;
    void* pCopy = GlobalLock(hCopy);
    if (!pCopy) {
        GlobalFree(hCopy);
        return false;
    }
    memcpy(pCopy, pData, nSize);
    GlobalUnlock(hCopy);

    IStream* pStream = nullptr;
    // TRUE hands the memory to the stream, which frees it with its last reference; only when no
    // stream was made must it be freed here.
    if (FAILED(CreateStreamOnHGlobal(hCopy, TRUE, &pStream)) || !pStream) {
        GlobalFree(hCopy);
        return false;
    }
    // The old picture goes before the new one is decoded, so a failure from here on leaves the
    // window without one, while the earlier returns keep it.
    if (m_pPicture) {
        m_pPicture->Release();
        m_pPicture = nullptr;
    }
    const HRESULT hr = OleLoadPicture(
            pStream, static_cast<LONG>(nSize), FALSE, IID_IPicture, reinterpret_cast<void**>(&m_pPicture));
    pStream->Release();
    if (FAILED(hr) || !m_pPicture) {
        m_pPicture = nullptr;
        return false;
    }
    m_hmWidth = 0;
    m_hmHeight = 0;
    m_pPicture->get_Width(&m_hmWidth);
    m_pPicture->get_Height(&m_hmHeight);
    return true;
}

bool CPreviewWnd::ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM, LPARAM, LRESULT& lResult)
{
    switch (nMessage) {
    case WM_PAINT:
        OnPaint(hWnd);
        lResult = 0;
        return true;
    case WM_DESTROY:
        PostQuitMessage(0);
        lResult = 0;
        return true;
    default: return false;
    }
}

// The picture's vertical axis runs upwards, so the source starts at m_hmHeight and has a negative
// height; otherwise the image would be upside down.
void CPreviewWnd::OnPaint(HWND hWnd)
{
    PAINTSTRUCT Paint;
    const HDC hDC = BeginPaint(hWnd, &Paint);
    RECT Client;
    GetClientRect(hWnd, &Client);
    // Without a picture the class brush has already painted the background.
    if (m_pPicture && hDC)
        m_pPicture->Render(hDC, 0, 0, Client.right - Client.left, Client.bottom - Client.top, 0, m_hmHeight, m_hmWidth,
                -m_hmHeight, nullptr);
    EndPaint(hWnd, &Paint);
}

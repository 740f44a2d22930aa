/*
 * Copies an icon's pixels into a temporary system-memory surface and hands that to the device as
 * its cursor image.
 */
#include "Utils/DXUtil.h"

#include "Utils/CursorPixels.h"

#include <cstring>

namespace DXUtil {

HRESULT SetDeviceCursor(IDirect3DDevice9* device, HICON icon)
{
    if (!device) return E_FAIL;
    CursorPixels cursor;
    if (!ReadCursorPixels(icon, &cursor)) return E_FAIL;

    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = device->CreateOffscreenPlainSurface(
            cursor.width, cursor.height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr);
    if (FAILED(hr)) return hr;

    D3DLOCKED_RECT locked;
    hr = surface->LockRect(&locked, nullptr, 0);
    if (SUCCEEDED(hr)) {
        // Copied row by row, since the surface's pitch may be wider than width x 4 bytes.
        for (UINT y = 0; y < cursor.height; ++y)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &cursor.pixels[size_t(y) * cursor.width],
                    cursor.width * sizeof(DWORD));
        surface->UnlockRect();
        hr = device->SetCursorProperties(UINT(cursor.hotSpot.x), UINT(cursor.hotSpot.y), surface);
    }
    // SetCursorProperties copies the image, so the surface can go whether or not the call worked.
    surface->Release();
    return hr;
}

} // namespace DXUtil

#pragma once

#include <windows.h>
#include <d3d9.h>

#include "Engine/RefCounter.h"
#include "Graphics/DeviceObject.h"

// A one-level texture described once and made on first use. Outside the
// managed pool it gives its texture back before a device reset and makes it
// again on the next GetTexture, so its users never handle device loss.
// Reference counted: the holder adds the first reference.
class CManagedTexture : public CDeviceObject, public RefCounter {
public:
    // The level count is not used: the texture always has one level.
    CManagedTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, DWORD usage, D3DPOOL pool);

    // Makes the texture when there is none; null when that fails (the next
    // call tries again).
    IDirect3DTexture9* GetTexture();
    // The result of the last attempt to make the texture; 0 before any.
    HRESULT GetCreateResult() const { return m_createResult; }

    void OnLostDevice() override;

    UINT GetWidth() const { return m_width; }
    UINT GetHeight() const { return m_height; }
    D3DFORMAT GetFormat() const { return m_format; }
    DWORD GetUsage() const { return m_usage; }
    D3DPOOL GetPool() const { return m_pool; }

protected:
    ~CManagedTexture() override;

private:
    IDirect3DTexture9* m_pTexture = nullptr;
    UINT m_width;
    UINT m_height;
    UINT m_levels = 1;
    D3DFORMAT m_format;
    DWORD m_usage;
    D3DPOOL m_pool;
    bool m_bSurvivesReset;
    HRESULT m_createResult = 0;
};

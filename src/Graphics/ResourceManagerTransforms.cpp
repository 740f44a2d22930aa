// Transforms, user clip plane 0 and the fixed-function lights of CResourceManager.
#include "Graphics/ResourceManager.h"

#include <cmath>
#include <cstring>

namespace {

const float kEpsilon = 1.1920929e-7f; // 2^-23

// Slots of the cached transforms; every other type shares the spare slot.
int TransformSlot(D3DTRANSFORMSTATETYPE type)
{
    const DWORD t = DWORD(type);
    if (t == D3DTS_VIEW) return 0;
    if (t == D3DTS_PROJECTION) return 1;
    if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return 2 + int(t - D3DTS_TEXTURE0);
    if (t >= 256 && t <= 259) return 10 + int(t - 256); // D3DTS_WORLD to D3DTS_WORLD3
    return 14;
}

} // namespace

void CResourceManager::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    const int index = TransformSlot(type);
    D3DXMATRIX& slot = m_transforms[index];
    // The spare slot serves many types, and a set of the slot's own matrix is a
    // request to give it to the device again (a new near-plane scale).
    const bool ownSlot = index != TransformSlotCount - 1;
    if (ownSlot && &slot != matrix && m_transformOnDevice[index] && m_bOwnsDevice
            && std::memcmp(&slot, matrix, sizeof(D3DMATRIX)) == 0)
        return;
    if (&slot != matrix) slot = *matrix;
    SetTransformOnDevice(type, &slot);
    m_transformOnDevice[index] = ownSlot && m_pDevice != nullptr;
    if (type == D3DTS_VIEW || type == D3DTS_PROJECTION) m_bViewProjectionChanged = true;
}

// With a near-plane scale the device gets the same perspective with its near
// plane pushed out by the scale; the cache keeps the matrix it was given.
void CResourceManager::SetTransformOnDevice(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    if (!m_pDevice) return;
    if (type == D3DTS_PROJECTION && m_nearPlaneScale > kEpsilon && std::fabs(matrix->_33) > kEpsilon) {
        const float zf = matrix->_43 / (1.0f - matrix->_33);
        const float fov = 2.0f * std::atan(1.0f / matrix->_22);
        const float aspect = matrix->_22 / matrix->_11;
        const float zn = (1.0f - 1.0f / matrix->_33) * zf;
        D3DXMATRIX scaled;
        D3DXMatrixPerspectiveFovLH(&scaled, fov, aspect, zn * (1.0f + m_nearPlaneScale), zf);
        m_pDevice->SetTransform(type, &scaled);
        return;
    }
    m_pDevice->SetTransform(type, matrix);
}

const D3DXMATRIX* CResourceManager::GetTransform(D3DTRANSFORMSTATETYPE type) const
{
    return &m_transforms[TransformSlot(type)];
}

void CResourceManager::SetNearPlaneScale(float scale)
{
    if (std::fabs(scale - m_nearPlaneScale) <= kEpsilon) return;
    m_nearPlaneScale = scale;
    SetTransform(D3DTS_PROJECTION, GetTransform(D3DTS_PROJECTION));
}

bool CResourceManager::IsClipPlaneEnabled() const
{
    return (m_renderStates[D3DRS_CLIPPLANEENABLE] & 1) != 0;
}

// Recomputes the clip-space form of plane 0 when the plane or the view or
// projection changed since the last computation.
bool CResourceManager::UpdateClipSpacePlane()
{
    if (m_bClipPlaneChanged) {
        // The device holds a clip-space plane, which is no world-space plane to
        // read back: wait until the world-space form is on the device again.
        if (!m_bDeviceHoldsWorldPlane || !m_pDevice) return false;
        m_pDevice->GetClipPlane(0, m_worldClipPlane);
    }
    bool recomputed = false;
    if (m_bClipPlaneChanged || m_bViewProjectionChanged) {
        D3DXMATRIX m;
        D3DXMatrixMultiply(&m, GetTransform(D3DTS_VIEW), GetTransform(D3DTS_PROJECTION));
        D3DXMatrixInverse(&m, nullptr, &m);
        D3DXMatrixTranspose(&m, &m);
        D3DXPlaneTransform(&m_clipSpacePlane, &m_worldClipPlane, &m);
        recomputed = true;
    }
    m_bClipPlaneChanged = false;
    m_bViewProjectionChanged = false;
    return recomputed;
}

void CResourceManager::SetClipPlaneForShaders()
{
    if (!IsClipPlaneEnabled() || !m_pDevice) return;
    const bool changed = UpdateClipSpacePlane();
    if (changed || m_bDeviceHoldsWorldPlane) m_pDevice->SetClipPlane(0, m_clipSpacePlane);
    m_bDeviceHoldsWorldPlane = false;
}

void CResourceManager::SetClipPlaneForFixedFunction()
{
    if (!IsClipPlaneEnabled() || !m_pDevice) return;
    const bool changed = UpdateClipSpacePlane();
    if (changed || !m_bDeviceHoldsWorldPlane) m_pDevice->SetClipPlane(0, m_worldClipPlane);
    m_bDeviceHoldsWorldPlane = true;
}

HRESULT CResourceManager::LightEnable(DWORD index, BOOL enable)
{
    if (index >= LightCount || !m_pDevice) return D3DERR_INVALIDCALL;
    LightSlot& slot = m_lights[index];
    if (slot.enabled == enable) return S_OK;
    const HRESULT hr = m_pDevice->LightEnable(index, enable);
    if (FAILED(hr)) return hr;
    if ((slot.enabled != 0) != (enable != 0)) m_enabledLightCount += enable ? 1 : -1;
    slot.enabled = enable;
    return hr;
}

HRESULT CResourceManager::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (index >= LightCount || !m_pDevice) return D3DERR_INVALIDCALL;
    const HRESULT hr = m_pDevice->SetLight(index, light);
    if (SUCCEEDED(hr)) m_lights[index].light = *light;
    return hr;
}

HRESULT CResourceManager::GetLight(DWORD index, D3DLIGHT9* light) const
{
    if (index >= LightCount) return D3DERR_INVALIDCALL;
    *light = m_lights[index].light;
    return m_lights[index].enabled ? S_OK : E_FAIL;
}

bool CResourceManager::IsLightEnabled(DWORD index) const
{
    return index < LightCount && m_lights[index].enabled != 0;
}

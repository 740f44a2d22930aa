/*
 * GetTexture and OnLostDevice share one pointer, m_pTexture: null means the texture must be made
 * from the stored description. Callers get it without a reference of their own, so they must not
 * release it, and should ask again after a device reset.
 */
#include "Graphics/ManagedTexture.h"

#include "Graphics/ResourceManager.h"

CManagedTexture::CManagedTexture(UINT width, UINT height, UINT /*levels*/, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : m_width(width), m_height(height), m_format(format), m_usage(usage), m_pool(pool),
      m_bSurvivesReset(pool == D3DPOOL_MANAGED)
{ }

CManagedTexture::~CManagedTexture()
{
    if (m_pTexture) m_pTexture->Release();
}

IDirect3DTexture9* CManagedTexture::GetTexture()
{
    if (m_pTexture) return m_pTexture;
    IDirect3DDevice9* device = CResourceManager::Instance()->GetDevice();
    if (!device) {
        m_createResult = D3DERR_INVALIDCALL;
        return nullptr;
    }
    m_createResult
            = device->CreateTexture(m_width, m_height, m_levels, m_usage, m_format, m_pool, &m_pTexture, nullptr);
    // Failure keeps the pointer null, so the early return above cannot hand out a stale value.
    if (FAILED(m_createResult)) m_pTexture = nullptr;
    return m_pTexture;
}

void CManagedTexture::OnLostDevice()
{
    if (m_bSurvivesReset || !m_pTexture) return;
    m_pTexture->Release();
    m_pTexture = nullptr;
}

// LightManager: light indices and the per-frame hand-over to the device.
#include "Scene/LightManager.h"

#include <algorithm>

#include "Graphics/ResourceManager.h"
#include "Scene/Light.h"

// Keeps a list of lights it doesn't own and copies the enabled ones into the device's slots
// through the render-state cache. ApplyLights also registers this manager as the active one, which
// the destructor undoes.
LightManager::LightManager() : m_pResourceManager(CResourceManager::Instance()) { }

LightManager::~LightManager()
{
    // Another manager may have applied its lights since; its registration must stay.
    if (m_pResourceManager && m_pResourceManager->GetActiveLightManager() == this)
        m_pResourceManager->SetActiveLightManager(nullptr);
}

void LightManager::RemoveLight(Light* light)
{
    m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), light), m_Lights.end());
    m_AppliedLights.erase(std::remove(m_AppliedLights.begin(), m_AppliedLights.end(), light), m_AppliedLights.end());
}

void LightManager::UpdateLightIndices()
{
    int enabled = 0;
    // Enabled, disabled, enabled gives 0, -1, 1. The count isn't capped at the number of slots.
    for (Light* light : m_Lights) light->SetLightIndex(light->IsEnabled() ? enabled++ : -1);
}

Light* LightManager::GetLight(int index) const
{
    if (index < 0 || index >= int(m_Lights.size())) return nullptr;
    return m_Lights[size_t(index)];
}

void LightManager::ApplyLights(int)
{
    m_pResourceManager->SetActiveLightManager(this);
    // Clears last frame's slots first, or a frame with fewer lights would leave old ones burning.
    for (DWORD i = 0; i < CResourceManager::LightCount; ++i)
        if (m_pResourceManager->IsLightEnabled(i)) m_pResourceManager->LightEnable(i, FALSE);
    m_AppliedLights.clear();
    DWORD slot = 0;
    for (Light* light : m_Lights) {
        if (slot >= CResourceManager::LightCount) break;
        if (!light->IsEnabled()) continue;
        // Lights that are skipped or past the last slot keep their earlier index.
        light->SetLightIndex(int(slot));
        const D3DXVECTOR3* position = light->GetPosition();
        light->m_Light.Position = D3DVECTOR {position->x, position->y, position->z};
        m_pResourceManager->SetLight(slot, &light->m_Light);
        if (!m_pResourceManager->IsLightEnabled(slot)) m_pResourceManager->LightEnable(slot, TRUE);
        m_AppliedLights.push_back(light);
        ++slot;
    }
}

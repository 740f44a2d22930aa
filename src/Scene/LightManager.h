// LightManager: a scene's lights in the order they were added; once a frame it
// gives the first eight enabled ones to the device's light slots.
#pragma once

#include <vector>

class CResourceManager;
class Light;

class LightManager {
public:
    LightManager();
    // The render-state cache forgets a manager that goes (it names the manager that applied its lights last).
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    void AddLight(Light* light) { m_Lights.push_back(light); }
    // Takes a light out of both lists (a scene that deletes it calls this).
    void RemoveLight(Light* light);
    // Index = enabled lights before it, -1 when disabled.
    void UpdateLightIndices();
    void ApplyLights(int unused = 0);
    int GetLightCount() const { return int(m_Lights.size()); }
    Light* GetLight(int index) const;

    std::vector<Light*> m_Lights;
    std::vector<Light*> m_AppliedLights;

private:
    CResourceManager* m_pResourceManager;
};

// GeomObject, the least the scene loader needs until geometry objects get
// their meshes and render parts: a named object of type 0 built from its file
// record (name, parent, matrices, children), with the visibility, ambient
// override and excluding lights the loader and the object callbacks set. The
// geometry-object work replaces this with the drawable class.
#pragma once

#include <d3d9.h>

#include <vector>

#include "Scene/Object.h"

namespace ScenePack {
class GeomObject;
}

class Light;
class RenderQueueObjectPart;
class Scene;

class GeomObject : public Object {
public:
    GeomObject(const ScenePack::GeomObject& record, Scene* scene);
    explicit GeomObject(const std::string& name);

    int GetType() const override { return GeomObjectType; }
    bool IsVisible() const override { return m_bVisible; }

    // Also sets the flag of every geometry child (and theirs) when recursive.
    void SetVisible(bool visible, bool recursive);
    bool IsOccludable() const { return m_bOccludable; }
    void SetOccludable(bool occludable) { m_bOccludable = occludable; }
    // Sets or clears the material flag of every part (no parts yet).
    void SetPartsMaterialFlag(bool flag) { (void)flag; }

    // Without meshes the world bounds collapse to the world position; the mesh work replaces these with the
    // component-wise extremes of the vertices (children included on request).
    void GetWorldBoundsMin(D3DXVECTOR3* out, bool /*includeChildren*/) const { *out = *GetPosition(); }
    void GetWorldBoundsMax(D3DXVECTOR3* out, bool /*includeChildren*/) const { *out = *GetPosition(); }

    int GetMeshCount() const { return 0; }
    int GetPartCount() const { return 0; }
    RenderQueueObjectPart* GetPart(int) const { return nullptr; }

    void SetAmbientOverride(D3DCOLOR color)
    {
        m_AmbientOverride = color;
        m_bHasAmbientOverride = true;
    }
    bool HasAmbientOverride() const { return m_bHasAmbientOverride; }
    D3DCOLOR GetAmbientOverride() const { return m_AmbientOverride; }
    void AddExcludingLight(Light* light)
    {
        m_ExcludingLights.push_back(light);
        m_bHasExcludingLights = true;
    }
    bool HasExcludingLights() const { return m_bHasExcludingLights; }
    const std::vector<Light*>& GetExcludingLights() const { return m_ExcludingLights; }

private:
    Scene* m_pScene = nullptr;
    bool m_bVisible = true;
    bool m_bOccludable = true;
    D3DCOLOR m_AmbientOverride = 0;
    bool m_bHasAmbientOverride = false;
    std::vector<Light*> m_ExcludingLights;
    bool m_bHasExcludingLights = false;
};

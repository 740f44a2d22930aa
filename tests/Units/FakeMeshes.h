// A stand-in for the geometry objects' meshes: a mesh count and hardware
// flags per object, and a vertex animation that records its starts, speed and
// progress, installed for the life of the object.
#pragma once

#include "Scene/GeomObject.h"
#include "Units/SceneModelAccess.h"

#include <map>
#include <string>

namespace TestSupport {

class FakeMeshes : public GeomObjectMeshes {
public:
    struct State {
        int meshCount = 0;
        bool hardware = false;
        bool culling = true;
        bool playing = false;
        float speed = 1.0f;
        float progress = 0.0f;
        int starts = 0;
        int startMs = 0, endMs = 0;
        D3DXVECTOR3 low {0, 0, 0}, high {0, 0, 0};
        std::string boneSuffix;
    };

    FakeMeshes() { SetGeomObjectMeshes(this); }
    ~FakeMeshes() { SetGeomObjectMeshes(nullptr); }
    FakeMeshes(const FakeMeshes&) = delete;
    FakeMeshes& operator=(const FakeMeshes&) = delete;

    State& Of(GeomObject* object) { return states[object]; }

    int GetMeshCount(GeomObject* object) override { return states[object].meshCount; }
    void GetLocalBounds(GeomObject* object, D3DXVECTOR3& low, D3DXVECTOR3& high) override
    {
        low = states[object].low;
        high = states[object].high;
    }
    bool UsesHardwareSkinning(GeomObject* object, int) override { return states[object].hardware; }
    void SetBoxCulling(GeomObject* object, int, bool culling) override { states[object].culling = culling; }
    void StartMeshAnimation(GeomObject* object, int startMs, int endMs, int, float speed, int, bool) override
    {
        State& state = states[object];
        state.playing = true;
        state.speed = speed;
        state.startMs = startMs;
        state.endMs = endMs;
        ++state.starts;
    }
    bool IsMeshAnimationPlaying(GeomObject* object) override { return states[object].playing; }
    void SetMeshAnimationSpeed(GeomObject* object, float speed) override { states[object].speed = speed; }
    float GetMeshAnimationProgress(GeomObject* object) override { return states[object].progress; }
    GeomObject* CloneGeomObject(GeomObject* source, const std::string& name, bool) override
    {
        auto* clone = new GeomObject(name);
        clone->SetLocalMatrix(source->GetLocalMatrix());
        if (source->GetParent() != nullptr) source->GetParent()->AddChild(clone);
        return clone;
    }
    void AppendBoneNameSuffix(GeomObject* object, const std::string& suffix) override
    {
        states[object].boneSuffix += suffix;
    }

    Material* GetMeshMaterial(GeomObject*, int) override { return nullptr; }
    void SetMeshMaterial(GeomObject*, int, Material*) override { }

    std::map<GeomObject*, State> states;
};

} // namespace TestSupport

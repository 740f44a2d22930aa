// A stand-in for the geometry objects' meshes: a mesh count and hardware
// flags per object, and a vertex animation that records its starts, speed and
// progress, installed for the life of the object.
#pragma once

#include "Scene/GeomObject.h"
#include "Units/SceneModelAccess.h"

#include <cstring>
#include <map>
#include <vector>
#include <string>

namespace TestSupport {

// Answers the mesh queries of geometry objects from plain data a test fills in, and records what
// the calling code asks for. Constructing one installs it and destroying it installs null, so it
// has to outlive the calls made through it. Of hands out the State kept per object pointer, and
// the overrides read or write that same entry. AddSkinVertex builds the 32-byte vertices and
// 16-byte weight records that GetSkinSource exposes, and SkinPosition reads a position back.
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
        // Skinning: one mesh's vertices (position, normal, one texture set) and weights.
        std::vector<uint8_t> vertices;
        std::vector<uint8_t> weights;
        std::vector<std::pair<std::string, int>> bones;
        // Total of LockVertices calls; unlocking does not lower it.
        int locks = 0;
    };

    FakeMeshes() { SetGeomObjectMeshes(this); }
    ~FakeMeshes() { SetGeomObjectMeshes(nullptr); }
    // The installed pointer is this object's address, so a copy would not be the one in use, yet
    // its destructor would uninstall the original.
    FakeMeshes(const FakeMeshes&) = delete;
    FakeMeshes& operator=(const FakeMeshes&) = delete;

    // Creates a default entry for an object not seen before. References into a std::map stay valid
    // while other entries are added, so a test may keep the result.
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
    // The clone takes the new name and the local matrix and joins the source's parent, but its
    // State is not copied, so it reports zero meshes until a test sets it up.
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

    bool GetSkinSource(GeomObject* object, int, MeshSkinSource& source) override
    {
        State& state = states[object];
        if (state.vertices.empty()) return false;
        // 12 bytes of position, 12 of normal and 8 of texture coordinates; 96 bytes of data
        // therefore count as 3 vertices.
        source.vertexSize = 32;
        source.fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
        source.vertexCount = static_cast<int>(state.vertices.size() / 32);
        // These pointers lead into the State's vectors, so adding a vertex afterwards can leave
        // them dangling.
        source.vertices = state.vertices.data();
        source.weights = state.weights.empty() ? nullptr : state.weights.data();
        source.bones = state.bones;
        return true;
    }
    uint8_t* LockVertices(GeomObject* object, int) override
    {
        ++states[object].locks;
        return states[object].vertices.data();
    }
    void UnlockVertices(GeomObject*, int) override { }
    void PrepareTangents(GeomObject*, int) override { }
    uint8_t* LockTangents(GeomObject*, int) override { return nullptr; }
    bool ReplaceVertexFormat(GeomObject*, int, uint32_t, const std::vector<uint8_t>&, const std::string&) override
    {
        return false;
    }
    Material* GetMeshMaterial(GeomObject*, int) override { return nullptr; }
    void SetMeshMaterial(GeomObject*, int, Material*) override { }

    std::map<GeomObject*, State> states;
};

} // namespace TestSupport

namespace TestSupport {

// Appends one vertex (position, normal up, texture set 0) and its weight record.
inline void AddSkinVertex(
        FakeMeshes::State& mesh, const D3DXVECTOR3& position, float w0, uint8_t bone0, float w1, uint8_t bone1)
{
    float vertex[8] = {position.x, position.y, position.z, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f};
    const size_t at = mesh.vertices.size();
    // The buffer may move when it grows, so the offset is kept and data() is taken after the
    // resize.
    mesh.vertices.resize(at + sizeof(vertex));
    std::memcpy(mesh.vertices.data() + at, vertex, sizeof(vertex));
    const float weights[3] = {w0, w1, 0.0f};
    const uint8_t bones[4] = {bone0, bone1, 255, 255};
    const size_t w = mesh.weights.size();
    mesh.weights.resize(w + 16);
    std::memcpy(mesh.weights.data() + w, weights, 12);
    std::memcpy(mesh.weights.data() + w + 12, bones, 4);
}

// Expects an index below vertices.size() / 32, which is not checked here. For vertex 2 it copies
// 12 bytes from offset 64.
inline D3DXVECTOR3 SkinPosition(const FakeMeshes::State& mesh, size_t vertex)
{
    D3DXVECTOR3 p;
    std::memcpy(&p, mesh.vertices.data() + vertex * 32, sizeof(p));
    return p;
}

} // namespace TestSupport

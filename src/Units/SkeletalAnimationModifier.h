// Skeletal skinning on the CPU: a per-frame modifier of a skinned geometry
// object that blends each vertex from up to four bone transforms. The first
// pass records every mesh's bind pose in world space with its bone weights and
// registers the bones named by the first mesh; each later frame blends the
// vertices, and their tangent frames when the meshes have them, into the
// meshes' vertex data.
#pragma once

#include "Scene/ObjectModifier.h"
#include "Utils/Timer.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;

// One bind-pose vertex: world-space position and normal, normalised weights
// and the bone indices (NoBone marks an unused slot).
struct SkinVertex {
    D3DXVECTOR4 position; // w = 1
    D3DXVECTOR4 normal;   // w = 0
    float weights[4];
    uint8_t bones[4];
};

// One bind-pose tangent frame in world space, as the tangent stream keeps it
// (the fourth floats are carried over unchanged).
struct SkinTangentFrame {
    D3DXVECTOR4 tangent;
    D3DXVECTOR4 binormal;
};

class SkeletalAnimationModifierSSE : public ObjectModifier {
public:
    static const int BoneSlots = 255;
    static const uint8_t NoBone = 255;
    // A mesh with two texture sets is given this 48-byte layout (position,
    // normal, three sets) the first time it is skinned.
    static const uint32_t TwoSetSkinnedFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3;

    explicit SkeletalAnimationModifierSSE(Scene* scene);
    SkeletalAnimationModifierSSE(const SkeletalAnimationModifierSSE&) = delete;
    SkeletalAnimationModifierSSE& operator=(const SkeletalAnimationModifierSSE&) = delete;

    void Apply(Object* object) override;
    const std::string& GetName() const override;

    // Registers the bone at index with its present world matrix as the bind
    // pose. Index 255 marks "no bone" and is refused; a taken slot is logged.
    bool AddBone(Object* bone, int index);
    void RemoveBone(int index);
    Object* GetBone(int index) const;
    int GetBoneCount() const { return m_nBoneCount; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // The switch of every skinning modifier in the process.
    static void SetSkinningEnabled(bool enabled);
    static bool IsSkinningEnabled();

    // Refreshes every registered bone's matrix: inverse bind × present world.
    void UpdateBoneMatrices();
    const D3DXMATRIX& GetBoneMatrix(int index) const { return m_BoneMatrices[static_cast<size_t>(index)]; }
    // The blended position and normal of one vertex with the present bone
    // matrices. Unused slots and empty bones are skipped; a vertex without one
    // valid influence keeps its bind pose.
    void BlendVertex(const SkinVertex& vertex, D3DXVECTOR3& position, D3DXVECTOR3& normal) const;
    // The tangent frame of the same vertex, turned like its normal.
    void BlendTangentFrame(const SkinVertex& vertex, const SkinTangentFrame& frame, SkinTangentFrame& out) const;
    // Records the bind pose from the object's present placement (run by the first Apply).
    void Build(GeomObject* object);
    bool IsBuilt() const { return m_bBuilt; }
    size_t GetSkinnedMeshCount() const { return m_SkinData.size(); }

private:
    // One mesh's bind pose and where its vertices keep position and normal.
    struct SkinMesh {
        int mesh = 0;
        int vertexSize = 0;
        int normalOffset = -1; // no normal
        std::vector<SkinVertex> vertices;
        std::vector<SkinTangentFrame> tangents; // empty without a tangent stream
    };
    void Blend(GeomObject* object);
    // The weighted sum of the vertex's bone matrices; false without one valid influence.
    bool BlendMatrix(const SkinVertex& vertex, D3DXMATRIX& blend) const;

    struct Bone {
        D3DXMATRIX inverseBind;
        Object* bone = nullptr;
    };

    std::vector<SkinMesh> m_SkinData;
    std::vector<Bone> m_Bones;
    std::vector<D3DXMATRIX> m_BoneMatrices;
    int m_nBoneCount = 0;
    bool m_bBuilt = false;
    Scene* m_pScene;
    bool m_bEnabled = true;
    CLocalTimer m_Timer;
};

// Weights w0..w2 of a mesh's bone-weight record with w3 = 1 − their sum,
// scaled to sum 1 (left as they are when they sum to 0).
void NormaliseSkinWeights(const float threeWeights[3], float weights[4]);

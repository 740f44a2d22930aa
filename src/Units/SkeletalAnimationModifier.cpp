// The skinning modifier's bone table, its per-frame pass and the vertex blend.
#include "Units/SkeletalAnimationModifier.h"

#include "Scene/Object.h"
#include "Utils/Log.h"

#include <algorithm>

namespace {

bool SkinningSwitch = true;

} // namespace

SkeletalAnimationModifierSSE::SkeletalAnimationModifierSSE(Scene* scene)
    : m_Bones(BoneSlots), m_BoneMatrices(BoneSlots), m_pScene(scene), m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    for (D3DXMATRIX& matrix : m_BoneMatrices) D3DXMatrixIdentity(&matrix);
    m_Timer.SetTime(0.0f);
}

const std::string& SkeletalAnimationModifierSSE::GetName() const
{
    static const std::string name = "SkeletalAnimationModifierSSE";
    return name;
}

void SkeletalAnimationModifierSSE::SetSkinningEnabled(bool enabled)
{
    SkinningSwitch = enabled;
}

bool SkeletalAnimationModifierSSE::IsSkinningEnabled()
{
    return SkinningSwitch;
}

bool SkeletalAnimationModifierSSE::AddBone(Object* bone, int index)
{
    index %= 256;
    // 255 is the vertices' "no bone": a bone there would be read by every unused slot.
    if (bone == nullptr || index < 0 || index >= BoneSlots) {
        LogPrintf(&MainLog, "Error: bone %s with index %i is out of range!\n",
                bone != nullptr ? bone->GetName().c_str() : "", index);
        return false;
    }
    Bone& entry = m_Bones[static_cast<size_t>(index)];
    if (entry.bone != nullptr) {
        LogPrintf(&MainLog, "Error: bone %s with index %i is already present!\n", bone->GetName().c_str(), index);
        return false;
    }
    m_nBoneCount = std::max(m_nBoneCount, index + 1);
    D3DXMatrixInverse(&entry.inverseBind, nullptr, &bone->GetWorldMatrix());
    entry.bone = bone;
    return true;
}

void SkeletalAnimationModifierSSE::RemoveBone(int index)
{
    if (index >= 0 && index < BoneSlots) m_Bones[static_cast<size_t>(index)].bone = nullptr;
}

Object* SkeletalAnimationModifierSSE::GetBone(int index) const
{
    return index >= 0 && index < BoneSlots ? m_Bones[static_cast<size_t>(index)].bone : nullptr;
}

void SkeletalAnimationModifierSSE::UpdateBoneMatrices()
{
    for (int i = 0; i < m_nBoneCount; ++i) {
        const Bone& entry = m_Bones[static_cast<size_t>(i)];
        if (entry.bone != nullptr) {
            D3DXMatrixMultiply(
                    &m_BoneMatrices[static_cast<size_t>(i)], &entry.inverseBind, &entry.bone->GetWorldMatrix());
        }
    }
}

void SkeletalAnimationModifierSSE::Apply(Object* object)
{
    if (!SkinningSwitch || object == nullptr) return;
    m_bBuilt = true;
    if (!m_bEnabled) return;
    // The skinned vertices are already in world space.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    object->SetWorldMatrix(identity);
    // A frame in which the clock does not advance is skipped.
    if (m_Timer.GetTime() < 1.1920929e-7) return;
    m_Timer.SetTime(0.0f);
    UpdateBoneMatrices();
}

void SkeletalAnimationModifierSSE::BlendVertex(
        const SkinVertex& vertex, D3DXVECTOR3& position, D3DXVECTOR3& normal) const
{
    D3DXMATRIX blend;
    std::fill(&blend.m[0][0], &blend.m[0][0] + 16, 0.0f);
    float used = 0.0f;
    for (int slot = 0; slot < 4; ++slot) {
        const uint8_t index = vertex.bones[slot];
        const float weight = vertex.weights[slot];
        if (index == NoBone || weight == 0.0f || m_Bones[index].bone == nullptr) continue;
        const D3DXMATRIX& bone = m_BoneMatrices[index];
        for (int i = 0; i < 16; ++i) (&blend.m[0][0])[i] += weight * (&bone.m[0][0])[i];
        used += weight;
    }
    if (used == 0.0f) {
        position = D3DXVECTOR3(vertex.position.x, vertex.position.y, vertex.position.z);
        normal = D3DXVECTOR3(vertex.normal.x, vertex.normal.y, vertex.normal.z);
        return;
    }
    D3DXVECTOR4 p;
    D3DXVec4Transform(&p, &vertex.position, &blend);
    const float w = p.w != 0.0f ? p.w : 1.0f;
    position = D3DXVECTOR3(p.x / w, p.y / w, p.z / w);
    D3DXVECTOR4 n;
    D3DXVec4Transform(&n, &vertex.normal, &blend);
    normal = D3DXVECTOR3(n.x, n.y, n.z);
}

void NormaliseSkinWeights(const float threeWeights[3], float weights[4])
{
    weights[0] = threeWeights[0];
    weights[1] = threeWeights[1];
    weights[2] = threeWeights[2];
    weights[3] = 1.0f - (weights[0] + weights[1] + weights[2]);
    const float sum = weights[0] + weights[1] + weights[2] + weights[3];
    if (sum == 0.0f) return;
    for (int i = 0; i < 4; ++i) weights[i] /= sum;
}

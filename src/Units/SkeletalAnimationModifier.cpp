// The skinning modifier's bone table, its per-frame pass and the vertex blend.
#include "Units/SkeletalAnimationModifier.h"

#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Scene/VertexLayout.h"
#include "Units/SceneModelAccess.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

#include <algorithm>
#include <cstring>

namespace {

// One switch for every modifier in the process. While it is false, Apply returns at once, so
// nothing is built, blended or moved to an identity matrix.
bool SkinningSwitch = true;

} // namespace

SkeletalAnimationModifierSSE::SkeletalAnimationModifierSSE(Scene* scene)
    : m_Bones(BoneSlots), m_BoneMatrices(BoneSlots), m_pScene(scene), m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    // Gives each slot a defined matrix before the first UpdateBoneMatrices, which writes only the
    // slots that hold a bone.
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

// Binds a bone to a slot in the pose it has at this moment, so the call must come while the bone
// still stands in its bind pose. An occupied slot is refused rather than overwritten; RemoveBone
// or a new Build frees it.
bool SkeletalAnimationModifierSSE::AddBone(Object* bone, int index)
{
    // The remainder keeps its sign: 260 wraps to slot 4, while -1 stays -1 and is refused by the
    // range check below.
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
    // One past the highest slot used, not the number of bones: a single bone in slot 7 gives 8. It
    // does not shrink when a bone is removed, so loops up to it must skip empty slots.
    m_nBoneCount = std::max(m_nBoneCount, index + 1);
    // The inverse takes a world-space vertex into the bone's own space as it was at binding; the
    // bone's later world matrix brings it back out.
    D3DXMatrixInverse(&entry.inverseBind, nullptr, &bone->GetWorldMatrix());
    entry.bone = bone;
    return true;
}

void SkeletalAnimationModifierSSE::RemoveBone(int index)
{
    // Clearing the pointer is enough, because the blend and the matrix update both test it before
    // using the slot's matrices.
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
            // Inverse bind first, current world second, as D3DX multiplies row vectors from the
            // left. With a bone bound at x = 10 and now at x = 13, a vertex at x = 12 becomes 2 in
            // bone space and then 15.
            D3DXMatrixMultiply(
                    &m_BoneMatrices[static_cast<size_t>(i)], &entry.inverseBind, &entry.bone->GetWorldMatrix());
        }
    }
}

namespace {

// Two-float texture sets 0 and 1 (the size bits of both are 0).
bool HasTwoFloatSets01(uint32_t fvf)
{
    // Each texture set has two size bits, starting at bit 16, so the mask covers sets 0 and 1. A
    // three-float set 1 puts 0x40000 in the format, which gives 4 here and fails the test.
    return ((fvf >> 16) & 0xF) == 0;
}

// Only x, y and z are turned; the fourth component passes through unchanged. The length is not
// restored.
D3DXVECTOR4 TurnDirection(const float* direction, const D3DXMATRIX& normalMatrix)
{
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, reinterpret_cast<const D3DXVECTOR3*>(direction), &normalMatrix);
    return D3DXVECTOR4(turned.x, turned.y, turned.z, direction[3]);
}

} // namespace

// Captures the bind pose: stores every skinned mesh's vertices in world space, then fills the bone
// table from the bones' current matrices. It reads the object's world matrix, so it has to run
// before Apply replaces that with the identity.
void SkeletalAnimationModifierSSE::Build(GeomObject* object)
{
    // Without this a rebuild would find its slots occupied and AddBone would refuse the bones.
    for (Bone& bone : m_Bones) bone = Bone();
    // Set even if no mesh turns out to be usable, so that such an object is not built again on
    // each Apply.
    m_bBuilt = true;
    m_SkinData.clear();
    const D3DXMATRIX& world = object->GetWorldMatrix();
    D3DXMATRIX inverse, normalMatrix;
    if (D3DXMatrixInverse(&inverse, nullptr, &world) == nullptr) D3DXMatrixIdentity(&inverse);
    // The inverse transpose keeps normals perpendicular under uneven scale. With x doubled, the
    // surface direction (1, 1, 0) becomes (2, 1, 0) and the normal (1, -1, 0) becomes (0.5, -1,
    // 0); their dot product is still 0.
    D3DXMatrixTranspose(&normalMatrix, &inverse);

    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    const int count = meshes.GetMeshCount(object);
    std::vector<std::pair<std::string, int>> firstBones;
    for (int i = 0; i < count; ++i) {
        // Tangent frames made later would not be skinned.
        meshes.PrepareTangents(object, i);
        MeshSkinSource source;
        if (!meshes.GetSkinSource(object, i, source)) continue;
        if (i == 0) firstBones = source.bones;
        if (source.bones.empty()) {
            LogPrintf(&MainLog, "Error: mesh %u of object %s doesn't contain bones!\n", static_cast<unsigned>(i),
                    object->GetName().c_str());
            continue;
        }
        if (source.weights == nullptr) {
            LogPrintf(&MainLog, "Error: mesh %u of object %s doesn't contain bone weights!\n", static_cast<unsigned>(i),
                    object->GetName().c_str());
            continue;
        }
        VertexLayout layout {};
        DecodeFVF(&layout, source.fvf);
        SkinMesh record;
        record.mesh = i;
        record.vertexSize = source.vertexSize;
        // -1 marks a format without normals, and Blend then writes positions only.
        record.normalOffset = layout.bHasNormal ? layout.nNormalOffset : -1;
        record.vertices.resize(static_cast<size_t>(source.vertexCount));
        if (source.tangents != nullptr) record.tangents.resize(static_cast<size_t>(source.vertexCount));
        // Two texture sets: the 48-byte layout, filled with the untransformed vertices.
        std::vector<uint8_t> replacement;
        // The new layout holds the position at 0, the normal at 12 and both texture sets at 24,
        // which fills 40 bytes; the last 8 stay zero. The offset check keeps the 16-byte copy
        // inside the source vertex.
        if (layout.nTexCoordSets == 2 && layout.bHasNormal && HasTwoFloatSets01(source.fvf)
                && source.vertices != nullptr && layout.nTexCoordOffset + 16 <= source.vertexSize)
            replacement.assign(static_cast<size_t>(source.vertexCount) * 48, 0);
        for (int j = 0; j < source.vertexCount && source.vertices != nullptr; ++j) {
            const uint8_t* vertex = source.vertices + static_cast<size_t>(j) * static_cast<size_t>(source.vertexSize);
            SkinVertex& out = record.vertices[static_cast<size_t>(j)];
            D3DXVECTOR3 p, n(0.0f, 0.0f, 0.0f), t;
            std::memcpy(&p, vertex, sizeof(p));
            D3DXVec3TransformCoord(&t, &p, &world);
            out.position = D3DXVECTOR4(t.x, t.y, t.z, 1.0f);
            if (record.normalOffset >= 0) std::memcpy(&n, vertex + record.normalOffset, sizeof(n));
            D3DXVec3TransformNormal(&t, &n, &normalMatrix);
            // A w of 0 keeps the bones' translation out of the normal, whereas the position's 1
            // lets it in.
            out.normal = D3DXVECTOR4(t.x, t.y, t.z, 0.0f);
            // Each 16-byte weight entry is three floats followed by four bone index bytes.
            const uint8_t* weights = source.weights + static_cast<size_t>(j) * 16;
            float three[3];
            std::memcpy(three, weights, sizeof(three));
            NormaliseSkinWeights(three, out.weights);
            std::memcpy(out.bones, weights + 12, 4);
            if (!record.tangents.empty()) {
                float frame[8];
                std::memcpy(frame, source.tangents + static_cast<size_t>(j) * sizeof(frame), sizeof(frame));
                record.tangents[static_cast<size_t>(j)]
                        = {TurnDirection(frame, normalMatrix), TurnDirection(frame + 4, normalMatrix)};
            }
            if (!replacement.empty()) {
                uint8_t* to = replacement.data() + static_cast<size_t>(j) * 48;
                std::memcpy(to, &p, 12);
                std::memcpy(to + 12, &n, 12);
                std::memcpy(to + 24, vertex + layout.nTexCoordOffset, 16);
            }
        }
        if (!replacement.empty()
                && meshes.ReplaceVertexFormat(object, i, TwoSetSkinnedFVF, replacement,
                        FormatString("%smesh%02u_skeletal", object->GetName().c_str(), static_cast<unsigned>(i)))) {
            // Stride and normal offset change only once the replacement succeeded; otherwise Blend
            // must keep writing in the mesh's old format.
            record.vertexSize = 48;
            record.normalOffset = 12;
        }
        m_SkinData.push_back(std::move(record));
    }
    // The first mesh's bones serve every mesh.
    for (const auto& record : firstBones) {
        Object* bone = nullptr;
        if (m_pScene != nullptr) {
            const auto found = m_pScene->GetObjects().find(record.first);
            if (found != m_pScene->GetObjects().end()) bone = found->second;
        }
        if (bone == nullptr) {
            LogPrintf(&MainLog, "Error: can't find bone object %s\n", record.first.c_str());
            continue;
        }
        if (bone->GetType() == Object::GeomObjectType) static_cast<GeomObject*>(bone)->SetVisible(false, false);
        AddBone(bone, record.second & 0xFF);
    }
}

void SkeletalAnimationModifierSSE::Apply(Object* object)
{
    if (!SkinningSwitch || object == nullptr || object->GetType() != Object::GeomObjectType) return;
    GeomObject* geometry = static_cast<GeomObject*>(object);
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    bool rebuild = !m_bBuilt;
    for (const SkinMesh& record : m_SkinData) {
        MeshSkinSource source;
        if (meshes.GetSkinSource(geometry, record.mesh, source)
                && static_cast<size_t>(source.vertexCount) != record.vertices.size()) {
            rebuild = true;
        }
    }
    // Comes before the enabled test, so a disabled modifier still records its bind pose.
    if (rebuild) Build(geometry);
    if (!m_bEnabled) return;
    // The skinned vertices are already in world space.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Done before the clock test, so the matrix is also right in frames whose blend is skipped.
    object->SetWorldMatrix(identity);
    // A frame in which the clock does not advance is skipped.
    if (m_Timer.GetTime() < 1.1920929e-7) return;
    m_Timer.SetTime(0.0f);
    // Blend reads the matrices computed here, so the order matters.
    UpdateBoneMatrices();
    Blend(geometry);
}

// Blends from the stored bind vertices, never from the previous result, so errors do not build up
// over frames. A mesh whose buffer cannot be locked is left as it was.
void SkeletalAnimationModifierSSE::Blend(GeomObject* object)
{
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    for (const SkinMesh& record : m_SkinData) {
        uint8_t* out = meshes.LockVertices(object, record.mesh);
        if (out == nullptr) continue;
        // Each component goes where the vertex's own format keeps it.
        for (size_t j = 0; j < record.vertices.size(); ++j) {
            D3DXVECTOR3 p, n;
            BlendVertex(record.vertices[j], p, n);
            uint8_t* vertex = out + j * static_cast<size_t>(record.vertexSize);
            std::memcpy(vertex, &p, sizeof(p));
            if (record.normalOffset >= 0) std::memcpy(vertex + record.normalOffset, &n, sizeof(n));
        }
        meshes.UnlockVertices(object, record.mesh);
        if (record.tangents.empty()) continue;
        uint8_t* frames = meshes.LockTangents(object, record.mesh);
        if (frames == nullptr) continue;
        for (size_t j = 0; j < record.tangents.size(); ++j) {
            SkinTangentFrame frame;
            BlendTangentFrame(record.vertices[j], record.tangents[j], frame);
            std::memcpy(frames + j * sizeof(frame), &frame, sizeof(frame));
        }
    }
}

// Sums the weighted matrices of the usable slots. False means that none contributed, and callers
// then keep the bind pose.
bool SkeletalAnimationModifierSSE::BlendMatrix(const SkinVertex& vertex, D3DXMATRIX& blend) const
{
    std::fill(&blend.m[0][0], &blend.m[0][0] + 16, 0.0f);
    float used = 0.0f;
    for (int slot = 0; slot < 4; ++slot) {
        const uint8_t index = vertex.bones[slot];
        const float weight = vertex.weights[slot];
        // The "no bone" test must come first, before the index is used on the table.
        if (index == NoBone || weight == 0.0f || m_Bones[index].bone == nullptr) continue;
        const D3DXMATRIX& bone = m_BoneMatrices[index];
        for (int i = 0; i < 16; ++i) (&blend.m[0][0])[i] += weight * (&bone.m[0][0])[i];
        used += weight;
    }
    return used != 0.0f;
}

void SkeletalAnimationModifierSSE::BlendVertex(
        const SkinVertex& vertex, D3DXVECTOR3& position, D3DXVECTOR3& normal) const
{
    D3DXMATRIX blend;
    if (!BlendMatrix(vertex, blend)) {
        position = D3DXVECTOR3(vertex.position.x, vertex.position.y, vertex.position.z);
        normal = D3DXVECTOR3(vertex.normal.x, vertex.normal.y, vertex.normal.z);
        return;
    }
    D3DXVECTOR4 p;
    D3DXVec4Transform(&p, &vertex.position, &blend);
    // When a slot was skipped, the used weights sum to less than 1, and w shows by how much. If
    // only 0.75 is used and that bone moves x = 12 to 15, the sum is 11.25 with w = 0.75, and the
    // division gives 15 again.
    const float w = p.w != 0.0f ? p.w : 1.0f;
    position = D3DXVECTOR3(p.x / w, p.y / w, p.z / w);
    D3DXVECTOR4 n;
    D3DXVec4Transform(&n, &vertex.normal, &blend);
    normal = D3DXVECTOR3(n.x, n.y, n.z);
}

void SkeletalAnimationModifierSSE::BlendTangentFrame(
        const SkinVertex& vertex, const SkinTangentFrame& frame, SkinTangentFrame& out) const
{
    // Copied first, so an unskinned vertex returns its bind frame and the early exit needs no
    // further work.
    out = frame;
    D3DXMATRIX blend;
    if (!BlendMatrix(vertex, blend)) return;
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, reinterpret_cast<const D3DXVECTOR3*>(&frame.tangent), &blend);
    out.tangent = D3DXVECTOR4(turned.x, turned.y, turned.z, frame.tangent.w);
    D3DXVec3TransformNormal(&turned, reinterpret_cast<const D3DXVECTOR3*>(&frame.binormal), &blend);
    out.binormal = D3DXVECTOR4(turned.x, turned.y, turned.z, frame.binormal.w);
}

void NormaliseSkinWeights(const float threeWeights[3], float weights[4])
{
    weights[0] = threeWeights[0];
    weights[1] = threeWeights[1];
    weights[2] = threeWeights[2];
    // The fourth weight is not stored but is what remains to 1: 0.5, 0.25 and 0.125 leave 0.125.
    weights[3] = 1.0f - (weights[0] + weights[1] + weights[2]);
    const float sum = weights[0] + weights[1] + weights[2] + weights[3];
    // Very large inputs can swallow the 1 in rounding and cancel to 0; the weights then stay
    // undivided.
    if (sum == 0.0f) return;
    for (int i = 0; i < 4; ++i) weights[i] /= sum;
}

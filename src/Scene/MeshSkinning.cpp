// Mesh skinning: the blend data as a second vertex stream, the bones found by
// name among the scene's objects with their bind-pose offsets, and one 4 x 3
// matrix per bone written to the technique's "BoneMatrices" before each pass.
#include "Scene/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Engine/Effect/EffectVariable.h"
#include "Engine/Effect/Technique.h"
#include "Graphics/ResourceManager.h"
#include "DrawingUtils/DebugInfo.h"
#include "Scene/Material/Material.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Log.h"

namespace {

// The second stream's record: three weights, four bone indices.
struct BoneInfoRecord {
    // Weights for the first three bones; the fourth bone has an index but no weight in the stream.
    float weights[3];
    uint8_t bones[4];
};
static_assert(sizeof(BoneInfoRecord) == 16, "the bone-info stream is 16 bytes a vertex");

// Marks an unused influence, which leaves 0 to 254 as usable bone indices.
const uint8_t NoBone = 255;

} // namespace

// Multiplies the first matrix frame of the object by those of its ancestors, from child to root,
// as D3DX's row vectors require. An object without frames counts as identity, and so does a null
// object.
D3DXMATRIX GetBindPoseMatrix(const Object* object)
{
    D3DXMATRIX bind;
    D3DXMatrixIdentity(&bind);
    if (!object) return bind;
    if (const Object::MatrixFrame* frame = object->GetFirstMatrixFrame()) bind = frame->matrix;
    for (const Object* ancestor = object->GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (const Object::MatrixFrame* frame = ancestor->GetFirstMatrixFrame()) bind = bind * frame->matrix;
    }
    return bind;
}

// The first switch to bone mode builds the stream from the blend records. A mesh without records
// gets no stream, and Render then draws it unskinned.
void Mesh::SetBoneMode(bool on)
{
    m_bBoneMode = on;
    if (!on) return;
    if (!m_BlendRecords.empty() && !m_pBoneInfoBuffer) {
        CreateBoneInfoBuffer();
        m_bBonesResolved = false;
    }
    // The corners used for culling come from the vertex data before skinning, and bones can move
    // vertices far outside them. Switching bone mode off doesn't turn culling on again.
    m_bCulling = false;
}

void Mesh::CreateBoneInfoBuffer()
{
    // The blend records follow the drawn vertices: tangent mending reorders
    // and splits them with the vertices.
    const size_t count = m_BlendRecords.size();
    // The FVF matches the record's size: 12 bytes of position for the three weights and 4 of
    // diffuse for the bone indices.
    m_pBoneInfoBuffer = CVertexBufferManager::Instance()->CreateBuffer(
            UINT(count * sizeof(BoneInfoRecord)), D3DFVF_XYZ | D3DFVF_DIFFUSE, 0, D3DPOOL_DEFAULT, false, "BoneInfo");
    uint8_t* out = static_cast<uint8_t*>(m_pBoneInfoBuffer->Lock(true));
    if (!out) return;
    const size_t boneCount = m_Bones.size();
    bool reported = false;
    for (size_t v = 0; v < count; ++v) {
        const BlendRecord& blend = m_BlendRecords[v];
        BoneInfoRecord record = {};
        for (int j = 0; j < 4; ++j) {
            uint8_t bone = blend.bones[j];
            // A bone index past the bone list has no matrix: that influence is dropped.
            if (bone != NoBone && bone >= boneCount) {
                if (!reported) {
                    // The message names the vertex by its number in the file, which differs from v
                    // once vertices have been split or reordered.
                    const size_t fileVertex = m_VertexMapping.empty() ? v : m_VertexMapping[v];
                    LogPrintf(&MainLog, "Mesh %s[%u]: bone index %u of vertex %u is past its %u bones\n", OwnerName(),
                            m_nMeshIndex, unsigned(bone), unsigned(fileVertex), unsigned(boneCount));
                }
                // One message per build, however many vertices are affected.
                reported = true;
                bone = NoBone;
            }
            // An unused slot points at bone 0, an index the shader can still look up, and in the
            // first three slots its weight is 0.
            record.bones[j] = bone == NoBone ? 0 : bone;
            if (j < 3) record.weights[j] = bone == NoBone ? 0.0f : blend.weights[j];
        }
        std::memcpy(out + v * sizeof(record), &record, sizeof(record));
    }
}

// Finds each bone's object by name and computes the matrix from the mesh's object space into the
// bone's space in the bind pose. With the owner bound at x = 5 and the bone at x = 2 the offset is
// +3; once the bone stands at x = 10, the mesh's origin lands at 13.
void Mesh::ResolveBones()
{
    const size_t count = m_Bones.size();
    m_BoneObjects.assign(count, nullptr);
    m_BoneOffsets.resize(count);
    for (D3DXMATRIX& offset : m_BoneOffsets) D3DXMatrixIdentity(&offset);
    const D3DXMATRIX ownerBind = GetBindPoseMatrix(m_pOwner);
    for (const MeshBone& bone : m_Bones) {
        // The index, not the place in the list, picks the slot in both arrays, so it has to be
        // below the bone count.
        if (bone.index >= count) {
            LogPrintf(&MainLog, "Mesh %s[%u]: bone %s has index %u past its %u bones\n", OwnerName(), m_nMeshIndex,
                    bone.name.c_str(), unsigned(bone.index), unsigned(count));
            continue;
        }
        Object* object = m_pScene ? m_pScene->GetObject(bone.name, Object::Any) : nullptr;
        if (!object) {
            LogPrintf(&MainLog, "Mesh %s[%u]: bone %s is not in the scene\n", OwnerName(), m_nMeshIndex,
                    bone.name.c_str());
            continue;
        }
        m_BoneObjects[bone.index] = object;
        D3DXMATRIX inverseBind;
        const D3DXMATRIX bind = GetBindPoseMatrix(object);
        D3DXMatrixInverse(&inverseBind, nullptr, &bind);
        m_BoneOffsets[bone.index] = ownerBind * inverseBind;
    }
    // Set even when bones were missing, so the messages above aren't repeated on each draw. A new
    // lookup needs the flag cleared, as the renaming methods do.
    m_bBonesResolved = true;
}

void Mesh::UpdateBoneConstants()
{
    m_BoneConstants.resize(3 * m_BoneObjects.size());
    D3DXMATRIX rigid;
    if (m_pOwner)
        rigid = m_pOwner->GetWorldMatrix();
    else
        D3DXMatrixIdentity(&rigid);
    for (size_t i = 0; i < m_BoneObjects.size(); ++i) {
        // A bone the scene lacks moves its vertices with the object itself.
        const D3DXMATRIX m = m_BoneObjects[i] ? m_BoneOffsets[i] * m_BoneObjects[i]->GetWorldMatrix() : rigid;
        // Stores a column of the matrix as a vector, so a dot product with (x, y, z, 1) gives one
        // coordinate. The fourth column is (0, 0, 0, 1) for such matrices and is left out. Bone 2
        // occupies vectors 6 to 8.
        m_BoneConstants[3 * i] = D3DXVECTOR4(m._11, m._21, m._31, m._41);
        m_BoneConstants[3 * i + 1] = D3DXVECTOR4(m._12, m._22, m._32, m._42);
        m_BoneConstants[3 * i + 2] = D3DXVECTOR4(m._13, m._23, m._33, m._43);
    }
}

// Binds the bone stream and passes the current matrices to the material. The bone-info buffer must
// exist, which Render checks before the call.
void Mesh::SetupSkinning(IDirect3DDevice9* device, UINT stream)
{
    if (!m_bBonesResolved) ResolveBones();
    // The variable is held weakly, so it is looked up again when the material changes or the
    // effect that owned it is gone. A technique without the variable leaves the pointer expired,
    // and the lookup is repeated on each call.
    if (m_pBoneConstantMaterial != m_pMaterial || m_BoneConstantVariable.expired()) {
        m_pBoneConstantMaterial = m_pMaterial;
        m_BoneConstantVariable.reset();
        if (m_pMaterial) {
            if (m_pMaterial->IsDirty()) m_pMaterial->UpdateEffect();
            if (Technique* technique = m_pMaterial->GetTechnique())
                m_BoneConstantVariable = technique->GetVariable("BoneMatrices");
        }
    }
    const EffectVariablePtr variable = m_BoneConstantVariable.lock();
    if (!variable) {
        // Without the matrices the stream would mean nothing: none is left bound.
        if (device) CResourceManager::Instance()->SetStreamSource(stream, nullptr, 0, 0);
        return;
    }
    UpdateBoneConstants();
    // The count is in vectors, not floats: 20 bones pass 60.
    variable->SetVectorArray(
            m_BoneConstants.empty() ? nullptr : &m_BoneConstants[0].x, unsigned(m_BoneConstants.size()));
    m_pBoneInfoBuffer->Update();
    if (device) CResourceManager::Instance()->SetStreamSource(stream, m_pBoneInfoBuffer->GetBuffer(), m_pBoneInfoBuffer->GetOffset(), 16);
}

// The bones now name other objects, so the pointers and offsets found under the old names must be
// looked up again at the next draw.
void Mesh::AppendBoneNameSuffix(const std::string& suffix)
{
    for (MeshBone& bone : m_Bones) bone.name += suffix;
    m_bBonesResolved = false;
}

// Renames the first bone with the old name and stops there.
void Mesh::RenameBone(const std::string& oldName, const std::string& newName)
{
    for (MeshBone& bone : m_Bones) {
        if (bone.name != oldName) continue;
        bone.name = newName;
        break;
    }
    m_bBonesResolved = false;
}

// An index without an entry in the map is returned unchanged.
uint32_t Mesh::RemapBoneIndex(uint32_t index) const
{
    const auto it = m_BoneIndexMap.find(index);
    return it == m_BoneIndexMap.end() ? index : it->second;
}

// Draws a box for each bone found in the scene, stretched to reach its children's origins. Before
// ResolveBones has run the list is empty and nothing is drawn.
void Mesh::DrawBoneBoxes()
{
    const D3DXVECTOR3 extent = m_BoundsMax - m_BoundsMin;
    const float s = std::min(extent.x, std::min(extent.y, extent.z));
    CDebugInfo* overlay = CDebugInfo::Instance();
    for (Object* bone : m_BoneObjects) {
        if (!bone) continue;
        // A bone without children still gets a small cube, a tenth of the mesh's smallest extent
        // wide. With s = 2 it runs from -0.1 to 0.1, and a child at (1, 0, 0) stretches it to 1
        // along x.
        D3DXVECTOR3 low(-0.05f * s, -0.05f * s, -0.05f * s);
        D3DXVECTOR3 high(0.05f * s, 0.05f * s, 0.05f * s);
        for (Object* child : bone->GetChildren()) {
            const D3DXMATRIX& local = child->GetLocalMatrix();
            const D3DXVECTOR3 p(local._41, local._42, local._43);
            D3DXVec3Minimize(&low, &low, &p);
            D3DXVec3Maximize(&high, &high, &p);
        }
        const D3DXVECTOR3 size = high - low;
        D3DXMATRIX rotation = bone->GetWorldMatrix();
        // The position is passed to DrawBox separately, so the matrix keeps just rotation and
        // scale.
        rotation._41 = rotation._42 = rotation._43 = 0.0f;
        const D3DXVECTOR3 half = size * 0.5f;
        D3DXVECTOR3 turned;
        D3DXVec3TransformNormal(&turned, &half, &rotation);
        overlay->DrawBox(*bone->GetPosition() + turned, size, rotation, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

void GeomObject::SetBoneMode(bool on)
{
    for (unsigned i = 0; i < GetMeshCount(); ++i) GetMesh(i)->SetBoneMode(on);
}

// One mesh outside bone mode makes this false; an object without meshes gives true.
bool GeomObject::AllMeshesInBoneMode() const
{
    for (unsigned i = 0; i < GetMeshCount(); ++i)
        if (!GetMesh(i)->IsBoneMode()) return false;
    return true;
}

// GeomObject: drawing one mesh (visibility, per-object states, light
// culling, restore), the render-queue parts with their sort keys, and the
// debug drawing.
#include "Scene/GeomObject.h"

#include <cmath>
#include <cstring>

#include "DrawingUtils/DebugInfo.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/GeometryUtils.h"
#include "Scene/Light.h"
#include "Scene/LightManager.h"
#include "Scene/Mesh.h"
#include "Scene/VertexBufferGroups.h"
#include "DrawingUtils/DXUtilFrustum.h"

namespace {

// Draws the object one mesh at a time and presents each mesh to the render queue as a part. A part
// supplies a sort key and distance, and its Render sets the blend states before handing over to
// RenderMesh. That method rejects hidden meshes, then pushes the device states, applies the
// object's own, switches off lights that do not apply, draws, and undoes it all. The order
// matters: object states come after the part's and so win over them, and nothing may return
// between the push and the pop.
GeomObject* g_pCurrentRenderObject = nullptr;
float g_fDebugAxisLength = 30.0f;

// SetRenderState takes a DWORD even for float states and expects the raw bits: 1.0f must arrive as
// 0x3F800000, where a cast would give 1. Copying the bytes avoids breaking the aliasing rules.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// RenderMesh sets this before its culling tests and does not clear it, so between draws it still
// names the last object that got that far. It is null until the first one.
GeomObject* GeomObject::GetCurrentRenderObject()
{
    return g_pCurrentRenderObject;
}

// One length in world units, shared by all objects.
void GeomObject::SetDebugAxisLength(float length)
{
    g_fDebugAxisLength = length;
}

RenderQueueObjectPart* GeomObject::GetPart(unsigned index)
{
    return GetGeomPart(index);
}

// Creates missing parts on demand, in mesh order: asking for index 3 when one part exists adds 1,
// 2 and 3. The object owns the parts, and as each is allocated separately, the returned pointer
// survives growth of the list.
GeomObjectPart* GeomObject::GetGeomPart(unsigned index)
{
    if (index >= m_Meshes.size()) return nullptr;
    while (m_Parts.size() <= index) m_Parts.push_back(std::make_shared<GeomObjectPart>(this, uint32_t(m_Parts.size())));
    return m_Parts[index].get();
}

void GeomObject::ApplyRenderStates(CResourceManager* cache)
{
    cache->SetRenderState(D3DRS_ZWRITEENABLE, m_nZWrite);
    if (m_bAmbient) cache->SetRenderState(D3DRS_AMBIENT, m_Ambient);
    if (m_SrcBlend.enabled) cache->SetRenderState(D3DRS_SRCBLEND, m_SrcBlend.value);
    if (m_DestBlend.enabled) cache->SetRenderState(D3DRS_DESTBLEND, m_DestBlend.value);
    if (m_FogColor.enabled) cache->SetRenderState(D3DRS_FOGCOLOR, m_FogColor.value);
    if (m_AlphaTest.enabled) cache->SetRenderState(D3DRS_ALPHATESTENABLE, m_AlphaTest.value);
    if (m_FogEnable.enabled) cache->SetRenderState(D3DRS_FOGENABLE, m_FogEnable.value);
    if (m_DepthBias.enabled) cache->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(m_DepthBias.value));
    if (m_AlphaBlend.enabled) cache->SetRenderState(D3DRS_ALPHABLENDENABLE, m_AlphaBlend.value ? 1 : 0);
    if (m_FogDensity.enabled) cache->SetRenderState(D3DRS_FOGDENSITY, FloatBits(m_FogDensity.value));
    // Applied last, so an override replaces a named state set above for the same render state.
    for (const auto& entry : m_Overrides) cache->SetRenderState(D3DRENDERSTATETYPE(entry.first), entry.second);
}

void GeomObject::SwitchLightOff(Light* light, std::vector<Light*>* switchedOff)
{
    CResourceManager* cache = CResourceManager::Instance();
    const int slot = light->GetLightIndex();
    if (slot >= 0 && slot < int(CResourceManager::LightCount) && cache->IsLightEnabled(DWORD(slot)))
        cache->LightEnable(DWORD(slot), FALSE);
    // Recorded even if no device slot was switched, so that CullLights does not handle the same
    // light twice.
    switchedOff->push_back(light);
}

void GeomObject::CullLights(std::vector<Light*>* switchedOff)
{
    if (m_bHasExcludingLights)
        for (Light* light : m_ExcludingLights)
            if (light->IsEnabled()) SwitchLightOff(light, switchedOff);

    if (!m_bReceivesSceneLights) return;
    // One material that is not an omni pass turns range culling off for the whole object, since
    // the lights are switched for all its meshes alike. Meshes without a material do not count.
    for (const MeshRef& mesh : m_Meshes) {
        Material* material = mesh.Get()->GetMaterial();
        if (material && !material->IsOmniPass()) return;
    }
    LightManager* manager = CResourceManager::Instance()->GetActiveLightManager();
    if (!manager) return;
    for (Light* light : manager->m_Lights) {
        if (!light->IsEnabled()) continue;
        // A directional light has no range (0): it reaches everything.
        if (light->m_Light.Type == D3DLIGHT_DIRECTIONAL) continue;
        if (std::find(switchedOff->begin(), switchedOff->end(), light) != switchedOff->end()) continue;
        // The effective range is what the materials light with; a tuning edit changes it.
        if (!SphereIntersectsTransformedBox(m_LocalBoundsMin, m_LocalBoundsMax, light->GetEffectiveRange(),
                    GetWorldMatrix(), *light->GetPosition()))
            SwitchLightOff(light, switchedOff);
    }
}

void GeomObject::RenderMesh(IDirect3DDevice9* device, unsigned meshIndex)
{
    CResourceManager* cache = CResourceManager::Instance();
    const bool drawable = !m_Meshes.empty() && meshIndex < m_Meshes.size() && m_bVisible
            && !(m_bOctreeCulled && m_bOctreeCullingEnabled);
    if (!drawable) {
        // Debug drawing still works for an object that is hidden or culled by the octree.
        if (m_nDebugFlags) {
            cache->PushStates();
            cache->SetTransform(D3DTS_WORLD, &GetWorldMatrix());
            DrawDebugInfo(meshIndex);
            cache->PopStates();
        }
        return;
    }
    g_pCurrentRenderObject = this;
    // Must come before the frustum test, which is handed no matrix; GeomObject::IsInFrustum keeps
    // the same order.
    cache->SetTransform(D3DTS_WORLD, &GetWorldMatrix());
    Mesh* mesh = m_Meshes[meshIndex].Get();
    // Both exits lie before PushStates, so pushes and pops stay paired.
    if (mesh->GetCulling()) {
        if (!mesh->IsInFrustum(true)) return;
        if (mesh->IsOccluded(device)) return;
    }
    cache->PushStates();
    ApplyRenderStates(cache);
    std::vector<Light*> switchedOff;
    CullLights(&switchedOff);
    mesh->Render(device);
    if (m_nDebugFlags) DrawDebugInfo(meshIndex);
    for (Light* light : switchedOff) {
        const int slot = light->GetLightIndex();
        // A light that was disabled during the draw stays off, and one already back on is not
        // enabled again.
        if (light->IsEnabled() && slot >= 0 && slot < int(CResourceManager::LightCount)
                && !cache->IsLightEnabled(DWORD(slot)))
            cache->LightEnable(DWORD(slot), TRUE);
    }
    cache->PopStates();
}

bool GeomObject::IsInFrustum()
{
    CResourceManager::Instance()->SetTransform(D3DTS_WORLD, &GetWorldMatrix());
    bool inside = false;
    for (const MeshRef& mesh : m_Meshes)
        if (mesh.Get()->IsInFrustum(true)) inside = true;
    return inside;
}

void GeomObject::DrawDebugInfo(unsigned meshIndex)
{
    CDebugInfo* debug = CDebugInfo::Instance();
    const D3DXMATRIX& world = GetWorldMatrix();
    const D3DXVECTOR3 position(world._41, world._42, world._43);
    if ((m_nDebugFlags & DebugNormals) && meshIndex < m_Meshes.size()) m_Meshes[meshIndex].Get()->DrawNormals();
    if (m_nDebugFlags & DebugAxes) {
        const D3DXVECTOR3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const D3DXCOLOR colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        for (int i = 0; i < 3; ++i) {
            D3DXVECTOR3 axis;
            D3DXVec3TransformNormal(&axis, &axes[i], &world);
            // Removes the object's scale, so the axes have the same length on every object.
            D3DXVec3Normalize(&axis, &axis);
            debug->AddLine(position, position + axis * g_fDebugAxisLength, colours[i]);
        }
    }
    // RenderMesh runs once per mesh; tying the name to mesh 0 writes it once per object.
    if (meshIndex == 0 && (m_nDebugFlags & (DebugName | DebugNameOffScreen))) {
        D3DXVECTOR3 screen;
        DXUtil::ProjectToScreen(&screen, position);
        // Zeroed so that without a device the viewport is empty and no position counts as inside
        // it.
        D3DVIEWPORT9 viewport = {};
        if (IDirect3DDevice9* device = CResourceManager::Instance()->GetDevice()) device->GetViewport(&viewport);
        const bool inside = screen.x >= viewport.X && screen.y >= viewport.Y && screen.x < viewport.X + viewport.Width
                && screen.y < viewport.Y + viewport.Height;
        if (screen.z > 0.0f && inside && (m_nDebugFlags & DebugName)) {
            debug->AddText(unsigned(screen.x), unsigned(screen.y), GetName(), D3DXCOLOR(1, 1, 1, 1), false);
        } else if (screen.z > 0.0f && !inside && (m_nDebugFlags & DebugNameOffScreen)) {
            const float x = std::fmin(std::fmax(screen.x, float(viewport.X)), float(viewport.X + viewport.Width));
            const float y = std::fmin(std::fmax(screen.y, float(viewport.Y)), float(viewport.Y + viewport.Height));
            // Chooses the other alignment when the text would run over the border: at x = 790 in a
            // viewport 800 wide, a 60 pixel name would end at 850.
            const float alignX
                    = x + float(debug->GetTextWidth(GetName())) > float(viewport.X + viewport.Width) ? 1.0f : 0.0f;
            const float alignY = y + float(debug->GetLineHeight()) > float(viewport.Y + viewport.Height) ? 1.0f : 0.0f;
            debug->AddTextAligned(
                    unsigned(x), unsigned(y), alignX, alignY, GetName(), D3DXCOLOR(1.0f, 0.7f, 0.7f, 1.0f), false);
        }
    }
    if (m_nDebugFlags & DebugBox) {
        D3DXVECTOR3 corners[8];
        FillBoxCorners(corners, m_LocalBoundsMin, m_LocalBoundsMax);
        // Moving each corner by itself keeps the drawn box turned with the object instead of
        // aligned to the world axes.
        for (D3DXVECTOR3& corner : corners) D3DXVec3TransformCoord(&corner, &corner, &world);
        debug->DrawBoxCorners(corners, D3DXCOLOR(1, 1, 1, 1));
    }
}

GeomObjectPart::GeomObjectPart(GeomObject* owner, uint32_t meshIndex)
    : m_pOwner(owner), m_nMeshIndex(meshIndex), m_bTransparent(false)
{
    if (Mesh* mesh = owner->GetMesh(meshIndex)) m_bTransparent = mesh->IsTransparent();
    m_nSortKey = m_bTransparent ? GeomObject::TransparentSortKey : GeomObject::OpaqueSortKey;
}

Mesh* GeomObjectPart::GetMesh() const
{
    return m_pOwner->GetMesh(m_nMeshIndex);
}

void GeomObjectPart::SetMaterialFlag(bool flag)
{
    // Without this test, setting the same value again would invalidate the vertex range for
    // nothing.
    if (flag == m_bMaterialFlag) return;
    m_bMaterialFlag = flag;
    if (Mesh* mesh = GetMesh())
        if (CManagedVertexBuffer* range = mesh->GetVertexRange()) range->Invalidate();
}

// The distance is refreshed on each call, while an opaque part's key is worked out once and then
// kept. Transparent parts keep the key from their constructor.
int32_t GeomObjectPart::GetSortKey()
{
    float distance = 0.0f;
    if (Camera* camera = Camera::GetActive()) {
        const D3DXVECTOR3 d = *m_pOwner->GetPosition() - *camera->GetPosition();
        distance = D3DXVec3Length(&d);
        // NaN compares false with everything, which would break the ordering of a sort.
        if (std::isnan(distance)) distance = 0.0f;
    }
    // Gives meshes of one object, which share its position, a fixed order: mesh 3 is placed 0.0003
    // farther than mesh 0.
    distance += float(m_nMeshIndex) * 0.0001f;
    // In ascending order -50 comes before -10, so transparent parts run from far to near and
    // opaque ones from near to far.
    if (m_bTransparent) distance = -distance;
    m_fDistance = distance;
    if (m_bKeyFixed || m_bTransparent) return m_nSortKey;
    m_bKeyFixed = true;
    Mesh* mesh = GetMesh();
    CManagedVertexBuffer* range = mesh ? mesh->GetVertexRange() : nullptr;
    if (range) range->Update();
    m_nSortKey = GeomObject::OpaqueSortKey + (m_pBufferGroups ? m_pBufferGroups->GroupOf(range) : 0);
    return m_nSortKey;
}

// These states are set before RenderMesh pushes, so its pop does not undo them. Both branches
// therefore set blending and alpha test explicitly, or an opaque part would inherit them from a
// transparent one.
void GeomObjectPart::Render()
{
    CResourceManager* cache = CResourceManager::Instance();
    if (m_bTransparent) {
        cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    } else {
        cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
    m_pOwner->RenderMesh(cache->GetDevice(), m_nMeshIndex);
}

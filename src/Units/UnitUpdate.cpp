// A unit's step once per frame: its animation set and coroutines, view-frustum
// culling, a software-skinned body's hierarchy, the speed-following
// animations and the debug drawing.
#include "Scene/GeomObject.h"
#include "Units/SceneModelAccess.h"
#include "Units/Unit.h"

void CUnit::Update(lua_State* L)
{
    UpdateAnimationSet();
    ResumeCoroutines(L);
    if (m_bUseFrustumCulling) {
        m_bInFrustum = IsInViewFrustum();
        if (m_pGeometry != nullptr) {
            m_pGeometry->SetVisible(m_bInFrustum, false);
            for (Object* child : m_pGeometry->GetChildren()) {
                if (child->GetType() == Object::GeomObjectType) {
                    static_cast<GeomObject*>(child)->SetVisible(m_bInFrustum, true);
                }
            }
        }
        m_Animations.SetSkinningEnabled(m_bInFrustum);
    }
    // A software-skinned body follows its dummy's hierarchy without skinning twice.
    if (m_pGeometry != nullptr && m_pDummy != nullptr && m_pGeometry->IsVisible() && m_bInFrustum) {
        GeomObjectMeshes& meshes = GetGeomObjectMeshes();
        const int count = meshes.GetMeshCount(m_pGeometry);
        bool software = false;
        for (int mesh = 0; mesh < count; ++mesh) software = software || !meshes.UsesHardwareSkinning(m_pGeometry, mesh);
        if (software) {
            m_Animations.SetSkinningEnabled(false);
            D3DXMATRIX parentWorld;
            D3DXMatrixIdentity(&parentWorld);
            if (m_pDummy->GetParent() != nullptr) parentWorld = m_pDummy->GetParent()->GetWorldMatrix();
            m_pDummy->UpdateWorldMatrix(parentWorld);
            m_pDummy->UpdateHierarchy();
            m_Animations.SetSkinningEnabled(true);
        }
    }
    UpdateSpeedDependentAnimations();
    UpdateCollisionAnimation();
    if (m_bDebugOutput) DrawDebug();
    m_DebugStrings.clear();
}

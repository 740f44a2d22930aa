// Scene-wide render settings prepared at load: the z-fill list and its depth pre-pass, the warm-up draw of every
// geometry object before the first frame, the console colours of the lights, and the background, mip-map bias and
// ambient setters bound to their tuning values.
#include "App/VelmoraApp.h"

#include "Woodland/ColorChannels.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Material/Material.h"
#include "Graphics/TexMap/Map.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/LightManager.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"
#include "Utils/Log.h"

#include <cstring>

namespace {

std::vector<GeomObject*> AllGeomObjects(Scene* scene)
{
    return scene ? scene->GetGeomObjectsMatching(".*") : std::vector<GeomObject*>();
}

} // namespace

GeomObject* FindGeomObjectOrLog(Scene* scene, const char* name)
{
    GeomObject* object = scene && name ? scene->GetGeomObject(name) : nullptr;
    if (!object) LogPrintf(&MainLog, "FAILED to find geomobject %s in scene\n", name ? name : "");
    return object;
}

void CVelmoraApp::InitZFill(const std::vector<Scene*>& scenes)
{
    for (Scene* scene : scenes)
        for (GeomObject* object : AllGeomObjects(scene)) m_ZFillObjects.push_back(object);
}

// Not run by the player: see "What the player never runs" in the design notes.
void CVelmoraApp::RenderZFill()
{
    CResourceManager* cache = CResourceManager::Instance();
    cache->PushStates();
    m_ZFillValues.Bind(m_TuningControl);
    const float bias = m_ZFillValues.depthBias.Get();
    DWORD bits;
    std::memcpy(&bits, &bias, sizeof(bits));
    cache->SetRenderState(D3DRS_DEPTHBIAS, bits);
    for (GeomObject* object : m_ZFillObjects) {
        for (unsigned index = 0; index < object->GetMeshCount(); ++index) {
            object->SetZWriteEnable(1);
            Mesh* mesh = object->GetMesh(index);
            Material* material = mesh ? mesh->GetMaterial() : nullptr;
            // Alpha-tested surfaces would fill depth where they are see-through: they are left to the scene.
            if (material && !material->IsMapEnabled(Map::Alpha) && !material->IsMapEnabled(Map::DiffuseAlpha)) {
                mesh->SetUseMaterial(false);
                // Depth only: colour writes, blending, alpha test and the pixel stage are off for the pass.
                cache->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
                cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
                cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
                cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
                cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
                if (m_pd3dDevice) {
                    CResourceManager::Instance()->SetPixelShader(nullptr);
                    object->RenderMesh(m_pd3dDevice, index);
                }
                mesh->SetUseMaterial(true);
            }
            // After the pre-pass the listed objects draw without writing depth.
            object->SetZWriteEnable(0);
        }
    }
    cache->PopStates();
}

void CVelmoraApp::WarmUpRender(const std::vector<Scene*>& scenes)
{
    if (!m_pd3dDevice) return;
    // Every mesh drawn once before the first frame: effects, shaders and buffers are made now, not while the
    // camera moves.
    m_pd3dDevice->BeginScene();
    for (Scene* scene : scenes) {
        for (GeomObject* object : AllGeomObjects(scene)) {
            const bool visible = object->IsVisible();
            object->SetVisible(true, false);
            for (unsigned index = 0; index < object->GetMeshCount(); ++index) {
                Mesh* mesh = object->GetMesh(index);
                object->SetOctreeCullingEnabled(false);
                if (mesh) mesh->SetCulling(false);
                object->RenderMesh(m_pd3dDevice, index);
                object->SetOctreeCullingEnabled(true);
                if (mesh) mesh->SetCulling(true);
            }
            object->SetVisible(visible, false);
        }
    }
    m_pd3dDevice->EndScene();
}

void CVelmoraApp::LinkLightSettings()
{
    if (!m_pMainScene || !m_pMainScene->GetLightManager()) return;
    // The first run binds; a console edit runs this again, and binding anew each time would pile up callbacks.
    const bool bind = !m_bLightsLinked;
    m_bLightsLinked = true;
    for (Light* light : m_pMainScene->GetLightManager()->m_Lights) {
        if (!light) continue;
        const D3DCOLORVALUE& diffuse = light->m_Light.Diffuse;
        LightColorValues& values = m_LightValues.Of(MakeTuningName(light->GetName()));
        values.color.StartAt(diffuse.r, diffuse.g, diffuse.b);
        values.Bind(m_TuningControl);
        const float r = values.color.R(), g = values.color.G(), b = values.color.B();
        light->SetDiffuseRGB(r, g, b);
        light->SetSpecularRGB(r, g, b);
        if (!bind) continue;
        values.color.Bind([light](float red, float green, float blue) { light->SetDiffuseRGB(red, green, blue); });
        values.color.Bind([light](float red, float green, float blue) { light->SetSpecularRGB(red, green, blue); });
    }
}

void CVelmoraApp::SetBackgroundColor(float r, float g, float b)
{
    m_dwClearColor = TruncatedColor(r, g, b);
}

void CVelmoraApp::SetMipMapLODBias(float value)
{
    m_fMipMapLodBias = value;
}

void CVelmoraApp::SetAmbientColor(float r, float g, float b)
{
    m_dwAmbientColor = TruncatedColor(r, g, b);
}

void CVelmoraApp::BindFrameValues()
{
    m_FrameValues.Bind(m_TuningControl);
    m_FrameValues.background.Bind([this](float r, float g, float b) { SetBackgroundColor(r, g, b); });
    m_FrameValues.mipMapBias.Bind([this](float value) { SetMipMapLODBias(value); });
    m_FrameValues.ambient.Bind([this](float r, float g, float b) { SetAmbientColor(r, g, b); });
}

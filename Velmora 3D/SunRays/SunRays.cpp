// The light shafts: the static rays' fade by the camera's distance from their planes, the fading rays' random
// comings and goings and their fade by the view angle, and the additive draw of both after the scene.
#include "SunRays/SunRays.h"

#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/MapKinds.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"
#include "Utils/NumericUtils.h"
#include "Utils/TuningControl/TuningControl.h"

#include <d3dx9math.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

Material* FirstMaterial(GeomObject* object)
{
    if (!object || object->GetMeshCount() == 0) return nullptr;
    Mesh* mesh = object->GetMesh(0);
    return mesh ? mesh->GetMaterial() : nullptr;
}

void SetRayAlpha(GeomObject* object, float alpha)
{
    if (DiffuseMap* map = RayAlphaMap(FirstMaterial(object))) {
        const float bytes = std::clamp(alpha, 0.0f, 1.0f) * 255.0f;
        map->SetAlpha(static_cast<uint8_t>(bytes));
    }
}

uint8_t AlphaByte(GeomObject* object)
{
    DiffuseMap* map = RayAlphaMap(FirstMaterial(object));
    return map ? map->GetAlpha() : 0;
}

// Hidden with its geometry children and without depth writes: the scene skips it, only its own draw shows it.
void TakeOutOfSceneDrawing(GeomObject* object)
{
    object->SetZWriteEnable(0);
    object->SetVisible(false, true);
}

// Shows the object only for the draw of its first mesh.
void DrawShown(GeomObject* object, IDirect3DDevice9* device)
{
    object->SetVisible(true, true);
    object->RenderMesh(device, 0);
    object->SetVisible(false, true);
}

float Uniform(float minimum, float maximum)
{
    return minimum + RandomFraction() * (maximum - minimum);
}

// 0 below the low bound, 1 above the high one, linear between; a band of no width disappears at once.
float Ramp(float value, float low, float high)
{
    if (value >= high) return 1.0f;
    if (value <= low || high <= low) return 0.0f;
    return (value - low) / (high - low);
}

} // namespace

DiffuseMap* RayAlphaMap(Material* material)
{
    if (!material) return nullptr;
    MaterialEffect& effect = material->GetMaterialEffect();
    return material->IsMapEnabled(Map::Diffuse) ? effect.GetDiffuseMap() : effect.GetDiffuseAlphaMap();
}

SunRays::SunRays() : m_Timer(1.0f, 0.0f, GetGlobalTimer()) { }

SunRays::~SunRays() = default;

void SunRays::Create(Scene* scene, const std::string& pattern)
{
    if (!scene) return;
    for (GeomObject* object : scene->GetGeomObjectsMatching(pattern)) AddStaticRay(object, scene);
}

void SunRays::AddStaticRay(GeomObject* object)
{
    AddStaticRay(object, m_pScene);
}

void SunRays::AddStaticRay(GeomObject* object, Scene* owner)
{
    if (!object) return;
    TakeOutOfSceneDrawing(object);
    m_StaticRays.push_back(StaticRay {object, 1.0f});
    // Each static ray carries its own alpha: its first mesh gets a material of its own.
    Material* source = FirstMaterial(object);
    if (!source) return;
    const std::string name = source->GetName() + object->GetName();
    Material* copy = owner ? owner->GetMaterial(name) : nullptr;
    if (!copy) {
        copy = new Material(*source, name);
        if (owner)
            owner->SetMaterial(name, copy);
        else
            m_OwnMaterials.emplace_back(copy);
    }
    object->GetMesh(0)->SetMaterial(copy);
}

void SunRays::AddFadingRay(GeomObject* object)
{
    if (!object) return;
    TakeOutOfSceneDrawing(object);
    m_FadingRays.push_back(std::make_unique<FadingRay>(object));
}

void SunRays::CreateFadingRays(Scene* scene, const std::string& pattern)
{
    if (!scene) return;
    // Only geometry objects can be drawn: another object of a matching name is passed over.
    for (GeomObject* object : scene->GetGeomObjectsMatching(pattern)) AddFadingRay(object);
    m_pScene = scene;
}

void SunRays::SetLifeTime(float minimum, float maximum)
{
    m_fMinLifeTime = minimum;
    m_fMaxLifeTime = maximum;
}

void SunRays::SetShowTime(float minimum, float maximum)
{
    m_fMinShowTime = minimum;
    m_fMaxShowTime = maximum;
}

void SunRays::SetHideTime(float minimum, float maximum)
{
    m_fMinHideTime = minimum;
    m_fMaxHideTime = maximum;
}

void SunRays::SetNumSimultaneousRays(int minimum, int maximum)
{
    // Compared as unsigned numbers: a negative bound stands for "all of them".
    const unsigned n = static_cast<unsigned>(m_FadingRays.size());
    const unsigned most = std::min(static_cast<unsigned>(maximum), n);
    const unsigned fewest = std::min(std::min(static_cast<unsigned>(minimum), n), most);
    m_nMaxRays = static_cast<int>(most);
    m_nMinRays = static_cast<int>(fewest);
    DrawNumRays();
}

void SunRays::DrawNumRays()
{
    m_nCurrentRays = m_nMinRays + std::rand() % (m_nMaxRays - m_nMinRays + 1);
}

void SunRays::SetStartDisappearAngle(float degrees)
{
    m_fStartDisappearAngle = degrees * D3DX_PI / 180.0f;
}

void SunRays::SetDisappearAngle(float degrees)
{
    m_fDisappearAngle = degrees * D3DX_PI / 180.0f;
}

void SunRays::RegisterTuningValues(TuningControl* tuning)
{
    if (!tuning) return;
    m_Values.Bind(*tuning);
    m_TextureAnimation.RotZ = m_Values.rotation.Get();
    m_TextureAnimation.RotCenterX = m_Values.rotationCenterX.Get();
    m_TextureAnimation.RotCenterY = m_Values.rotationCenterY.Get();
    m_TextureAnimation.x = m_Values.scrollX.Get();
    m_TextureAnimation.y = m_Values.scrollY.Get();
    m_TextureAnimation.ScalingX = m_Values.scalingX.Get();
    m_TextureAnimation.ScalingY = m_Values.scalingY.Get();
    for (StaticRay& ray : m_StaticRays) {
        // A negative value would wrap round as a byte: it is held at 0 as values above 255 are held at 255.
        const float alpha = std::clamp(m_RayValues.For(*tuning, ray.pObject->GetName()).alpha.Get(), 0.0f, 255.0f);
        ray.fAlphaFactor = alpha / 255.0f;
        if (DiffuseMap* map = RayAlphaMap(FirstMaterial(ray.pObject))) {
            map->SetAlpha(static_cast<uint8_t>(alpha));
            map->SetTransformAnimation(m_TextureAnimation, 0.0f);
        }
    }
    m_fDisappearDistance = m_Values.disappearDistance.Get();
    m_fStartDisappearDistance = m_Values.startDisappearDistance.Get();
}

void SunRays::UpdateStaticRays()
{
    Camera* camera = m_pScene ? m_pScene->GetActiveCamera() : nullptr;
    if (!camera) return;
    const D3DXVECTOR3 eye = *camera->GetPosition();
    for (StaticRay& ray : m_StaticRays) {
        // The ray's plane in world space: its local XY plane carried by the inverse transpose of the world matrix.
        D3DXMATRIX inverse;
        if (!D3DXMatrixInverse(&inverse, nullptr, &ray.pObject->GetWorldMatrix())) continue;
        D3DXMATRIX inverseTranspose;
        D3DXMatrixTranspose(&inverseTranspose, &inverse);
        const D3DXPLANE local(0.0f, 0.0f, 1.0f, 0.0f);
        D3DXPLANE plane;
        D3DXPlaneTransform(&plane, &local, &inverseTranspose);
        const float distance = std::fabs(plane.a * eye.x + plane.b * eye.y + plane.c * eye.z + plane.d);
        const float fade = Ramp(distance, m_fDisappearDistance, m_fStartDisappearDistance);
        SetRayAlpha(ray.pObject, fade * ray.fAlphaFactor);
    }
}

void SunRays::Update()
{
    UpdateStaticRays();
    if (m_Timer.GetTime() > m_fChangeNumRaysTime) {
        m_Timer.SetTime(0.0f);
        DrawNumRays();
    }
    for (size_t i = m_FadingRays.size(); i > 1; --i) std::swap(m_FadingRays[i - 1], m_FadingRays[std::rand() % i]);

    Camera* camera = m_pScene ? m_pScene->GetActiveCamera() : nullptr;
    int active = 0;
    for (const std::unique_ptr<FadingRay>& ray : m_FadingRays) {
        if (ray->IsActive()) ++active;
        if (!camera) continue;
        const D3DXMATRIX& world = ray->GetObject()->GetWorldMatrix();
        const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
        D3DXVECTOR3 axis;
        D3DXVec3TransformNormal(&axis, &z, &world);
        D3DXVECTOR3 toCamera = *camera->GetPosition() - D3DXVECTOR3(world._41, world._42, world._43);
        D3DXVec3Normalize(&toCamera, &toCamera);
        D3DXVECTOR3 cross;
        D3DXVec3Cross(&cross, &axis, &toCamera);
        const float angle = std::atan2(D3DXVec3Length(&cross), D3DXVec3Dot(&axis, &toCamera));
        ray->SetMaxAlpha(Ramp(angle, m_fDisappearAngle, m_fStartDisappearAngle));
    }

    int missing = m_nCurrentRays - active;
    for (size_t i = 0; i < m_FadingRays.size() && missing > 0; ++i, --missing) {
        FadingRay& ray = *m_FadingRays[i];
        if (ray.IsActive()) continue;
        const float fadeIn = Uniform(m_fMinShowTime, m_fMaxShowTime);
        const float fadeOut = Uniform(m_fMinHideTime, m_fMaxHideTime);
        const float life = Uniform(m_fMinLifeTime, m_fMaxLifeTime);
        ray.Start(fadeIn, fadeOut, life);
    }
}

void SunRays::Render()
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    if (!device) return;
    cache->PushStates();
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (const std::unique_ptr<FadingRay>& ray : m_FadingRays)
        if (ray->IsActive()) ray->Render(device);
    // A ray of alpha 0 adds nothing: it is not drawn (the nearest shafts, faded out, would cover the screen).
    for (StaticRay& ray : m_StaticRays)
        if (AlphaByte(ray.pObject) > 0) DrawShown(ray.pObject, device);
    cache->PopStates();
}

FadingRay::FadingRay(GeomObject* object) : m_Timer(1.0f, 0.0f, GetGlobalTimer()), m_pObject(object) { }

void FadingRay::Start(float fadeIn, float fadeOut, float life)
{
    m_bActive = true;
    m_fFadeIn = fadeIn;
    m_fFadeOut = fadeOut;
    m_fLife = life;
    m_Timer.SetTime(0.0f);
}

void FadingRay::UpdateAlpha()
{
    const float t = static_cast<float>(m_Timer.GetTime());
    float alpha = 1.0f;
    if (t < m_fFadeIn) alpha = t / m_fFadeIn;
    if (t > m_fLife - m_fFadeOut) {
        if (t < m_fLife)
            alpha = (m_fLife - t) / m_fFadeOut;
        else
            m_bActive = false;
    }
    m_fAlpha = alpha;
}

bool FadingRay::Render(IDirect3DDevice9* device)
{
    UpdateAlpha();
    if (!m_bActive) return false;
    SetRayAlpha(m_pObject, std::min(m_fMaxAlpha, m_fAlpha));
    if (AlphaByte(m_pObject) > 0) DrawShown(m_pObject, device);
    return true;
}

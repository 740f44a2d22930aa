// The light shafts drawn additively after the scene: static rays that fade out as the camera nears their plane,
// and fading rays that come and go one by one, a random number of them at a time, and vanish when seen edge-on
// along their axis. Both kinds stay hidden in the scene and are shown only around their own draw call.
#pragma once

#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

#include "Graphics/TexMap/Map.h"
#include "SunRays/SunRaysValues.h"
#include "Utils/Timer.h"

class DiffuseMap;
class GeomObject;
class Material;
class Object;
class Scene;

// The diffuse-family map whose alpha a ray material's texture factor carries: the diffuse map when the material
// uses one, else its diffuse-alpha map; null without a material.
DiffuseMap* RayAlphaMap(Material* material);

struct StaticRay {
    GeomObject* pObject = nullptr;
    // From the ray's "Rays.Static.Alpha." value, 0 to 1.
    float fAlphaFactor = 1.0f;
};

class FadingRay {
public:
    explicit FadingRay(GeomObject* object);

    // Active from now, for `life` seconds, fading in and out over the given times.
    void Start(float fadeIn, float fadeOut, float life);
    // The most the view angle allows (0 to 1), set every frame.
    void SetMaxAlpha(float alpha) { m_fMaxAlpha = alpha; }
    float GetMaxAlpha() const { return m_fMaxAlpha; }
    // The fade at the ray's own time; the ray goes inactive once its life is over.
    void UpdateAlpha();
    float GetAlpha() const { return m_fAlpha; }
    // One fading ray's part of SunRays::Render: false when it ran out during this call.
    bool Render(IDirect3DDevice9* device);
    bool IsActive() const { return m_bActive; }
    GeomObject* GetObject() const { return m_pObject; }
    CLocalTimer& GetTimer() { return m_Timer; }

private:
    CLocalTimer m_Timer;
    GeomObject* m_pObject;
    bool m_bActive = false;
    float m_fFadeIn = 0.0f;
    float m_fFadeOut = 0.0f;
    float m_fLife = 0.0f;
    float m_fAlpha = 0.0f;
    float m_fMaxAlpha = 1.0f;
};

class SunRays {
public:
    SunRays();
    SunRays(const SunRays&) = delete;
    SunRays& operator=(const SunRays&) = delete;
    ~SunRays();

    // Every geometry object of the scene whose whole name matches becomes a static ray.
    void Create(Scene* scene, const std::string& pattern);
    void AddStaticRay(GeomObject* object);
    void AddFadingRay(GeomObject* object);
    // Every object of the scene whose whole name matches becomes a fading ray; the scene is kept.
    void CreateFadingRays(Scene* scene, const std::string& pattern);
    void SetScene(Scene* scene) { m_pScene = scene; }

    void Update();
    // Step 1 of Update: the static rays' fade by the camera's distance from their planes.
    void UpdateStaticRays();
    void Render();
    void RegisterTuningValues(TuningControl* tuning);

    void SetLifeTime(float minimum, float maximum);
    void SetShowTime(float minimum, float maximum);
    void SetHideTime(float minimum, float maximum);
    // Both bounds are held to the number of fading rays; the current number is drawn anew between them.
    void SetNumSimultaneousRays(int minimum, int maximum);
    void SetChangeNumRaysTime(float seconds) { m_fChangeNumRaysTime = seconds; }
    void SetStartDisappearAngle(float degrees);
    void SetDisappearAngle(float degrees);

    int GetStaticRayCount() const { return int(m_StaticRays.size()); }
    const StaticRay& GetStaticRay(int index) const { return m_StaticRays[size_t(index)]; }
    int GetFadingRayCount() const { return int(m_FadingRays.size()); }
    FadingRay* GetFadingRay(int index) const { return m_FadingRays[size_t(index)].get(); }
    int GetMinRays() const { return m_nMinRays; }
    int GetMaxRays() const { return m_nMaxRays; }
    int GetCurrentRays() const { return m_nCurrentRays; }
    float GetStartDisappearAngle() const { return m_fStartDisappearAngle; }
    float GetDisappearAngle() const { return m_fDisappearAngle; }
    float GetDisappearDistance() const { return m_fDisappearDistance; }
    float GetStartDisappearDistance() const { return m_fStartDisappearDistance; }
    CLocalTimer& GetTimer() { return m_Timer; }

private:
    // The static ray's own copy of its material goes to this scene, which frees it with its materials.
    void AddStaticRay(GeomObject* object, Scene* owner);
    void DrawNumRays();

    std::vector<std::unique_ptr<FadingRay>> m_FadingRays;
    CLocalTimer m_Timer;
    float m_fMinLifeTime = 0.0f, m_fMaxLifeTime = 0.0f;
    float m_fMinShowTime = 0.0f, m_fMaxShowTime = 0.0f;
    float m_fMinHideTime = 0.0f, m_fMaxHideTime = 0.0f;
    int m_nMinRays = 0;
    int m_nMaxRays = 0;
    int m_nCurrentRays = 0;
    float m_fChangeNumRaysTime = 35.0f;
    float m_fStartDisappearAngle = 0.5235988f;
    float m_fDisappearAngle = 0.2617994f;
    Scene* m_pScene = nullptr;
    std::vector<StaticRay> m_StaticRays;
    // Copies made while no scene was known to own them.
    std::vector<std::unique_ptr<Material>> m_OwnMaterials;
    TextureTransformAnimation m_TextureAnimation;
    float m_fDisappearDistance = 0.0f;
    float m_fStartDisappearDistance = 0.0f;
    StaticRaysValues m_Values;
    TuningControl::CSetsByKey<StaticRayValues> m_RayValues;
};

// The scene application's set-up steps and state as the tests drive and read them: the steps run one by one and
// the fields, through static accessors, so that the class keeps them to itself; the same for the features' objects,
// which name it their friend.
#pragma once

#include "App/VelmoraApp.h"
#include "BirdCalls/BirdCalls.h"
#include "BirdCalls/BirdCallsFeature.h"
#include "BirdCalls/SoundScheduler.h"
#include "Boids/Boid.h"
#include "Boids/BoidsFeature.h"
#include "Cameras/CameraSwitcher.h"
#include "Cameras/CamerasFeature.h"
#include "Grass/GrassFeature.h"
#include "LeafFall/LeafFall.h"
#include "LeafFall/LeafFallFeature.h"
#include "Leaves/LeavesFeature.h"
#include "Leaves/LeavesGroups.h"
#include "Scene/Glow/Glow.h"
#include "Scene/NoiseModifiers.h"
#include "SunRays/SunRay.h"
#include "SunRays/SunRays.h"
#include "SunRays/SunRaysFeature.h"
#include "Woodland/WoodlandContext.h"

#include <string>
#include <vector>

// Holds no state and is never instantiated. Most field accessors return a reference to the live
// member, so a test's write changes the application itself, and the reference must not outlive the
// application.
struct CVelmoraAppTestAccess {
    // The deduced return type spares the tests from naming the table's type; the const reference
    // keeps them from changing the steps.
    static const auto& SetupSteps() { return CVelmoraApp::kSetupSteps; }
    static const auto& ApplySteps() { return CVelmoraApp::kApplySteps; }
    // A name the row's kind of values declares (placeholders and all), to edit under it.
    static std::string NameOfRow(const CVelmoraApp::ApplyStep& step) { return step.values().GetNames().front(); }
    // The member itself rather than what it refers to, so a test can set it as well as read it.
    static auto& FeatureStepsRun(CVelmoraApp& app) { return app.m_pFeatureStepsRun; }
    // A feature's object as the steps file's rows reach it, and the context they give its steps.
    template <class Feature> static Feature& FeatureObject(CVelmoraApp& app) { return app.m_Features.Get<Feature>(); }
    // Returned by value and asked of the application on each call, unlike the references around
    // it.
    static WoodlandContext Context(CVelmoraApp& app) { return app.Context(); }
    // An assignment through this reference stores the field and nothing more: no setting is
    // written and no apply step runs because of it. A test that wants the effect calls the step
    // itself.
    static auto& GraphicsQuality(CVelmoraApp& app) { return app.m_nGraphicsQuality; }
    static auto& GlowEnabled(CVelmoraApp& app) { return app.m_bGlowEnabled; }
    // The camera fields belong to CamerasFeature, so they are reached in two hops: FeatureObject
    // fetches the feature from the application's set, then its private member is read.
    static auto& CameraTranslationNoise(CVelmoraApp& app)
    {
        return FeatureObject<CamerasFeature>(app).m_CameraTranslationNoise;
    }
    static auto& CameraRotationNoise(CVelmoraApp& app) { return FeatureObject<CamerasFeature>(app).m_CameraRotationNoise; }
    static auto& CameraSwitcher(CVelmoraApp& app) { return FeatureObject<CamerasFeature>(app).m_CameraSwitcher; }
    // Writing the flag here changes only the flag. ToggleAdvancedMaterials below goes through the
    // application's own member instead.
    static auto& AdvancedMaterials(CVelmoraApp& app) { return app.m_bAdvancedMaterials; }
    static auto& MaterialBackups(CVelmoraApp& app) { return app.m_MaterialBackups; }
    static auto& ZFillObjects(CVelmoraApp& app) { return app.m_ZFillObjects; }
    static auto& MipMapLodBias(CVelmoraApp& app) { return app.m_fMipMapLodBias; }
    static auto& AmbientColor(CVelmoraApp& app) { return app.m_dwAmbientColor; }
    // Calls BirdCallScheduler before its definition. That compiles because member bodies are
    // handled once the class is complete and because the function states its return type; with
    // auto there, the type would not yet be deduced at this point.
    static auto& WoodpeckerScheduler(CVelmoraApp& app) { return BirdCallScheduler(app, "Woodpecker"); }
    static auto& CuckooScheduler(CVelmoraApp& app) { return BirdCallScheduler(app, "Cuckoo"); }
    // The scheduler of the bird call of that name.
    static SoundScheduler& BirdCallScheduler(CVelmoraApp& app, const std::string& name)
    {
        // Relies on the schedulers standing in the same order as kBirdCalls. The loop stops at the
        // last index without comparing that entry, so i stays in range and a name not in the table
        // yields the last call's scheduler. With three calls, an unknown name ends at i = 2.
        size_t i = 0;
        while (i + 1 < kBirdCallCount && name != kBirdCalls[i].name) ++i;
        return FeatureObject<BirdCallsFeature>(app).m_BirdCallSchedulers[i];
    }
    static auto& AmbientSound(CVelmoraApp& app) { return FeatureObject<BirdCallsFeature>(app).m_pAmbientSound; }
    // Dereferenced here, so the glow object must exist before the call. The accessors that return
    // the member as it is, such as EnvironmentMap, can be used while it is still empty.
    static auto& Glow(CVelmoraApp& app) { return *app.m_Glow; }
    static auto& EnvironmentMap(CVelmoraApp& app) { return app.m_pEnvironmentMap; }
    // Not dereferenced, so a test can check whether there is a controller at all, and sees the new
    // one after a step replaces it.
    static auto& GrassController(CVelmoraApp& app) { return FeatureObject<GrassFeature>(app).m_pGrassController; }
    static auto& GrassSurfaces(CVelmoraApp& app) { return FeatureObject<GrassFeature>(app).m_GrassSurfaces; }
    static auto& GrassSamples(CVelmoraApp& app) { return FeatureObject<GrassFeature>(app).m_GrassSamples; }
    static auto& UnitsScene(CVelmoraApp& app) { return app.m_pUnitsScene; }
    // The boids and their values live in BoidsFeature, while the bat objects and their material
    // below are fields of the application, so the two sides are reached by different routes.
    static auto& Boids(CVelmoraApp& app) { return FeatureObject<BoidsFeature>(app).m_pBoids; }
    static auto& BoidsValues(CVelmoraApp& app) { return FeatureObject<BoidsFeature>(app).m_Values; }
    static auto& BatObjects(CVelmoraApp& app) { return app.m_BatObjects; }
    static auto& BatMaterial(CVelmoraApp& app) { return app.m_pBatMaterial; }
    static auto& SunRaysEnabled(CVelmoraApp& app) { return FeatureObject<SunRaysFeature>(app).m_bSunRaysEnabled; }
    static auto& RotationObjects(CVelmoraApp& app) { return app.m_RotationObjects; }
    // SunRays and SunRay both dereference their members, so neither may be called before the
    // feature has made its objects. The enabled flag above has no such condition.
    static auto& SunRays(CVelmoraApp& app) { return *FeatureObject<SunRaysFeature>(app).m_SunRays; }
    static auto& SunRay(CVelmoraApp& app) { return *FeatureObject<SunRaysFeature>(app).m_SunRay; }
    static auto& LeafFallEnabled(CVelmoraApp& app) { return FeatureObject<LeafFallFeature>(app).m_bLeafFallEnabled; }
    // This and LeafFallNear need their objects to exist. The function's name also hides the global
    // class LeafFall inside this struct, which matters to the signatures further down.
    static auto& LeafFall(CVelmoraApp& app) { return *FeatureObject<LeafFallFeature>(app).m_LeafFall; }
    static auto& LeafFallNear(CVelmoraApp& app) { return *FeatureObject<LeafFallFeature>(app).m_LeafFallNear; }
    // Hands back the member undereferenced, so an empty controller can be tested for. Its name
    // hides the global class LeafController within the struct.
    static auto& LeafController(CVelmoraApp& app) { return FeatureObject<LeavesFeature>(app).m_pLeafController; }
    static auto& LeavesGroups(CVelmoraApp& app) { return FeatureObject<LeavesFeature>(app).m_LeavesGroups; }

    // The features' steps through the application's members that name them.
    static void InitCameras(CVelmoraApp& app) { app.InitCameras(); }
    // These forwarders add no checks and keep no order: apart from RegisterLeavesWithGlow, each
    // calls one member of the application at once. A test must first have run whatever that member
    // relies on.
    static void ApplyAspectFovScale(CVelmoraApp& app, Camera* camera) { app.ApplyAspectFovScale(camera); }
    static void UpdateCamera(CVelmoraApp& app) { app.UpdateCamera(); }
    static void InitZFill(CVelmoraApp& app, const std::vector<Scene*>& scenes) { app.InitZFill(scenes); }
    static void RenderZFill(CVelmoraApp& app) { app.RenderZFill(); }
    static void WarmUpRender(CVelmoraApp& app, const std::vector<Scene*>& scenes) { app.WarmUpRender(scenes); }
    static void SetBackgroundColor(CVelmoraApp& app, float r, float g, float b) { app.SetBackgroundColor(r, g, b); }
    static void SetMipMapLODBias(CVelmoraApp& app, float value) { app.SetMipMapLODBias(value); }
    static void SetAmbientColor(CVelmoraApp& app, float r, float g, float b) { app.SetAmbientColor(r, g, b); }
    // The list is returned by value, so the test may reorder or trim it without touching the
    // application.
    static std::vector<GeomObject*> GetListedGeomObjects(CVelmoraApp& app, const std::string& listFile, Scene* scene)
    {
        return app.GetListedGeomObjects(listFile, scene);
    }
    static void InitAmbientControl(CVelmoraApp& app, const std::vector<Scene*>& scenes)
    {
        app.InitAmbientControl(scenes);
    }
    static void SetupMaterials(CVelmoraApp& app, const std::vector<Scene*>& scenes) { app.SetupMaterials(scenes); }
    static void SetupMaterialsIfEnabled(CVelmoraApp& app, const std::vector<Scene*>& scenes)
    {
        app.SetupMaterialsIfEnabled(scenes);
    }
    static void ToggleAdvancedMaterials(CVelmoraApp& app) { app.ToggleAdvancedMaterials(); }
    static void ApplySoundSettings(CVelmoraApp& app) { app.ApplySoundSettings(); }
    static void ApplyGrassRenderSettings(CVelmoraApp& app) { app.ApplyGrassRenderSettings(); }
    static void RecreateGrass(CVelmoraApp& app) { app.RecreateGrass(); }
    static void DeleteGrass(CVelmoraApp& app) { app.DeleteGrass(); }
    static void RegisterGrassQualityKeys(CVelmoraApp& app, const std::string& layerName)
    {
        app.RegisterGrassQualityKeys(layerName);
    }
    // The surface comes first and the sample second. Both are GeomObject pointers, so swapping
    // them would still compile; the same goes for the two int arguments.
    static void CreateGrassLayer(CVelmoraApp& app, GeomObject* surface, GeomObject* sample, int sampleIndex,
            const std::string& heightMap, int quality)
    {
        app.CreateGrassLayer(surface, sample, sampleIndex, heightMap, quality);
    }
    static void InitLeaves(CVelmoraApp& app) { app.InitLeaves(); }
    static void ReleaseLeaves(CVelmoraApp& app) { app.ReleaseLeaves(); }
    // Goes straight to the feature rather than through a member of the application, so it has to
    // supply the context itself. The context is taken at the moment of the call and reflects the
    // application as it is then.
    static void RegisterLeavesWithGlow(CVelmoraApp& app)
    {
        FeatureObject<LeavesFeature>(app).RegisterLeavesWithGlow(app.Context());
    }
    static void LinkLeavesSettings(CVelmoraApp& app) { app.LinkLeavesSettings(); }
    // The leading :: is needed because the accessor LeafController above hides the class of that
    // name. The object name comes before the group; both are strings, so a swap would go unnoticed
    // by the compiler.
    static void SetupLeavesTuning(
            CVelmoraApp& app, ::LeafController* controller, const std::string& objectName, const std::string& group)
    {
        app.SetupLeavesTuning(controller, objectName, group);
    }
    static void SetupTreeLeaves(CVelmoraApp& app) { app.SetupTreeLeaves(); }
    static void ApplyBoidsSettings(CVelmoraApp& app) { app.ApplyBoidsSettings(); }
    static void UpdateBoids(CVelmoraApp& app) { app.UpdateBoids(); }
    // Taking, drawing and releasing the bats are separate calls, and none of these forwarders
    // triggers another. A test reads the result of each through BatObjects.
    static void TakeBatObjects(CVelmoraApp& app, const std::vector<Boid*>& bats) { app.TakeBatObjects(bats); }
    static void DrawBatObjects(CVelmoraApp& app) { app.DrawBatObjects(); }
    static void ReleaseBatObjects(CVelmoraApp& app) { app.ReleaseBatObjects(); }
    static void InitGlow(CVelmoraApp& app) { app.InitGlow(); }
    static void InitRotationObjects(CVelmoraApp& app) { app.InitRotationObjects(); }
    static void InitFogObjects(CVelmoraApp& app) { app.InitFogObjects(); }
    static void ApplyFogValues(CVelmoraApp& app, const std::string& prefix) { app.ApplyFogValues(prefix); }
    // Passes the texture on without adding a reference here, so the test's own reference must last
    // at least through the call.
    static void DrawTuningImage(CVelmoraApp& app, IDirect3DBaseTexture9* texture, const std::string& prefix)
    {
        app.DrawTuningImage(texture, prefix);
    }
    static void InitRays(CVelmoraApp& app) { app.InitRays(); }
    static void ApplyRaysSettings(CVelmoraApp& app) { app.ApplyRaysSettings(); }
    static void RenderRays(CVelmoraApp& app) { app.RenderRays(); }
    static void UpdateLeafFall(CVelmoraApp& app) { app.UpdateLeafFall(); }
    static void ApplyLeafFallSettings(CVelmoraApp& app) { app.ApplyLeafFallSettings(); }
    // The fall is an argument, so a test can pass an object of its own or one from the accessors
    // above, with the prefix to apply to it. The :: gets past the accessor LeafFall, which hides
    // the class.
    static void ApplyLeafFallValues(CVelmoraApp& app, ::LeafFall& fall, const std::string& prefix)
    {
        app.ApplyLeafFallValues(fall, prefix);
    }
};

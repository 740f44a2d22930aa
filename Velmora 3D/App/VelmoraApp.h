// CVelmoraApp: the player's application object, the woodland scene on the screensaver shell. It names the product,
// chooses the machine's settings defaults, loads the main and the units scene and walks the woodland's steps
// (App/WoodlandSteps.cpp): the set-up steps in a fixed order, the frame's passes, and the step a console edit re-runs.
// A feature is its folder and its rows in the steps file: the folder's feature object holds the feature's state and
// steps, gets what it needs of the application through the context (Woodland/WoodlandContext.h) and is held here
// among the features' objects, its kind unnamed; the application names each of its steps with a member that hands
// the step to the feature. The shell's sound hooks stay here and forward to the bird calls.
#pragma once

#include "App/WoodlandFeatures.h"
#include "App/WoodlandValues.h"
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "Woodland/FogValues.h"

#include <d3d9.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The features' objects are the features' own: their files include the headers they use.
class Boid;
class CRotationModifier;
class Camera;
class CSceneFileAhead;
class GeomObject;
class Glow;
class LeafController;
class LeafFall;
class Material;
struct WoodlandContext;

class CVelmoraApp : public CScreensaverApp {
public:
    explicit CVelmoraApp(const std::string& commandLine);
    ~CVelmoraApp() override;

    // --- The shell's hooks ------------------------------------------------------------------
    HRESULT Create(HINSTANCE hInstance) override;
    HRESULT FrameMove() override;
    void UpdateSounds() override;
    HRESULT LoadScene() override;
    void InitSounds() override;
    void SetDefaultSettings() override;
    void ReleaseSceneExtras() override;
    void RenderScene() override;
    // A console edit re-runs the apply steps whose values declare the name.
    void OnValueChanged(const std::string& name, float& value) override;

    // True once the first frame has started the music.
    bool IsMusicStarted() const { return m_bMusicStarted; }

    // The highest graphics quality; stored values outside 0..4 are clamped into it.
    static constexpr uint32_t kMaxGraphicsQuality = 4;

private:
    // Tests drive the set-up steps and read the state through their accessor (tests/Support).
    friend struct CVelmoraAppTestAccess;

    // --- The woodland's steps (WoodlandSteps.cpp) ----------------------------------------------------
    using Step = void (CVelmoraApp::*)();
    using SceneStep = void (CVelmoraApp::*)(const std::vector<Scene*>&);
    // A flag chosen from the graphics quality; a null gate always opens.
    using Gate = bool CVelmoraApp::*;
    // Run in table order by LoadScene; the releases run in reverse order after the last frame, whether or not the
    // gate let the set-up run. A feature's step is named after its folder.
    struct SetupStep {
        const char* name;
        std::variant<Step, SceneStep> member;
        Gate gate;
        Step release;
        // The line the log gives the step as it starts; null for the steps that say nothing.
        const char* logLine;
    };
    // A console edit of a name the kind of value set declares runs the member (TuningControl::Declarations); every
    // matching row's member runs once, in table order. A null member: the values are bound or read where they are
    // used, and an edit needs no step.
    struct ApplyStep {
        const TuningControl::CValueSet& (*values)();
        Step member;
    };
    // One frame's work in table order; a pass name marks the pass for the GPU's tools. The benchmark measures each
    // step under its name, the member's.
    struct FrameStep {
        const wchar_t* name;
        const wchar_t* pass;
        Step member;
        Gate gate;
    };
    static const std::vector<SetupStep> kSetupSteps;
    static const std::vector<ApplyStep> kApplySteps;
    static const std::vector<FrameStep> kFrameSteps;
    // A feature's step as a step of the application: the member of the feature's object, given the context (when it
    // takes one) and the arguments. Every member below that names a feature's step goes through it.
    template <auto featureMember, class... Arguments> void RunFeatureStep(Arguments&&... arguments);
    // A member that reads the tuning values under a prefix, as a step of the table with the prefix the row names.
    template <void (CVelmoraApp::*member)(const std::string&), const char* prefix> void RunWithPrefix()
    {
        (this->*member)(prefix);
    }
    // While set, each feature step run appends the compiler's name of its RunFeatureStep (GCC's __PRETTY_FUNCTION__,
    // which names the member): tests read what the tables run, as compiled.
    std::vector<std::string>* m_pFeatureStepsRun = nullptr;
    // What the features get of the application, as it stands.
    WoodlandContext Context();
    void RunSetupSteps(const std::vector<Scene*>& scenes);
    void RunFrameSteps();
    void RunReleaseSteps();

    // --- The features' steps under the application's names (WoodlandSteps.cpp) ------------------------
    // Each runs the feature's member of the same name, which does the work; the tables and the shell's hooks name
    // these.
    void InitCameras();
    void ApplyCameraSettings();
    void UpdateCamera();
    void ApplyAspectFovScale(Camera* camera);
    void InitGrass();
    void ApplyGrassRenderSettings();
    void RenderGrass();
    // Deletes the grass and builds it anew from the current values.
    void RecreateGrass();
    void DeleteGrass();
    void ReleaseGrass();
    // Not run by the player: see "What the player never runs" in the design notes.
    void RegisterGrassQualityKeys(const std::string& layerName);
    void CreateGrassLayer(
            GeomObject* surface, GeomObject* sample, int sampleIndex, const std::string& heightMap, int quality);
    void InitLeaves();
    void LinkLeavesSettings();
    void SetupLeavesTuning(LeafController* controller, const std::string& objectName, const std::string& group);
    void RenderLeaves();
    void ReleaseLeaves();
    // The scene has no "Tree_leaves" objects.
    // Not run by the player: see "What the player never runs" in the design notes.
    void SetupTreeLeaves();
    void InitRays();
    void ApplyRaysSettings();
    void RenderRays();
    void InitBoids();
    void ApplyBoidsSettings();
    void UpdateBoids();
    void InitLeafFall();
    void ApplyLeafFallSettings();
    // The values under the key prefix ("LeafFall.", "LeafFallNear.") into the fall.
    void ApplyLeafFallValues(LeafFall& fall, const std::string& prefix);
    void UpdateLeafFall();
    void InitBirdCalls();
    void ApplySoundSettings();
    void UpdateBirdCalls();

    // --- The bats drawn apart from the units scene (VelmoraBatObjects.cpp) ---------------------------------
    // The units scene draws the bats.
    // Not run by the player: see "What the player never runs" in the design notes.
    // The bats' objects leave the scene they fly in, which drew them, and draw without their own materials; each is
    // held once.
    void TakeBatObjects(const std::vector<Boid*>& bats);
    // The flock under the first bat's material, outside the scenes' render queues; the first call takes the bats.
    void DrawBatObjects();
    // After the last frame: what TakeBatObjects took out of its scene has no other owner.
    void ReleaseBatObjects();

    // --- Frame steps of the scenes themselves (VelmoraFrame.cpp) -----------------------------------------
    void ActivateCamera();
    void UpdateScenes();
    void RenderGlow();
    // Binds the background colour, the mip-map bias and the ambient colour to their tuning values.
    void BindFrameValues();
    void ReleaseGlow();

    // --- Z-fill, warm-up and lights (VelmoraZFillLights.cpp) -----------------------------------
    void InitZFill(const std::vector<Scene*>& scenes);
    // Not run by the player: see "What the player never runs" in the design notes.
    void RenderZFill();
    void WarmUpRender(const std::vector<Scene*>& scenes);
    void LinkLightSettings();
    void SetBackgroundColor(float r, float g, float b);
    void SetMipMapLODBias(float value);
    void SetAmbientColor(float r, float g, float b);

    // --- Ambient control and fog (VelmoraAmbientFog.cpp) ----------------------------------------
    // The scene's geometry objects named by the patterns of a list file, one pattern a line.
    std::vector<GeomObject*> GetListedGeomObjects(const std::string& listFile, Scene* scene);
    void InitAmbientControl(const std::vector<Scene*>& scenes);
    // The device fog from the values under the prefix, every frame ("Fog."); the cache drops unchanged states.
    void ApplyFogValues(const std::string& prefix);

    // --- A texture shown for tuning (VelmoraTuningImage.cpp) ----------------------------------------
    // Draws the texture into the screen rectangle the values under the prefix give, while "<prefix>.Enable" is not
    // 0; without a texture nothing is drawn.
    // Not run by the player: see "What the player never runs" in the design notes.
    void DrawTuningImage(IDirect3DBaseTexture9* texture, const std::string& prefix);

    // --- Materials of the bump-mapped families (VelmoraMaterials.cpp) -----------------------------
    // Not run by the player: see "What the player never runs" in the design notes.
    void SetupMaterialsIfEnabled(const std::vector<Scene*>& scenes);
    void SetupMaterials(const std::vector<Scene*>& scenes);
    // One material against every family (a name may match several).
    void SetupFamilyMaterial(Material* material);
    // Strips the main scene's materials down to plain ones, or puts back what a strip took.
    void ToggleAdvancedMaterials();
    void StripAdvancedMaterial(Material* material);
    void RestoreAdvancedMaterial(Material* material);

    // --- Music (VelmoraMusic.cpp) ----------------------------------------------------------------
    // Adds the tracks of the saved playlist, read and walked under the start's deadline; false when it was given up.
    bool AddSavedPlaylist();

    // --- Glow (VelmoraGlow.cpp) --------------------------------------------------------------------
    // The glow pass's target and blur, its sources and occluders from the list files, its tuning values.
    void InitGlow();

    // --- Rotating water (VelmoraRotationObjects.cpp) --------------------------------------------------
    void InitRotationObjects();
    // One named geometry object of the main scene turns about its own Z axis; a missing one is skipped.
    void AddRotationObject(const std::string& name);
    void ApplyRotationSpeeds();

    // --- Objects drawn without fog (VelmoraFogObjects.cpp) ------------------------------------------
    void InitFogObjects();
    void ExcludeFromFog(Scene* scene, const std::string& name);

    // What a material looked like before the advanced materials were stripped from it.
    struct MaterialBackup {
        bool bBump = false;
        bool bEnvironmentAlpha = false;
        bool bEnvironment = false;
        bool bProjection = false;
        std::string strEffectPattern;
        float fSpecularPower = 0.0f;
        float fSpecularLevel = 0.0f;
        float fDiffuseLevel = 0.0f;
        float fFresnelPower = 0.0f;
    };

    // --- Own members, in declaration order ----------------------------------------------------
    uint32_t m_nGraphicsQuality = 0;
    // The setting as stored (its integer, else 0), before it is held to the range.
    int m_nStoredGraphicsQuality = 0;
    bool m_bGlowEnabled = false;
    IDirect3DCubeTexture9* m_pEnvironmentMap = nullptr;
    bool m_bAdvancedMaterials = true;
    std::map<Material*, MaterialBackup> m_MaterialBackups;
    std::vector<GeomObject*> m_ZFillObjects;
    float m_fMipMapLodBias = 0.0f;
    D3DCOLOR m_dwAmbientColor = 0;
    std::unique_ptr<Glow> m_Glow;
    // The benchmark's glow view (VELMORA_BENCH's "glowview"): the glow object the camera is held on, and whether
    // the rectangle the glow pass works on has been logged.
    GeomObject* m_pBenchGlowAim = nullptr;
    bool m_bBenchGlowRectangleLogged = false;
    Scene* m_pUnitsScene = nullptr;
    // The bats DrawBatObjects draws, taken on its first call, and the material of the first one's first mesh.
    std::vector<GeomObject*> m_BatObjects;
    Material* m_pBatMaterial = nullptr;
    bool m_bBatObjectsTaken = false;
    // The main scene's file, parsed on a worker from the start of Create until LoadScene takes it.
    std::unique_ptr<CSceneFileAhead> m_MainSceneFileAhead;
    // The turning fountain water: each object with the modifier attached to it; neither is ever detached or freed.
    std::vector<std::pair<GeomObject*, CRotationModifier*>> m_RotationObjects;

    // The first-frame state of the fade-in: the music volume setting read once, and the music started once.
    bool m_bMusicVolumeRead = false;
    int m_nMusicVolume = 0;
    bool m_bMusicStarted = false;
    // The saved playlist was given up at the start's deadline: the embedded track loops in its place.
    bool m_bPlaylistGivenUp = false;
    // The light colours are bound once; later runs only refresh them.
    bool m_bLightsLinked = false;
    // The application's own tuning values (App/WoodlandValues.h), and the fog values it shares with the features.
    FrameValues m_FrameValues;
    FogValues m_FogValues;
    TuningControl::CSetsByKey<DeviceFogValues> m_DeviceFogValues;
    TuningControl::CSetsByKey<TuningImageValues> m_TuningImageValues;
    TuningControl::CSetsByKey<LightColorValues> m_LightValues;
    GlowSizeValues m_GlowSizeValues;
    TuningControl::CSetsByKey<RotationObjectValues> m_RotationValues;
    ZFillValues m_ZFillValues;
    TuningControl::CSetsByKey<MaterialFamilyValues> m_MaterialFamilyValues;
    TuningControl::CSetsByKey<MaterialEnvironmentValues> m_MaterialEnvironmentValues;
    TuningControl::CSetsByKey<MaterialGlowValues> m_MaterialGlowValues;
    // The features' objects, last: they go first, before what they registered with.
    WoodlandFeatures m_Features;
};

// The scene's geometry object of that name; a missing one is logged (VelmoraZFillLights.cpp).
GeomObject* FindGeomObjectOrLog(Scene* scene, const char* name);

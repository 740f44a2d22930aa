// The half of a material that owns its texture maps and turns the maps it has
// into a chosen effect and technique: the effect is copied into this object
// (and, for a meta effect, expanded and compiled here by the material), the
// per-map and automatic variables are bound to the technique and refreshed
// before every pass, and a technique named "OmniPass" draws the material as
// an ambient base plus the technique's passes once per enabled light.
#pragma once

#include "Engine/Effect/Effect.h"
#include "Scene/Material/MapSlots.h"
#include "Scene/Material/MapVariableBinding.h"
#include "Graphics/TexMap/EnvironmentMap.h"
#include "Graphics/TexMap/MapKinds.h"
#include "Utils/Timer.h"

#include <d3dx9math.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CResourceManager;
class Material;
class SceneTextureCache;
namespace ScenePack {
class Material;
}

// An automatic variable of the chosen technique and the id of its value.
struct AutoVariableBinding {
    EffectVariablePtr variable;
    int32_t id;
    // The light-array forms' values; the variable points into them, so each
    // binding has its own (two bindings of one id may differ in length).
    std::vector<D3DXVECTOR4> arrayValues;
};

class MaterialEffect : public Effect {
public:
    explicit MaterialEffect(Material* owner);
    ~MaterialEffect();
    MaterialEffect(const MaterialEffect&) = delete;
    MaterialEffect& operator=(const MaterialEffect& other);

    // --- Maps -------------------------------------------------------------------
    void InitMapTable();
    // Loads the record's maps through the scene's texture cache and enables
    // the slots that got a texture.
    void SetupMaps(const ScenePack::Material& record, const TextureImageMap& images, SceneTextureCache* scene);
    bool IsMapEnabled(int slot) const;
    void SetMapEnabled(int slot, bool enabled);
    void SetMapFrameRate(unsigned rate, int slot);
    bool HasAlphaMap() const { return IsMapEnabled(Map::DiffuseAlpha) || IsMapEnabled(Map::Alpha); }
    std::pair<uint32_t, int> GetEnabledMapMask() const;
    const std::vector<MapSlot>& GetSlots() const { return m_slots; }

    DiffuseMap* GetDiffuseMap() { return &m_diffuse; }
    DiffuseMap* GetDiffuse2Map() { return &m_diffuse2; }
    DiffuseMap* GetDiffuse3Map() { return &m_diffuse3; }
    DiffuseMap* GetBumpMap() { return &m_bump; }
    EnvironmentMap* GetEnvironmentMap() { return &m_environment; }
    AlphaMap* GetAlphaMap() { return &m_alpha; }
    LightMap* GetLightMap() { return &m_light; }
    DiffuseAlphaMap* GetDiffuseAlphaMap() { return &m_diffuseAlpha; }
    AlphaMap* GetEnvAlphaMap() { return &m_envAlpha; }
    ProjectionMap* GetProjectionMap() { return &m_projection; }
    EnvironmentMap* GetSpecularMap() { return &m_specular; }

    // --- Effect and technique choice ------------------------------------------
    void SelectEffect();
    void Reselect();
    void SelectTechnique();
    bool SelectTechniqueByName(const std::string& name);
    void BindMapVariables();
    void UpdatePassVariables(int lightIndex);
    // Points a Lua-table entry named after an enabled slot + "TexCoordIndex"
    // at that slot's coordinate set; true when a slot matched.
    bool BindTexCoordIndexVariable(std::pair<const std::string, int32_t*>& entry);
    void CheckTexCoordIndices();

    // --- Drawing ----------------------------------------------------------------
    void BeginPass(int pass);
    int GetPassCount();
    bool NeedsTangents() const;

    // --- Automatic variables -----------------------------------------------------
    void BindAutoVariables(Technique& technique, std::vector<AutoVariableBinding>& list);
    void UpdateAutoVariables(int lightIndex);
    const std::vector<AutoVariableBinding>& GetAutoVariables() const { return m_autoVariables; }

    // --- Per-light passes --------------------------------------------------------
    void BindLightVariables();
    void SelectAmbientEffect();
    void BindAmbientVariables();
    int LightIndexForPass(int pass) const;
    int PassInTechnique(int pass) const;
    void SetupAdvancedLighting(int pass);
    void BeginAmbientPass(CResourceManager* cache, int pass);
    void BindLightValues(int slot);
    bool IsOmniPass() const { return m_bOmniPass; }
    bool EnableOmniPass()
    {
        m_bOmniPass = true;
        return true;
    }
    Effect* GetAmbientEffect() const { return m_pAmbientEffect; }
    Technique* GetAmbientTechnique() { return &m_ambientTechnique; }
    void SetAmbientEffectPattern(const std::string& pattern) { m_ambientPattern = pattern; }
    const std::string& GetAmbientEffectPattern() const { return m_ambientPattern; }

    // --- Settings and flags -----------------------------------------------------
    void SetEffectPattern(const std::string& pattern) { m_effectPattern = pattern; }
    const std::string& GetEffectPattern() const { return m_effectPattern; }
    // The chosen technique (null until chosen); the indexed form is the Effect's.
    Technique* GetTechnique() const { return m_pTechnique; }
    using Effect::GetTechnique;
    CLocalTimer* GetTimer() { return &m_timer; }
    void SetOwner(Material* owner) { m_pOwner = owner; }
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }
    void SetDevice(IDirect3DDevice9* device) { m_pDevice = device; }
    bool IsFound() const { return m_bFound; }
    bool IsValid() const { return m_bValid; }
    void ClearValid() { m_bValid = false; }
    bool IsEffectChanged() const { return m_bEffectChanged; }
    void ClearEffectChanged() { m_bEffectChanged = false; }
    bool IsRecompileNeeded() const { return m_bRecompileNeeded; }
    void ClearRecompileNeeded() { m_bRecompileNeeded = false; }

    // The name of the scene object being drawn, for the missing-effect message;
    // the scene model sets it as it draws.
    static void SetCurrentObjectName(const std::string& name);

private:
    // The automatic variables of the effect's own values: its maps' alpha and kinds, the normalisation cube
    // map and its timer.
    void UpdateOwnVariable(EffectVariable& variable, int id);
    // Drops the chosen technique and every binding into it (its variables go with it).
    void ForgetTechniqueBindings();
    // The ambient technique's "Diffuse" takes the diffuse or diffuse-alpha map.
    bool HasAmbientDiffuse() const { return IsMapEnabled(Map::DiffuseAlpha) || IsMapEnabled(Map::Diffuse); }
    std::string OwnerName() const;
    void LogSlotNames() const;
    Map* SlotMap(int slot) const { return m_slots[slot].map; }

    bool m_bFound = false;
    bool m_bEffectChanged = false;
    bool m_bLogOnce = true;
    std::string m_effectPattern = "Basic.*";
    Technique* m_pTechnique = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    CResourceManager* m_pCache;
    Material* m_pOwner;
    CLocalTimer m_timer;
    std::vector<MapSlot> m_slots;
    DiffuseMap m_diffuse;
    DiffuseMap m_diffuse2;
    DiffuseMap m_diffuse3;
    AlphaMap m_alpha;
    LightMap m_light;
    EnvironmentMap m_environment;
    DiffuseAlphaMap m_diffuseAlpha;
    AlphaMap m_envAlpha;
    ProjectionMap m_projection;
    DiffuseMap m_bump;
    EnvironmentMap m_specular;
    std::vector<MapVariableBinding> m_mapBindings;
    std::vector<AutoVariableBinding> m_autoVariables;
    std::map<std::string, int32_t> m_autoNames;

    bool m_bOmniPass = false;
    Effect* m_pAmbientEffect = nullptr; // the effect manager's
    Technique m_ambientTechnique;
    // LightPosition, LightMaterialDiffuse, LightMaterialAmbient,
    // LightMaterialSpecular, LightRangeValues, LightAttenuations, LightRange,
    // ShaderLightParameters.
    EffectVariablePtr m_lightVariables[8];
    MapVariableBinding m_ambientDiffuse;
    MapVariableBinding m_ambientLight;
    EffectVariablePtr m_ambientTextureFactor;
    MapVariableBinding m_ambientEnvironment;
    MapVariableBinding m_ambientBump;
    MapVariableBinding m_ambientEnvAlpha;
    std::string m_ambientPattern = "Basic.*";

    int32_t m_passCount = 0;
    bool m_bValid = false;
    bool m_bRecompileNeeded = false;
    std::map<int32_t, int32_t> m_texCoordTable;
    std::string m_selectedTechniqueName;
};

// The process-wide depth bias (0.001 at start) of every per-light pass after the first; the application binds its
// setter to a tuning value.
void SetMultipassDepthBias(float bias);
float GetMultipassDepthBias();

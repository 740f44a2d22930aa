// One surface description of a scene: the fixed-function colour block, name,
// two-sided flag and alpha reference, its maps with the effect and technique
// chosen for them (its MaterialEffect), the static variables that drive meta
// effects and the scene file's JSON metadata. Every change that can alter the
// effect choice marks the material dirty; the next query resolves it again.
#pragma once

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/MaterialEffect.h"

#include <nlohmann/json.hpp>

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class TuningControl;

// The blends of a material's diffuse colour with its diffuse map, named by
// the metadata key "diffuseMixMode".
enum MaterialDiffuseMixMode {
    MixNone = 0,
    MixMultiply = 1,
    MixOverlay = 2,
    MixAdd = 3,
    MixColor = 4,
};

MaterialDiffuseMixMode DiffuseMixModeFromName(const std::string& name);

// A value that meta-effect text and techniques read by name.
struct StaticVariable {
    EffectVariablePtr variable;
    bool accessed = false;
    int32_t value = 0;
};

class Material : public EffectUpdateObserver, public TechniqueUser {
public:
    Material();
    Material(const ScenePack::Material& record, const TextureImageMap& images, SceneTextureCache* scene);
    Material(const Material& source, const std::string& newName);
    ~Material() override;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // --- Per draw -----------------------------------------------------------------
    int GetPassCount();
    HRESULT BeginPass(IDirect3DDevice9* device, int pass);
    Technique* GetTechnique() final;
    Technique* GetAmbientTechnique();
    bool NeedsTangents() const { return m_effect.NeedsTangents(); }

    // --- Resolution -----------------------------------------------------------------
    void UpdateEffect();
    void CompileEffect();
    void BindStaticVariables();
    void OnEffectUpdated(const EffectPtr& effect) override;
    bool IsDirty() const { return m_bDirty; }

    // --- Settings and queries -----------------------------------------------------
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const D3DMATERIAL9& GetColors() const { return m_colors; }
    void SetColors(const D3DMATERIAL9& colors) { m_colors = colors; }
    bool IsTwoSided() const { return m_twoSided != 0; }
    void SetAlphaRef(unsigned long alphaRef) { m_alphaRef = (uint32_t)alphaRef; }
    unsigned long GetAlphaRef() const { return m_alphaRef; }
    void SetEffectPattern(const std::string& pattern);
    void SetAmbientEffectPattern(const std::string& pattern);
    const std::string& GetEffectPattern() const { return m_effect.GetEffectPattern(); }
    void SetMapEnabled(int slot, bool enabled);
    bool IsMapEnabled(int slot) const { return m_effect.IsMapEnabled(slot); }
    void SetMapFrameRate(unsigned rate, int slot) { m_effect.SetMapFrameRate(rate, slot); }
    bool HasAlphaMap() const { return m_effect.HasAlphaMap(); }
    std::pair<uint32_t, int> GetEnabledMapMask() const { return m_effect.GetEnabledMapMask(); }
    bool IsOmniPass() const { return m_effect.IsOmniPass(); }
    CLocalTimer* GetTimer() { return m_effect.GetTimer(); }
    void SetMixType(int value);
    void RegisterTuningValues(TuningControl* tuning, const std::string& prefix);
    bool SelectTechniqueByName(const std::string& name);
    void Dump() const;

    MaterialEffect& GetMaterialEffect() { return m_effect; }
    const std::map<std::string, StaticVariable>& GetStaticVariables() const { return m_staticVariables; }
    const LuaVariableTable& GetLuaVariables() const { return m_luaVariables; }
    const nlohmann::json& GetMetadata() const { return m_metadata; }

private:
    void ApplyDiffuseMixMode();
    // Creates the variable when absent, marks it accessed when asked and sets
    // its value; a changed value of an accessed variable marks the material.
    void SetStaticValue(const std::string& name, int32_t value, bool markAccessed);

    D3DMATERIAL9 m_colors = {};
    std::string m_name;
    uint32_t m_twoSided = 0;
    MaterialEffect m_effect;
    uint32_t m_alphaRef = 0;
    std::map<std::string, StaticVariable> m_staticVariables;
    bool m_bPassCountOverride = false;
    int32_t m_passCountOverride = 0;
    LuaVariableTable m_luaVariables;
    bool m_bDirty = true;
    nlohmann::json m_metadata;
};

// A default material with every colour and the power 0 (the glow's occluders).
Material* CreateDefaultMaterial();
// The process-wide switch of the compiled-meta-effect dump (off).
void SetDumpCompiledMetaEffects(bool dump);

// Scene: the tuning values of its lights and materials, bound to them while
// the scene lives.
#include "Scene/Scene.h"

#include <functional>

#include "Scene/Light.h"
#include "Scene/SceneMaterials.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/TuningControl/TuningControl.h"

// Publishes the lights' and materials' values to a tuning control and routes changes back to them.
// RegisterTuningValues stores the control and prefix, then binds lights and materials;
// OnEffectUpdated uses the stored pair to register the materials again, and UnbindTuningValues
// releases the bindings. A non-null m_pTuning marks the scene as bound. The light setters capture
// raw Light pointers, so they must be unbound before the lights are deleted.
std::string MakeTuningName(const std::string& name)
{
    std::string tuning = name;
    for (char& c : tuning)
        if (c == ' ' || c == '.') c = '_';
    return tuning;
}

void Scene::RegisterTuningValues(TuningControl* tuning, const std::string& prefix)
{
    if (!tuning) return;
    EffectManager* effects = EffectManager::GetInstance(Storage::GetMainStorage());
    // Moves the scene behind the materials loaded so far.
    effects->RemoveObserver(this);
    effects->AddObserver(this);
    // Unbinding needs the old control and prefix, so it runs before both are overwritten.
    if (m_pTuning && m_pTuning != tuning) UnbindTuningValues();
    m_pTuning = tuning;
    m_strTuningPrefix = prefix;
    RegisterLightTuningValues(prefix, tuning);
    RegisterMaterialTuningValues(prefix, tuning);
}

void Scene::RegisterLightTuningValues(const std::string& prefix, TuningControl* tuning)
{
    // The lights' values go by the prefix without its closing '.'.
    const std::string scene = !prefix.empty() && prefix.back() == '.' ? prefix.substr(0, prefix.size() - 1) : prefix;
    for (Light* light : m_Lights) {
        const D3DLIGHT9& l = light->m_Light;
        // With prefix "Hall." and a light named "Lamp 1.a", the values go under scene "Hall" and
        // name "Lamp_1_a".
        LightTuningValues& values = m_LightValues.Of(scene, MakeTuningName(light->GetName()));
        values.attenuation.StartAt({l.Attenuation0, l.Attenuation1, l.Attenuation2});
        values.range.StartAt(light->GetEffectiveRange());
        values.enabled.StartAt(true);
        values.shaderAttenuationSmooth.StartAt(light->GetShaderAttenuationSmooth());
        values.color.StartAt(l.Diffuse.r, l.Diffuse.g, l.Diffuse.b);
        values.Bind(*tuning);
        values.attenuation.Bind([light](float c, float l1, float q) { light->SetAttenuation(c, l1, q); });
        values.range.Bind([light](float v) { light->SetEffectiveRange(v); });
        values.shaderAttenuationSmooth.Bind([light](float v) { light->SetShaderAttenuationSmooth(v); });
        values.enabled.Bind([light](bool on) {
            if (on)
                light->Enable();
            else
                light->Disable();
        });
        // One colour drives both diffuse and specular; its starting value comes from diffuse
        // alone.
        values.color.Bind([light](float r, float g, float b) {
            light->SetDiffuseRGB(r, g, b);
            light->SetSpecularRGB(r, g, b);
        });
    }
}

void Scene::RegisterMaterialTuningValues(const std::string& prefix, TuningControl* tuning)
{
    for (const auto& entry : m_Materials)
        RegisterSceneMaterialTuningValues(
                entry.second, tuning, prefix + "Materials." + MakeTuningName(entry.first) + ".");
    // For example, "Hall.Materials.bump_brick_01.Gloss" maps to "BumpMaterials.brick.Gloss", so
    // bump materials with the same middle word share one name.
    tuning->AddNameAlias(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");
}

void Scene::OnEffectUpdated(const EffectPtr&)
{
    if (!m_pTuning) return;
    m_pTuning->NotifyAll();
    // The light setters hold nothing of an effect, so only the materials are registered again.
    RegisterMaterialTuningValues(m_strTuningPrefix, m_pTuning);
}

// The setters point at this scene's lights and materials: none may stay bound
// once the scene is gone.
void Scene::UnbindTuningValues()
{
    if (!m_pTuning) return;
    m_LightValues.ForEach([](LightTuningValues& values) { values.Unbind(); });
    m_pTuning->UnbindPrefix(m_strTuningPrefix + "Materials.");
    // These aliased names don't start with the scene's prefix, so the call above can't reach them.
    if (!m_Materials.empty()) m_pTuning->UnbindPrefix("BumpMaterials.");
    m_pTuning = nullptr;
}

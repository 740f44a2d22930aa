// Scene: the tuning values of its lights and materials, bound to them while
// the scene lives.
#include "Scene/Scene.h"

#include <functional>

#include "Scene/Light.h"
#include "Scene/SceneMaterials.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/TuningControl/TuningControl.h"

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
    if (m_pTuning && m_pTuning != tuning) UnbindTuningValues();
    m_pTuning = tuning;
    m_strTuningPrefix = prefix;
    RegisterLightTuningValues(prefix, tuning);
    RegisterMaterialTuningValues(prefix, tuning);
}

void Scene::RegisterLightTuningValues(const std::string& prefix, TuningControl* tuning)
{
    for (Light* light : m_Lights) {
        const std::string base = prefix + MakeTuningName(light->GetName()) + ".";
        const D3DLIGHT9& l = light->m_Light;
        tuning->GetValue(base + "AttenuationConst", l.Attenuation0);
        tuning->GetValue(base + "AttenuationLinear", l.Attenuation1);
        tuning->GetValue(base + "AttenuationQuadratic", l.Attenuation2);
        tuning->GetValue(base + "Range", light->GetEffectiveRange());
        tuning->GetValue(base + "Enable", 1.0f);
        tuning->GetValue(base + "ShaderAttenuationSmooth", light->GetShaderAttenuationSmooth());
        tuning->BindValue3(base + "AttenuationConst", base + "AttenuationLinear", base + "AttenuationQuadratic",
                [light](float c, float l1, float q) { light->SetAttenuation(c, l1, q); });
        tuning->BindValue(base + "Range", [light](float v) { light->SetEffectiveRange(v); });
        tuning->BindValue(base + "ShaderAttenuationSmooth", [light](float v) { light->SetShaderAttenuationSmooth(v); });
        tuning->BindValue(base + "Enable", [light](float v) {
            if (v > 0.5f)
                light->Enable();
            else
                light->Disable();
        });
        tuning->GetValue(base + "Color.r", l.Diffuse.r);
        tuning->GetValue(base + "Color.g", l.Diffuse.g);
        tuning->GetValue(base + "Color.b", l.Diffuse.b);
        tuning->BindValue3(base + "Color.r", base + "Color.g", base + "Color.b", [light](float r, float g, float b) {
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
    tuning->AddNameAlias(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");
}

void Scene::OnEffectUpdated(const EffectPtr&)
{
    if (!m_pTuning) return;
    m_pTuning->NotifyAll();
    RegisterMaterialTuningValues(m_strTuningPrefix, m_pTuning);
}

// The setters point at this scene's lights and materials: none may stay bound
// once the scene is gone.
void Scene::UnbindTuningValues()
{
    if (!m_pTuning) return;
    for (Light* light : m_Lights) m_pTuning->UnbindPrefix(m_strTuningPrefix + MakeTuningName(light->GetName()) + ".");
    m_pTuning->UnbindPrefix(m_strTuningPrefix + "Materials.");
    if (!m_Materials.empty()) m_pTuning->UnbindPrefix("BumpMaterials.");
    m_pTuning = nullptr;
}

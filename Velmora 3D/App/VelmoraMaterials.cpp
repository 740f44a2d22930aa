// Material set-up for bump-mapped materials of the metal and plastic families: their effect patterns, the
// environment cube for environment materials, and their tuning values (App/WoodlandValues.h) bound to their effect
// variables.
// The woodland has no such material; the set-up is kept for scenes that do.
#include "App/VelmoraApp.h"

#include "App/MaterialVariables.h"
#include "Scene/Material/Material.h"
#include "Graphics/TexMap/EnvironmentMap.h"
#include "Graphics/TexMap/Map.h"
#include "Engine/Effect/Technique.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"

#include <cctype>
#include <regex>
#include <set>

namespace {

// Picks materials by name and by an enabled bump map, gives them effect patterns and an
// environment cube, and binds tuning values to their effect variables through callbacks that hold
// the raw Material pointer, so a material must outlive its bindings. Separately, a toggle strips
// four maps and the effect pattern from the main scene's materials and puts them back. The two
// halves share m_bAdvancedMaterials, which gates the set-up and which the toggle flips. The strip
// fills m_MaterialBackups and the restore reads it, so only a material stripped before can be
// restored.
const char* const kFamilies[]
        = {"Metal_lm", "Plastic_lm", "Metalenv_lm", "Plasticenv_lm", "Metal", "Plastic", "Metalenv", "Plasticenv"};

// The whole name has to fit, since regex_match does not search inside it; that is why the patterns
// passed in carry .* at their ends. Matching is case-sensitive, so Env in a name does not count as
// env.
bool WholeMatch(const std::string& name, const std::string& pattern)
{
    return std::regex_match(name, std::regex(pattern, std::regex::ECMAScript));
}

// The word after the material name's first "_", first letter upper case (Stone_lamp_lm: Lamp): the glow's values go
// by it.
std::string GlowWord(const std::string& materialName)
{
    const size_t first = materialName.find('_');
    std::string word = first == std::string::npos ? materialName : materialName.substr(first + 1);
    // With no second underscore find gives npos and substr keeps the rest: Metal_glow becomes
    // Glow. A name without any underscore is used whole.
    word = word.substr(0, word.find('_'));
    if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

} // namespace

// Not run by the player: see "What the player never runs" in the design notes.
void CVelmoraApp::SetupMaterialsIfEnabled(const std::vector<Scene*>& scenes)
{
    if (m_bAdvancedMaterials) SetupMaterials(scenes);
}

void CVelmoraApp::SetupMaterials(const std::vector<Scene*>& scenes)
{
    // One set serves all scenes, so a material met twice, in one scene or in two, is set up once
    // and its callbacks are not bound a second time.
    std::set<Material*> processed;
    for (Scene* scene : scenes) {
        if (!scene) continue;
        for (int index = 0; index < scene->GetMaterialCount(); ++index) {
            Material* material = scene->GetMaterialByIndex(index);
            if (!material || !processed.insert(material).second) continue;
            SetupFamilyMaterial(material);
        }
    }
}

void CVelmoraApp::SetupFamilyMaterial(Material* material)
{
    const std::string& name = material->GetName();
    for (const char* family : kFamilies) {
        // The family word must be followed directly by an underscore: Metal_lm_door fits Metal_lm
        // and also Metal, while Metalenv_door fits Metalenv but not Metal. Without an enabled bump
        // map the material is left as it is.
        if (!WholeMatch(name, std::string(".*") + family + "_.*") || !material->IsMapEnabled(Map::Bump)) continue;
        const bool glow = WholeMatch(name, ".*glow.*");
        const bool env = WholeMatch(name, ".*env.*");
        // The map is switched on before the environment test further down, which also takes in
        // materials whose environment map was on already.
        if (env) {
            material->GetMaterialEffect().GetEnvironmentMap()->SetCubeTexture(m_pEnvironmentMap);
            material->SetMapEnabled(Map::Environment, true);
        }
        material->SetEffectPattern("Basic.*2\\.0");
        const MaterialFamilyValues& values = m_MaterialFamilyValues.For(m_TuningControl, family);
        // Replaces the plain pattern just set; the ambient pattern is set here too, which is why
        // the environment branch leaves it alone for glow materials.
        if (glow) {
            material->SetEffectPattern("Basic.*Glow2\\.0");
            material->SetAmbientEffectPattern("Ambient.*Glow2\\.0");
        }
        if (material->IsMapEnabled(Map::Environment)) {
            if (!glow) material->SetAmbientEffectPattern("Ambient.*2\\.0");
            const TuningControl::CNumber& fresnel
                    = m_MaterialEnvironmentValues.For(m_TuningControl, family).fresnelPower;
            fresnel.Bind([material](float x) { SetAmbientMaterialScalar(material, "FresnelPower", x); });
            fresnel.Bind([material](float x) { SetMaterialScalar(material, "FresnelPower", x); });
        }
        if (glow) {
            const MaterialGlowValues& glowValues = m_MaterialGlowValues.For(m_TuningControl, GlowWord(name));
            glowValues.brightness.Bind(
                    [material](float x) { SetAmbientMaterialScalar(material, "GlowBrightness", x); });
            glowValues.brightness.Bind([material](float x) { SetMaterialScalar(material, "GlowBrightness", x); });
            glowValues.color.Bind([material](float r, float g, float b) {
                SetAmbientMaterialVariable(material, "GlowColor", r, g, b, 1.0f);
            });
        }
        values.specularPower.Bind([material](float x) { SetMaterialScalar(material, "SpecularPower", x); });
        values.specularLevel.Bind([material](float x) { SetMaterialScalar(material, "SpecularLevel", x); });
        values.diffuseLevel.Bind([material](float x) { SetMaterialScalar(material, "DiffuseLevel", x); });
    }
}

// The flag flips first and decides the direction for every mesh. Switching off empties the backups
// before the loop, so the strip records the present state rather than that of an earlier round;
// switching on leaves them in place, since the restore reads them. Without a main scene no
// material is touched.
void CVelmoraApp::ToggleAdvancedMaterials()
{
    m_bAdvancedMaterials = !m_bAdvancedMaterials;
    if (!m_bAdvancedMaterials) m_MaterialBackups.clear();
    if (!m_pMainScene) return;
    for (GeomObject* object : m_pMainScene->GetGeomObjectsMatching(".*")) {
        for (unsigned index = 0; index < object->GetMeshCount(); ++index) {
            Mesh* mesh = object->GetMesh(index);
            Material* material = mesh ? mesh->GetMaterial() : nullptr;
            if (!material) continue;
            if (m_bAdvancedMaterials)
                RestoreAdvancedMaterial(material);
            else
                StripAdvancedMaterial(material);
        }
    }
}

void CVelmoraApp::StripAdvancedMaterial(Material* material)
{
    // A material shared by several meshes is backed up once, from its state before this strip.
    if (m_MaterialBackups.find(material) == m_MaterialBackups.end()) {
        MaterialBackup backup;
        backup.bBump = material->IsMapEnabled(Map::Bump);
        backup.bEnvironmentAlpha = material->IsMapEnabled(Map::EnvAlpha);
        backup.bEnvironment = material->IsMapEnabled(Map::Environment);
        backup.bProjection = material->IsMapEnabled(Map::Projection);
        backup.strEffectPattern = material->GetEffectPattern();
        backup.fSpecularPower = GetMaterialScalar(material, "SpecularPower");
        backup.fSpecularLevel = GetMaterialScalar(material, "SpecularLevel");
        backup.fDiffuseLevel = GetMaterialScalar(material, "DiffuseLevel");
        backup.fFresnelPower = GetMaterialScalar(material, "FresnelPower");
        m_MaterialBackups[material] = backup;
    }
    // Must come after the backup, which would otherwise record these maps as off.
    for (int slot : {Map::Bump, Map::EnvAlpha, Map::Environment, Map::Projection}) material->SetMapEnabled(slot, false);
    material->SetEffectPattern("Basic.*");
}

void CVelmoraApp::RestoreAdvancedMaterial(Material* material)
{
    // A material never stripped has nothing to go back to: emptying its maps and effect would break it.
    const auto found = m_MaterialBackups.find(material);
    if (found == m_MaterialBackups.end()) return;
    const MaterialBackup& backup = found->second;
    material->SetMapEnabled(Map::Bump, backup.bBump);
    material->SetMapEnabled(Map::EnvAlpha, backup.bEnvironmentAlpha);
    material->SetMapEnabled(Map::Environment, backup.bEnvironment);
    material->SetMapEnabled(Map::Projection, backup.bProjection);
    // Set before the techniques are asked for below, so that the values are written to those the
    // material reports with its restored pattern.
    material->SetEffectPattern(backup.strEffectPattern);
    if (Technique* technique = material->GetTechnique()) {
        const float power = backup.fSpecularPower, level = backup.fSpecularLevel, diffuse = backup.fDiffuseLevel;
        // The scalar fills all four components: a power of 20 is written as 20, 20, 20, 20.
        technique->SetVariableVector("SpecularPower", power, power, power, power);
        technique->SetVariableVector("SpecularLevel", level, level, level, level);
        technique->SetVariableVector("DiffuseLevel", diffuse, diffuse, diffuse, diffuse);
        const float fresnel = backup.fFresnelPower;
        technique->SetVariableVector("FresnelPower", fresnel, fresnel, fresnel, fresnel);
    }
    if (Technique* ambient = material->GetAmbientTechnique()) {
        const float fresnel = backup.fFresnelPower;
        ambient->SetVariableVector("FresnelPower", fresnel, fresnel, fresnel, fresnel);
    }
}

// Materials: construction from a scene-file record, the default and copied
// materials, the metadata's diffuse mix mode and the plain settings.
#include "Scene/Material/Material.h"

#include <algorithm>

#include "Graphics/ResourceManager.h"
#include "Scene.pb/Scene.pb.h"
#include "Scene/ColorRecord.h"
#include "Scene/SceneLimits.h"
#include "Utils/Log.h"

// Builds materials from a scene record, from defaults or from another material, and applies the
// settings that influence their effect. A record's colours and metadata are read first, then its
// maps are loaded into m_effect, and last the metadata's "diffuseMixMode" may replace the effect
// pattern and set the static variable "MatDiffMixType". Setters that can alter the effect choice
// set m_bDirty instead of choosing an effect themselves; the copy constructor does select one at
// once. Mode names match exactly, and an unknown one counts as MixNone.
MaterialDiffuseMixMode DiffuseMixModeFromName(const std::string& name)
{
    if (name == "MULTIPLY") return MixMultiply;
    if (name == "OVERLAY") return MixOverlay;
    if (name == "ADD") return MixAdd;
    if (name == "COLOR") return MixColor;
    return MixNone;
}

Material::Material() : m_effect(this)
{
    m_twoSided = 1;
    m_colors.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_colors.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
}

namespace {

// Counts brackets in the raw text, so the depth is known before the parser runs. {"a":[1]} gives
// 2, while brackets inside strings do not count. Malformed text is not rejected here; the parse
// does that.
int MetadataNestingDepth(const std::string& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and a bracket behind it still counts as text.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

// The name is set first because the metadata messages print it. With a null scene the material is
// still built, but without maps.
Material::Material(const ScenePack::Material& record, const TextureImageMap& images, SceneTextureCache* scene)
    : m_effect(this)
{
    m_name = record.name();
    m_colors.Diffuse = ToColor(record.diffuse());
    m_colors.Ambient = ToColor(record.ambient());
    m_colors.Specular = ToColor(record.specular());
    m_colors.Emissive = ToColor(record.emissive());
    m_colors.Power = record.power();
    // Text nested exactly kMaxMetadataNesting deep is still parsed; one level more drops it and
    // leaves m_metadata a JSON null.
    if (record.has_metadata() && MetadataNestingDepth(record.metadata()) > kMaxMetadataNesting) {
        LogPrintf(&MainLog, "Material %s: metadata ignored, it nests deeper than %d levels\n", m_name.c_str(),
                kMaxMetadataNesting);
    } else if (record.has_metadata()) {
        // Damaged metadata must not take the scene down: the material loads
        // as one without metadata.
        try {
            m_metadata = nlohmann::json::parse(record.metadata());
        } catch (const nlohmann::json::exception& error) {
            LogPrintf(&MainLog, "Material %s: metadata ignored, it is not valid JSON: %s\n", m_name.c_str(),
                    error.what());
            m_metadata = nullptr;
        }
    }
    m_alphaRef = record.has_alpharef() ? (uint32_t)record.alpharef() : 0;
    // A record without the flag gives a one-sided material, unlike the default constructor, which
    // sets two-sided.
    m_twoSided = record.has_twosided() && record.twosided() ? 1 : 0;
    m_effect.SetupMaps(record, images, scene);
    m_bPassCountOverride = false;
    m_bDirty = true;
    ApplyDiffuseMixMode();
}

// Copies the values, then repairs what still refers to the source: the effect's owner and the
// pointers in the Lua table. The name passed in replaces the source's only at the end.
Material::Material(const Material& source, const std::string& newName) : m_effect(this)
{
    m_colors = source.m_colors;
    m_name = source.m_name;
    m_twoSided = source.m_twoSided;
    m_effect = source.m_effect;
    m_alphaRef = source.m_alphaRef;
    m_staticVariables = source.m_staticVariables;
    m_bPassCountOverride = source.m_bPassCountOverride;
    m_passCountOverride = source.m_passCountOverride;
    m_luaVariables = source.m_luaVariables;
    m_bDirty = source.m_bDirty;
    m_metadata = source.m_metadata;
    // The source may not have been given a device yet; the copy then takes the resource manager's.
    if (!m_effect.GetDevice()) m_effect.SetDevice(CResourceManager::Instance()->GetDevice());
    m_effect.SelectEffect();
    // The effect's assignment copied the source's owner pointer, which would dangle once the
    // source is deleted.
    m_effect.SetOwner(this);
    m_effect.InitMapTable();
    // The copied entries still point into the source: point them at this
    // material's own values.
    for (auto& entry : m_luaVariables) {
        // Cleared first, so a name that matches neither a slot nor a static variable ends up null
        // instead of pointing into the source. An enabled slot's coordinate index wins over a
        // static variable of the same name.
        entry.second = nullptr;
        if (m_effect.BindTexCoordIndexVariable(entry)) continue;
        auto found = m_staticVariables.find(entry.first);
        if (found != m_staticVariables.end() && found->second.variable) entry.second = &found->second.value;
    }
    m_name = newName;
    m_bPassCountOverride = false;
    // The effect's assignment dropped the technique, so the copy has to be resolved again whatever
    // the source's state was.
    m_bDirty = true;
}

Material::~Material() = default;

// The zeroed block replaces the white diffuse and ambient of the default constructor; two-sided
// stays set. The caller owns the result.
Material* CreateDefaultMaterial()
{
    Material* material = new Material();
    material->SetColors(D3DMATERIAL9());
    return material;
}

void Material::ApplyDiffuseMixMode()
{
    if (!m_metadata.is_object()) return;
    const auto found = m_metadata.find("diffuseMixMode");
    if (found == m_metadata.end()) return;
    if (!found->is_string()) {
        LogPrintf(&MainLog, "Material %s: metadata ignored, \"diffuseMixMode\" is not a text\n", m_name.c_str());
        // A mode of the wrong type discards the whole metadata, not just this key, so GetMetadata
        // returns null afterwards.
        m_metadata = nullptr;
        return;
    }
    m_effect.SetEffectPattern("MatDiffMix.*");
    // Marked accessed, so "ADD" changes the value from 0 to 3 and creates the variable at once; an
    // unknown name leaves it at 0 and creates none.
    SetStaticValue("MatDiffMixType", DiffuseMixModeFromName(found->get<std::string>()), true);
}

void Material::SetStaticValue(const std::string& name, int32_t value, bool markAccessed)
{
    // A new entry starts at value 0 and not accessed.
    StaticVariable& variable = m_staticVariables[name];
    if (markAccessed) variable.accessed = true;
    const int32_t old = variable.value;
    variable.value = value;
    // The value is stored in any case, but a change to one that nothing has accessed cannot affect
    // the effect and leaves the material unmarked.
    if (variable.accessed && value != old) {
        m_bDirty = true;
        // The copy constructor links Lua entries only to static variables that have this object.
        if (!variable.variable) variable.variable = std::make_shared<EffectVariable>(std::string(), std::string());
    }
}

void Material::SetMixType(int value)
{
    // Not marked as accessed: after metadata "ADD", a change from 3 to 1 makes the material dirty,
    // while on an entry not yet accessed the value is just stored.
    SetStaticValue("MatDiffMixType", value, false);
}

void Material::SetEffectPattern(const std::string& pattern)
{
    m_effect.SetEffectPattern(pattern);
    m_bDirty = true;
}

void Material::SetAmbientEffectPattern(const std::string& pattern)
{
    m_effect.SetAmbientEffectPattern(pattern);
    m_bDirty = true;
}

void Material::SetMapEnabled(int slot, bool enabled)
{
    // Setting the state a slot already has must not cause a new effect choice.
    if (m_effect.IsMapEnabled(slot) == enabled) return;
    m_effect.SetMapEnabled(slot, enabled);
    m_bDirty = true;
}

void Material::Dump() const
{
    LogPrintf(&MainLog, "Material: %s\n", m_name.c_str());
    // The slot names in alphabetical order, with their slots.
    static const std::pair<const char*, int> names[] = {{"Alpha", Map::Alpha}, {"Bump", Map::Bump},
            {"Diffuse", Map::Diffuse}, {"Diffuse2", Map::Diffuse2}, {"Diffuse3", Map::Diffuse3},
            {"DiffuseAlpha", Map::DiffuseAlpha}, {"EnvAlpha", Map::EnvAlpha}, {"Environment", Map::Environment},
            {"Light", Map::Light}, {"Projection", Map::Projection}, {"Specular", Map::Specular}};
    std::string text = "Maps: ";
    bool first = true;
    for (const auto& name : names) {
        if (!m_effect.IsMapEnabled(name.second)) continue;
        if (!first) text += ", ";
        text += name.first;
        first = false;
    }
    LogPrintf(&MainLog, "%s\n", text.c_str());
}

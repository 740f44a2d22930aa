// A material effect's construction, copy, map slots and map loading.
#include "Scene/Material/MaterialEffect.h"

#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/SceneTextureCache.h"
#include "Scene.pb/Scene.pb.h"
#include "Utils/Log.h"

namespace {

// A device has eight texture coordinate sets; the effect generators loop up to the set they are given.
uint32_t TexCoordSet(int32_t channel)
{
    const int32_t kLastSet = 7;
    // Channels 0 to 7 pass unchanged; -3 becomes 0 and 12 becomes 7.
    if (channel >= 0 && channel <= kLastSet) return uint32_t(channel);
    static bool logged = false;
    // The flag is shared by all materials, so one bad channel silences the message for the rest of
    // the process.
    if (!logged)
        LogPrintf(&MainLog,
                "Material map: texture coordinate set %d is outside 0..%d, %d used (further ones not logged)\n",
                int(channel), int(kLastSet), channel < 0 ? 0 : int(kLastSet));
    logged = true;
    return channel < 0 ? 0 : uint32_t(kLastSet);
}

// Turns a scene-file map into the form the map loaders take; the texture list is copied, so the
// result does not depend on the record's lifetime for it.
TextureMapRecord ToLoaderRecord(const ScenePack::TextureMap& map, const std::string& material)
{
    TextureMapRecord record;
    record.material = material;
    record.mapName = map.typename_();
    // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
    record.addressModes = (uint32_t)map.addressmodes() & 0xFFFFu;
    record.texCoordChannel = TexCoordSet(map.texcoordchannel());
    record.width = (uint32_t)map.width();
    record.height = (uint32_t)map.height();
    record.textures.assign(map.texture().begin(), map.texture().end());
    return record;
}

} // namespace

// The owner may still be under construction, as Material passes itself from its initialiser list,
// so the pointer is stored here and not used. The slot table is filled in the body, once the maps
// it points to exist.
MaterialEffect::MaterialEffect(Material* owner)
    : m_pCache(CResourceManager::Instance()), m_pOwner(owner), m_timer(1.0f, 0.0f, GetGlobalTimer())
{
    InitMapTable();
}

MaterialEffect::~MaterialEffect() = default;

MaterialEffect& MaterialEffect::operator=(const MaterialEffect& other)
{
    // Without this, assigning an effect to itself would drop its technique and bindings and clear
    // m_bValid.
    if (this == &other) return *this;
    Effect::operator=(other);
    m_bFound = other.m_bFound;
    m_bEffectChanged = other.m_bEffectChanged;
    m_bLogOnce = other.m_bLogOnce;
    m_effectPattern = other.m_effectPattern;
    m_pDevice = other.m_pDevice;
    m_pCache = other.m_pCache;
    // The owner is copied too, so a caller that copies into another material must call SetOwner
    // afterwards.
    m_pOwner = other.m_pOwner;
    m_timer = other.m_timer;
    // For now these slots point at the source's maps; InitMapTable below redirects them and keeps
    // the copied enabled flags.
    m_slots = other.m_slots;
    m_diffuse = other.m_diffuse;
    m_diffuse2 = other.m_diffuse2;
    m_diffuse3 = other.m_diffuse3;
    m_alpha = other.m_alpha;
    m_light = other.m_light;
    m_environment = other.m_environment;
    m_diffuseAlpha = other.m_diffuseAlpha;
    m_envAlpha = other.m_envAlpha;
    m_projection = other.m_projection;
    m_bump = other.m_bump;
    m_specular = other.m_specular;
    m_autoNames = other.m_autoNames;
    m_bOmniPass = other.m_bOmniPass;
    m_pAmbientEffect = other.m_pAmbientEffect;
    m_ambientTechnique = other.m_ambientTechnique;
    m_ambientPattern = other.m_ambientPattern;
    m_passCount = other.m_passCount;
    m_bRecompileNeeded = other.m_bRecompileNeeded;
    m_texCoordTable = other.m_texCoordTable;
    m_selectedTechniqueName = other.m_selectedTechniqueName;
    // The source's technique, variables and maps are the source's and may go
    // before this copy: the slots take this copy's maps, and the technique is
    // chosen and bound again before the next pass.
    InitMapTable();
    ForgetTechniqueBindings();
    // ForgetTechniqueBindings leaves the ambient bindings alone, so they are reset here; their
    // pointers lead into the source's ambient technique.
    m_ambientDiffuse = MapVariableBinding();
    m_ambientLight = MapVariableBinding();
    m_ambientTextureFactor.reset();
    m_ambientEnvironment = MapVariableBinding();
    m_ambientBump = MapVariableBinding();
    m_ambientEnvAlpha = MapVariableBinding();
    m_bValid = false;
    return *this;
}

// Leaves m_bValid and the ambient bindings as they are; a caller that needs those reset has to do
// it.
void MaterialEffect::ForgetTechniqueBindings()
{
    m_pTechnique = nullptr;
    m_mapBindings.clear();
    m_autoVariables.clear();
    for (EffectVariablePtr& variable : m_lightVariables) variable.reset();
}

void MaterialEffect::InitMapTable()
{
    struct SlotInfo {
        const char* name;
        Map* map;
    };
    // The position is the map kind, because SetupMaps indexes m_slots with it directly; reordering
    // the rows would load maps into the wrong slots. DiffuseAlpha, slot 7, is also named
    // "Diffuse", so an effect for a diffuse map serves the combined one too.
    const SlotInfo slots[MaterialMapSlotCount] = {{"Diffuse", &m_diffuse}, {"Diffuse2", &m_diffuse2},
            {"Diffuse3", &m_diffuse3}, {"Bump", &m_bump}, {"Environment", &m_environment}, {"Alpha", &m_alpha},
            {"Light", &m_light}, {"Diffuse", &m_diffuseAlpha}, {"EnvironmentAlpha", &m_envAlpha},
            {"Projection", &m_projection}, {"Specular", &m_specular}};
    // Only names and pointers are written below, so calling this again keeps the enabled flags.
    m_slots.resize(MaterialMapSlotCount);
    for (int i = 0; i < MaterialMapSlotCount; ++i) {
        m_slots[i].name = slots[i].name;
        m_slots[i].map = slots[i].map;
    }
}

std::string MaterialEffect::OwnerName() const
{
    return m_pOwner ? m_pOwner->GetName() : std::string();
}

// Walks the maps in record order, and that order matters: an alpha map can join the diffuse map
// only if the diffuse map was loaded before it.
void MaterialEffect::SetupMaps(
        const ScenePack::Material& record, const TextureImageMap& images, SceneTextureCache* scene)
{
    if (!scene) {
        if (record.texturemap_size() > 0)
            LogPrintf(&MainLog, "Material %s: no scene to load its maps into\n", record.name().c_str());
        return;
    }
    for (const ScenePack::TextureMap& map : record.texturemap()) {
        const int kind = MapTypeFromName(map.typename_());
        // A switched-off kind is skipped before anything is loaded, and its slot stays as it was.
        if (!IsMapKindEnabled(kind)) continue;
        const TextureMapRecord loaderRecord = ToLoaderRecord(map, record.name());
        switch (kind) {
        case Map::Diffuse:
        case Map::Diffuse2:
        case Map::Diffuse3:
        case Map::Bump:
        case Map::Environment:
        case Map::Light:
        case Map::EnvAlpha:
            SlotMap(kind)->LoadTextures(loaderRecord, images, *scene, std::string());
            // A map that yields no texture leaves its slot off, so the effect choice does not
            // count on it. If a kind occurs twice, the later record decides.
            m_slots[kind].enabled = SlotMap(kind)->GetTextureCount() > 0;
            break;
        case Map::Alpha:
            // A diffuse map that asks for it takes the alpha map into one texture.
            if (m_slots[Map::Diffuse].enabled && (m_diffuse.GetAddressModes() & 2)) {
                m_diffuseAlpha.Load(loaderRecord, images, *scene, &m_diffuse);
                // The slots are swapped only once the combined texture exists; if it fails, the
                // plain diffuse map stays in use. Both slots share a name, so leaving both on
                // would pass "Diffuse" twice to the effect search.
                if (m_diffuseAlpha.GetTextureCount() > 0) {
                    m_slots[Map::Diffuse].enabled = false;
                    m_slots[Map::DiffuseAlpha].enabled = true;
                }
            } else {
                m_alpha.LoadTextures(loaderRecord, images, *scene, std::string());
                m_slots[Map::Alpha].enabled = m_alpha.GetTextureCount() > 0;
            }
            break;
        case Map::DiffuseAlpha:
            // No diffuse map is handed over here: the record is loaded on its own rather than
            // merged with slot 0.
            m_diffuseAlpha.Load(loaderRecord, images, *scene, nullptr);
            m_slots[Map::DiffuseAlpha].enabled = m_diffuseAlpha.GetTextureCount() > 0;
            break;
        // Projection and Specular have no case above, so they end here like an unknown name and
        // get no texture from a record.
        default:
            LogPrintf(&MainLog, "ERROR: material %s, unknown map id %s\n", record.name().c_str(),
                    map.typename_().c_str());
            break;
        }
    }
}

bool MaterialEffect::IsMapEnabled(int slot) const
{
    // A slot outside the table reads as disabled, which spares callers a range check.
    return slot >= 0 && slot < (int)m_slots.size() && m_slots[slot].enabled;
}

void MaterialEffect::SetMapEnabled(int slot, bool enabled)
{
    if (slot >= 0 && slot < (int)m_slots.size()) m_slots[slot].enabled = enabled;
}

void MaterialEffect::SetMapFrameRate(unsigned rate, int slot)
{
    // The rate reaches the map even while its slot is disabled.
    if (slot >= 0 && slot < (int)m_slots.size()) m_slots[slot].map->SetFrameRate((float)rate);
}

// Bit i stands for slot i: with Diffuse (0) and Light (6) enabled the mask is 1 + 64 = 65,
// returned with the slot count 11.
std::pair<uint32_t, int> MaterialEffect::GetEnabledMapMask() const
{
    uint32_t mask = 0;
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].enabled) mask |= 1u << i;
    return {mask, (int)m_slots.size()};
}

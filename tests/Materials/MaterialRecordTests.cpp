// Materials from scene-file records without drawing: colours and flags, the
// metadata's diffuse mix mode (and damaged metadata), map type names, the
// dirty mark, the dump and a material whose maps match no effect.
#include "Scene/Material/Material.h"

#include "Scene.pb/Scene.pb.h"

#include <LogCapture.h>

#include <gtest/gtest.h>

using TestSupport::LogCapture;

namespace {

// Checks what a Material takes from a scene-file record and how it reports problems, with no
// device and no scene cache. Record builds a message with known colours, a test adds the fields it
// is about, and Make turns it into a material that the fixture owns and whose getters are then
// compared. Log output is part of the contract, so several tests open a LogCapture just before the
// call that should write or stay silent.
ScenePack::Color* SetColour(ScenePack::Color* colour, float r, float g, float b, float a)
{
    colour->set_r(r);
    colour->set_g(g);
    colour->set_b(b);
    colour->set_a(a);
    return colour;
}

ScenePack::Material Record(const std::string& name)
{
    ScenePack::Material record;
    record.set_name(name);
    // The four colours differ from each other, so a material that mixes up two of them fails.
    // Alpha reference, two-sided flag and metadata are left unset here so that their defaults can
    // be tested.
    SetColour(record.mutable_diffuse(), 0.1f, 0.2f, 0.3f, 0.4f);
    SetColour(record.mutable_ambient(), 0.5f, 0.6f, 0.7f, 0.8f);
    SetColour(record.mutable_specular(), 0.9f, 1.0f, 0.0f, 1.0f);
    SetColour(record.mutable_emissive(), 0.0f, 0.25f, 0.5f, 0.75f);
    record.set_power(12.0f);
    return record;
}

class MaterialRecordTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The material goes first, so that it does not outlive the manager its effects come from.
        material.reset();
        EffectManager::DestroyInstance();
    }
    // Each call destroys the material of the call before, so a reference from an earlier Make
    // dangles once this returns. Read everything needed from the first material before making the
    // second.
    Material& Make(const ScenePack::Material& record)
    {
        material = std::make_unique<Material>(record, images, nullptr);
        return *material;
    }

    TextureImageMap images;
    std::unique_ptr<Material> material;
};

bool Same(const D3DCOLORVALUE& colour, float r, float g, float b, float a)
{
    // Exact comparison is right here: the values are carried over from the record, not computed,
    // so the same float literals must come back.
    return colour.r == r && colour.g == g && colour.b == b && colour.a == a;
}

} // namespace

TEST_F(MaterialRecordTest, TheRecordGivesColoursFlagsAndDefaults)
{
    ScenePack::Material record = Record("Bark");
    Material& bark = Make(record);
    EXPECT_EQ("Bark", bark.GetName());
    EXPECT_TRUE(Same(bark.GetColors().Diffuse, 0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(Same(bark.GetColors().Ambient, 0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_TRUE(Same(bark.GetColors().Specular, 0.9f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Same(bark.GetColors().Emissive, 0.0f, 0.25f, 0.5f, 0.75f));
    EXPECT_EQ(12.0f, bark.GetColors().Power);
    EXPECT_EQ(0u, bark.GetAlphaRef());
    EXPECT_FALSE(bark.IsTwoSided());
    EXPECT_TRUE(bark.GetMetadata().is_null());
    EXPECT_EQ("Basic.*", bark.GetEffectPattern());
    // A new material starts dirty because its effect is not chosen until UpdateEffect or a query
    // such as GetPassCount.
    EXPECT_TRUE(bark.IsDirty());

    record.set_alpharef(77);
    record.set_twosided(true);
    // The same record is used again with two fields added. From here on bark refers to a destroyed
    // material.
    Material& leaf = Make(record);
    EXPECT_EQ(77u, leaf.GetAlphaRef());
    EXPECT_TRUE(leaf.IsTwoSided());

    // A default-constructed material is two-sided, while one from a record without the flag is
    // not.
    Material plain;
    EXPECT_TRUE(plain.IsTwoSided());
    EXPECT_TRUE(Same(plain.GetColors().Diffuse, 1, 1, 1, 1));
    EXPECT_TRUE(Same(plain.GetColors().Ambient, 1, 1, 1, 1));
    EXPECT_TRUE(Same(plain.GetColors().Specular, 0, 0, 0, 0));
    EXPECT_EQ(0u, plain.GetEnabledMapMask().first);
    // The second part is 11 even with no map enabled, which matches the eleven map types numbered
    // 0 to 10.
    EXPECT_EQ(11, plain.GetEnabledMapMask().second);
    // The caller owns the returned pointer. This material is black, unlike the white one from the
    // default constructor.
    std::unique_ptr<Material> black(CreateDefaultMaterial());
    EXPECT_TRUE(black->IsTwoSided());
    EXPECT_TRUE(Same(black->GetColors().Diffuse, 0, 0, 0, 0));
    EXPECT_TRUE(Same(black->GetColors().Ambient, 0, 0, 0, 0));
    EXPECT_EQ(0.0f, black->GetColors().Power);
}

// Damaged metadata (not JSON, or a mode that is not a text) is logged and the
// material loads as one without metadata.
TEST_F(MaterialRecordTest, TheMetadataChoosesTheDiffuseMixMode)
{
    struct Case {
        const char* metadata;
        const char* pattern;
        bool hasVariable; // the static variable exists
        int32_t value;
        // Whether the entry carries a variable of its own; an unknown mode text leaves it null and
        // the value 0.
        bool ownVariable;
        const char* message; // logged, or null for nothing
    };
    // Nesting deeper than a material could need, in a string (kept) and in the structure (refused).
    const std::string deepString = "{\"diffuseMixMode\": \"ADD\", \"note\": \"" + std::string(100, '[') + "\"}";
    // The 65 arrays alone pass the limit of 64, however the enclosing object is counted.
    const std::string deepArrays
            = "{\"diffuseMixMode\": \"ADD\", \"a\": " + std::string(65, '[') + std::string(65, ']') + "}";
    // Mode names are case-sensitive: "overlay" still selects the mix pattern, but with value 0. A
    // missing mode is silent, whereas a null one is logged as not a text. Valid JSON that is not
    // an object, such as [1, 2], is kept without complaint.
    const Case cases[] = {
            {deepString.c_str(), "MatDiffMix.*", true, 3, true, nullptr},
            {deepArrays.c_str(), "Basic.*", false, 0, false,
                    "Material Mixed: metadata ignored, it nests deeper than 64 levels"},
            {"{\"diffuseMixMode\": \"OVERLAY\"}", "MatDiffMix.*", true, 2, true, nullptr},
            {"{\"diffuseMixMode\": \"MULTIPLY\"}", "MatDiffMix.*", true, 1, true, nullptr},
            {"{\"diffuseMixMode\": \"ADD\"}", "MatDiffMix.*", true, 3, true, nullptr},
            {"{\"diffuseMixMode\": \"COLOR\"}", "MatDiffMix.*", true, 4, true, nullptr},
            {"{\"diffuseMixMode\": \"overlay\"}", "MatDiffMix.*", true, 0, false, nullptr},
            {"{}", "Basic.*", false, 0, false, nullptr},
            {"[1, 2]", "Basic.*", false, 0, false, nullptr},
            {"{\"diffuseMixMode\": \"OVERLAY\"", "Basic.*", false, 0, false,
                    "Material Mixed: metadata ignored, it is not valid JSON"},
            {"// comment\n{}", "Basic.*", false, 0, false, "Material Mixed: metadata ignored, it is not valid JSON"},
            {"{\"diffuseMixMode\": 2}", "Basic.*", false, 0, false,
                    "Material Mixed: metadata ignored, \"diffuseMixMode\" is not a text"},
            {"{\"diffuseMixMode\": null}", "Basic.*", false, 0, false,
                    "Material Mixed: metadata ignored, \"diffuseMixMode\" is not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metadata);
        ScenePack::Material record = Record("Mixed");
        record.set_metadata(c.metadata);
        // The capture must exist before Make, since the constructor reads the metadata and logs.
        LogCapture log;
        Material& mixed = Make(record);
        EXPECT_EQ(c.pattern, mixed.GetEffectPattern());
        const auto& statics = mixed.GetStaticVariables();
        const auto found = statics.find("MatDiffMixType");
        // An ASSERT ends the whole test, so the remaining cases do not run; it also guards the use
        // of found below.
        ASSERT_EQ(c.hasVariable, found != statics.end());
        if (c.hasVariable) {
            EXPECT_EQ(c.value, found->second.value);
            // The mark is already set after construction, before any effect was chosen.
            EXPECT_TRUE(found->second.accessed);
            EXPECT_EQ(c.ownVariable, found->second.variable != nullptr);
        }
        if (c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
            EXPECT_TRUE(mixed.GetMetadata().is_null());
        } else {
            // Accepted metadata is kept even when it holds no mode, so it must not be null here.
            EXPECT_EQ(0u, log.Count("Material Mixed")) << log.Text();
            EXPECT_FALSE(mixed.GetMetadata().is_null());
        }
    }
}

TEST_F(MaterialRecordTest, MapTypeNamesAreExact)
{
    // 11 is the answer for an unknown name, one past the last type. "EnvAlpha" is the spelling a
    // record uses; "EnvironmentAlpha", the slot's name in log messages, is not accepted.
    const std::pair<const char*, int> cases[] = {{"Diffuse", 0}, {"Diffuse2", 1}, {"Diffuse3", 2}, {"Bump", 3},
            {"Environment", 4}, {"Alpha", 5}, {"Light", 6}, {"DiffuseAlpha", 7}, {"EnvAlpha", 8}, {"Projection", 9},
            {"Specular", 10}, {"diffuse", 11}, {"EnvironmentAlpha", 11}, {"", 11}};
    for (const auto& c : cases) EXPECT_EQ(c.second, MapTypeFromName(c.first)) << c.first;
}

TEST_F(MaterialRecordTest, OnlyAChangedMapSlotMarksTheMaterialAndTheDumpNamesTheSlots)
{
    Material& material = Make(Record("Marked"));
    material.SetEffectPattern("Nothing");
    // The pattern matches no effect, yet the update still clears the dirty mark, which gives the
    // checks below a clean start.
    material.UpdateEffect();
    EXPECT_FALSE(material.IsDirty());
    // Slot 0 is already off, so this changes nothing and must not mark the material.
    material.SetMapEnabled(0, false);
    EXPECT_FALSE(material.IsDirty());
    material.SetMapEnabled(0, true);
    material.SetMapEnabled(6, true);
    EXPECT_TRUE(material.IsDirty());
    // Slots 0 and 6 set bits 1 and 0x40, together 0x41.
    EXPECT_EQ(0x41u, material.GetEnabledMapMask().first);
    // Opened only now, so the message of the failed update above is not among the compared lines.
    LogCapture log;
    material.Dump();
    EXPECT_EQ(std::vector<std::string>({"Material: Marked", "Maps: Diffuse, Light"}), log.Lines());
}

TEST_F(MaterialRecordTest, AMaterialWhoseMapsMatchNoEffectDrawsNothing)
{
    Material& material = Make(Record("Odd"));
    material.SetMapEnabled(1, true);
    material.SetMapEnabled(8, true);
    LogCapture log;
    // This query makes the effect choice, and so writes the message checked next.
    EXPECT_EQ(0, material.GetPassCount());
    EXPECT_TRUE(log.Contains("Odd: FAILED to find suitable effect \"Basic.*\" with maps: Diffuse2 EnvironmentAlpha"))
            << log.Text();
    // The null device is deliberate: without an effect, BeginPass has to fail before it needs one.
    EXPECT_EQ(E_FAIL, material.BeginPass(nullptr, 0));
    EXPECT_EQ(nullptr, material.GetTechnique());
}

// Meta effects: telling plain and Lua texts apart, the one-line static
// blocks, and expansion without static variables.
#include "Graphics/Effect/EffectManager.h"
#include "Utils/Storage/ResourceStorage.h"

#include <LogCapture.h>

#include <gtest/gtest.h>

using TestSupport::LogCapture;

namespace {

// Checks when an Effect takes in the parts of a meta text: some at once in SetMetaText, the rest
// when MakeMetaEffectWithoutStaticVariables expands the Lua. The fixture gives the effect's meta
// text the manager's Lua state before a test runs, and Set returns whether the text was taken as
// meta. Tests that compile do so after Set on the same effect, then look at its techniques or the
// captured log. The plain Effect tests at the end need no manager.
class MetaEffectTest : public ::testing::Test {
protected:
    MetaEffectTest() : manager(&resources) { effect.GetMetaText().SetLuaState(&manager.GetLuaState()); }

    bool Set(const std::string& text) { return effect.SetMetaText(text.data(), text.size()); }

    // The order matters: manager is built with the address of resources, and effect is given the
    // manager's Lua state. Members are destroyed in reverse, so effect goes first.
    Storage::CResourceStorage resources;
    EffectManager manager;
    Effect effect;
};

} // namespace

TEST_F(MetaEffectTest, TextWithoutLuaIsPlainAndChangesNothing)
{
    effect.SetName("Before");
    effect.AddCondition("Diffuse");
    EXPECT_FALSE(Set("<Effect><Name>After</Name></Effect>"));
    EXPECT_EQ("Before", effect.GetName());
    EXPECT_EQ(1u, effect.GetCondition().size());
    EXPECT_FALSE(effect.IsMeta());
}

TEST_F(MetaEffectTest, OneLineBlocksGiveNameAndCondition)
{
    LogCapture log;
    // Name and Condition each stand on one line, so they are known without a compile. The second
    // Condition is reported and not added, while the Name inside Technique is not taken for a
    // second one.
    EXPECT_TRUE(Set("<Effect>\n<Name>Meta</Name>\n<Condition><Texture>Diffuse</Texture></Condition>\n"
                    "<Condition><Texture>Bump</Texture></Condition>\n"
                    "<Technique><Name>Tech</Name><lua>print('')</lua></Technique></Effect>"));
    EXPECT_TRUE(effect.IsMeta());
    EXPECT_FALSE(effect.IsCompiled());
    EXPECT_EQ("Meta", effect.GetName());
    ASSERT_EQ(1u, effect.GetCondition().size());
    EXPECT_EQ("Diffuse", effect.GetCondition()[0].mapName);
    EXPECT_EQ(1u, log.Count("Error: second Condition block in meta effect"));
    EXPECT_EQ(0u, log.Count("second Name"));
}

TEST_F(MetaEffectTest, MultiLineConditionWaitsForCompile)
{
    // The line breaks inside Condition keep it from being read ahead; it shows up only after the
    // compile.
    EXPECT_TRUE(Set("<Effect><Name>Meta</Name><Condition>\n<Texture>Diffuse</Texture>\n</Condition>"
                    "<Technique><Name>T</Name><Pass><lua>print('<RenderState State=\"Lighting\" "
                    "Value=\"False\"/>')</lua></Pass></Technique></Effect>"));
    EXPECT_TRUE(effect.GetCondition().empty());
    MakeMetaEffectWithoutStaticVariables(&effect);
    EXPECT_TRUE(effect.IsCompiled());
    ASSERT_EQ(1u, effect.GetCondition().size());
    ASSERT_EQ(1, effect.GetTechniqueCount());
    ASSERT_EQ(1u, effect.GetTechnique(0)->GetPass(0).GetRenderStates().size());
    EXPECT_EQ(0u, effect.GetTechnique(0)->GetPass(0).GetRenderStates()[0].variable->GetDWORD());
}

TEST_F(MetaEffectTest, ReadingAVariableWithoutStaticVariablesIsReported)
{
    LogCapture log;
    // The failed read of Level still leaves a usable technique, whose state value is 0.
    Set("<Effect><Name>V</Name><Technique><Name>T</Name><Pass><RenderState State=\"AlphaRef\" "
        "Value=\"<lua>print(Variable.Level)</lua>\"/></Pass></Technique></Effect>");
    MakeMetaEffectWithoutStaticVariables(&effect);
    EXPECT_TRUE(log.Contains("Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist"));
    ASSERT_EQ(1, effect.GetTechniqueCount());
    EXPECT_EQ(0u, effect.GetTechnique(0)->GetPass(0).GetRenderStates()[0].variable->GetDWORD());
}

TEST_F(MetaEffectTest, CompileLogsTheReaderMessages)
{
    LogCapture log;
    // Lua prints the unknown state name, so the reader meets it only after expansion.
    Set("<Effect><Name>M</Name><Technique><Name>T</Name><Pass><lua>print('<RenderState State=\"Nope\" "
        "Value=\"1\"/>')</lua></Pass></Technique></Effect>");
    MakeMetaEffectWithoutStaticVariables(&effect);
    EXPECT_TRUE(log.Contains("Messages on load meta effect M:"));
    EXPECT_TRUE(log.Contains("Error: Find: Nope; expected: "));
}

TEST(Effect, ConditionMatchesTheExactMapSet)
{
    Effect effect;
    effect.AddCondition("Diffuse");
    effect.AddCondition("Bump", "Normal");
    // Order does not matter, but a missing or an extra map fails the match.
    EXPECT_TRUE(effect.ConditionMatches({"Bump", "Diffuse"}));
    EXPECT_FALSE(effect.ConditionMatches({"Diffuse"}));
    EXPECT_FALSE(effect.ConditionMatches({"Diffuse", "Bump", "Light"}));
    std::vector<std::string> names;
    effect.GetConditionNames(names);
    EXPECT_EQ(std::vector<std::string>({"Diffuse", "Bump"}), names);
}

TEST(Effect, CopiesOwnTheirTechniques)
{
    Effect source;
    source.SetName("S");
    Technique technique;
    technique.DeclareVariable("Tint", 0);
    source.AddTechnique(technique);
    source.GetTechnique(0)->SetVariableDWORD("Tint", 1);
    Effect copy;
    copy = source;
    // Writing 2 through the copy must leave the source at 1; a shared technique would show 2 in
    // both.
    copy.GetTechnique(0)->SetVariableDWORD("Tint", 2);
    EXPECT_EQ(1u, source.GetTechnique(0)->GetVariable("Tint")->GetDWORD());
    EXPECT_EQ("S", copy.GetTechnique(0)->GetVariable("Tint")->GetEffectName());
}

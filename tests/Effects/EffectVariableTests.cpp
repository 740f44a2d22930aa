// Effect variables and techniques: typed setters, arrays, dumps, the variable
// table, copies and tuning values.
#include "Engine/Effect/Technique.h"
#include "Utils/TuningControl/TuningControl.h"

#include <LogCapture.h>

#include <gtest/gtest.h>

using TestSupport::LogCapture;

TEST(EffectVariable, TypedSettersKeepTheFirstType)
{
    EffectVariable v("X", "E");
    // A new variable starts with an identity matrix, checked here before a setter has run.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, memcmp(identity, v.GetMatrix(), sizeof(identity)));
    v.SetDWORD(7);
    v.SetVector(1, 2, 3, 4);
    // Any non-null address would do. A stored one would differ from the nullptr expected below,
    // and the test never reads through it.
    v.SetTexture(reinterpret_cast<IDirect3DBaseTexture9*>(0x10));
    EXPECT_EQ(EffectVariable::TVDWORD, v.GetType());
    EXPECT_EQ(7u, v.GetDWORD());
    EXPECT_EQ(0.0f, v.GetVector()[0]);
    EXPECT_EQ(nullptr, v.GetTexture());
}

TEST(EffectVariable, ArraysAreClampedToTheMaximumAndShared)
{
    LogCapture log;
    EffectVariable v("Lights", "Water");
    // The vector set here does not block the array setter: the type moves on to TVVectorArray,
    // unlike the plain setters above, where the first type wins.
    v.SetVector(1, 1, 1, 1);
    v.SetMaxArraySize(3);
    const float data[20] = {};
    // Twenty floats make five float4 vectors. With a maximum of 3 the count is cut to 3, returned
    // and logged.
    EXPECT_EQ(3u, v.SetVectorArray(data, 5));
    EXPECT_EQ(EffectVariable::TVVectorArray, v.GetType());
    EXPECT_TRUE(log.Contains("Error: constant float4 vector array too big (5 > 3) [Water: Lights]"));
    EffectVariable copy("other", "");
    copy = v;
    // This compares addresses, not contents. The variable and its copy both point at the caller's
    // array, so the array must outlive them.
    EXPECT_EQ(data, copy.GetVectorArray());
    EXPECT_EQ("Lights", copy.GetName());

    EffectVariable never("Bones", "Tree");
    // Without SetMaxArraySize the maximum is 0, so even one matrix is cut to none.
    never.SetMatrixArray(data, 1);
    EXPECT_EQ(0u, never.GetMatrixArrayCount());
    EXPECT_TRUE(log.Contains("Error: constant float4x4 matrix array too big (1 > 0) [Tree: Bones]"));
}

TEST(EffectVariable, DumpWritesTheValueByType)
{
    LogCapture log;
    EffectVariable v("V", "");
    v.Dump();
    v.SetVector(1, 2, 3, 4);
    v.Dump();
    EffectVariable empty("A", "");
    empty.SetVectorArray(nullptr, 0);
    empty.Dump();
    EffectVariable m("M", "");
    // The temporary vector is gone after this statement, so Dump can only print the 2.0 values if
    // SetMatrix copied them.
    m.SetMatrix(std::vector<float>(16, 2.0f).data());
    m.Dump();
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("TVUndefined:?;"));
    EXPECT_NE(std::string::npos, text.find("TVVector:(1.000000, 2.000000, 3.000000, 4.000000)"));
    EXPECT_EQ(std::string::npos, text.find("TVVectorArray"));
    EXPECT_NE(std::string::npos, text.find("TVMatrix:(2.000000, 2.000000, 2.000000, 2.000000\n"));
    // The ten spaces match the length of "TVMatrix:(", which lines the later rows up under the
    // first.
    EXPECT_NE(std::string::npos, text.find("          2.000000, 2.000000, 2.000000, 2.000000)"));
}

TEST(Technique, SettersByNameNeedAKnownVariable)
{
    LogCapture log;
    Technique t;
    t.SetEffectName("Water");
    t.SetVariableVector("Tint", 1, 2, 3, 4);
    EXPECT_TRUE(log.Contains("Error: Can't find variable \"Tint\" in effect \"Water\""));
    // GetVariable creates the missing entry, so the same setter now succeeds. It records no usage,
    // which only a declaration for a pass does here.
    t.GetVariable("Tint");
    t.SetVariableVector("Tint", 1, 2, 3, 4);
    EXPECT_EQ(4.0f, t.GetVariable("Tint")->GetVector()[3]);
    EXPECT_FALSE(t.UsesVariable("Tint"));
}

TEST(Technique, DeclareKeepsTheFirstParametersAndRecordsUsage)
{
    Technique t;
    t.DeclareVariable("Fog", 0, {"A", "", "", ""});
    // The second declaration adds pass 2 to the usage but leaves the first parameters alone, even
    // the empty ones.
    t.DeclareVariable("Fog", 2, {"B", "B", "B", "B"});
    EXPECT_EQ("A", t.GetVariables().at("Fog").parameters[0]);
    EXPECT_EQ("", t.GetVariables().at("Fog").parameters[1]);
    EXPECT_TRUE(t.PassUsesVariable(0, "Fog"));
    EXPECT_FALSE(t.PassUsesVariable(1, "Fog"));
    EXPECT_TRUE(t.PassUsesVariable(2, "Fog"));
}

TEST(Technique, BeginPassOutOfRangeRunsOnlyTheCallback)
{
    Technique t;
    int calls = 0;
    t.SetCallback([&calls](Technique&) { ++calls; });
    t.BeginPass(-1);
    t.BeginPass(0);
    EXPECT_EQ(2, calls);
}

TEST(Technique, CopiesOwnTheirNamedVariablesAndShareLiterals)
{
    Technique source;
    source.SetEffectName("E");
    source.DeclareVariable("Factor", 0);
    Pass pass;
    // The state refers to the source's own variable. A copy has to point it at its own "Factor",
    // or setting 9 there would overwrite the source's 5.
    pass.AddRenderState(D3DRS_TEXTUREFACTOR, 0, source.GetVariable("Factor"));
    pass.AddRenderState(D3DRS_LIGHTING, 1, nullptr);
    source.AddPass(pass);
    source.SetVariableDWORD("Factor", 5);

    Technique copy(source);
    copy.SetVariableDWORD("Factor", 9);
    EXPECT_EQ(5u, source.GetVariable("Factor")->GetDWORD());
    EXPECT_EQ(9u, copy.GetPass(0).GetRenderStates()[0].variable->GetDWORD());
    EXPECT_EQ(source.GetPass(0).GetRenderStates()[1].variable, copy.GetPass(0).GetRenderStates()[1].variable);
}

TEST(Technique, TuningValuesDriveVectorComponents)
{
    TuningControl tuning;
    Technique t;
    // The parameter's position selects the component, so "Level" drives x and w. The prefix given
    // at registration completes the key to "Effects.Level".
    t.DeclareVariable("Water", 0, {"Level", "", "", "Level"});
    t.GetVariable("Water")->SetVector(0, 0, 0, 0);
    *tuning.GetValue("Effects.Level", 0.0f) = 0.25f;
    t.RegisterTuningValues(&tuning, "Effects.");
    EXPECT_EQ(0.25f, t.GetVariable("Water")->GetVector()[0]);
    EXPECT_EQ(0.25f, t.GetVariable("Water")->GetVector()[3]);
    *tuning.GetValuePtr("Effects.Level") = 0.5f;
    // The new 0.5 was written through a pointer, and Notify then carries it into both components.
    // The unnamed y stays 0.
    tuning.Notify("Effects.Level");
    EXPECT_EQ(0.5f, t.GetVariable("Water")->GetVector()[0]);
    EXPECT_EQ(0.0f, t.GetVariable("Water")->GetVector()[1]);
    EXPECT_EQ(0.5f, t.GetVariable("Water")->GetVector()[3]);

    SetTechniqueVariableComponent(&t, "Unused", 0, 1.0f);
    EXPECT_FALSE(t.UsesVariable("Unused"));
}

// Effects on a real device: pass application through the render-state cache,
// shader elements (constants, declarations, variants, links, compiler
// messages), every shader our generators produce, and drawing with effects.
#include "Graphics/Effect/EffectManager.h"
#include "Graphics/Effect/EffectParser.h"
#include "Graphics/ResourceManager.h"
#include "Utils/FormatString.h"
#include "Utils/Storage/ResourceStorage.h"

#include <RealDevice.h>

#include "FakeDevice.h"

#include <gtest/gtest.h>

using TestSupport::LogCapture;
using TestSupport::Rgb;

namespace {

// Fixture for tests that need a real device. The tests reach the device in two ways: through
// m_pDevice for direct calls and through CResourceManager for cached states. Each test starts with
// an empty effect and its own parser, since both are members.
class EffectDeviceTest : public TestSupport::RealDeviceTest {
protected:
    // Everything holding shaders lets go before the device's count is checked.
    void TearDown() override
    {
        // Both may hold shaders or declarations made on the device, so they go first. After the
        // reset the reference `parser` refers to a destroyed object and must not be used again.
        effect = Effect();
        m_parser.reset();
        if (m_pDevice) {
            // A Direct3D 9 device keeps a reference to whatever is bound to it. Unbinding here
            // stops a shader, declaration or texture left over from a test from still being
            // counted when the base class tears down.
            m_pDevice->SetPixelShader(nullptr);
            m_pDevice->SetVertexShader(nullptr);
            m_pDevice->SetVertexDeclaration(nullptr);
            for (DWORD stage = 0; stage < 8; ++stage) m_pDevice->SetTexture(stage, nullptr);
        }
        RealDeviceTest::TearDown();
    }
    // Wraps the body in one technique with one pass. That is why FirstPass() and the tests can use
    // index 0 for both.
    std::string PassText(const std::string& body) const
    {
        return "<Effect><Name>D</Name><Technique><Name>T</Name><Pass>" + body + "</Pass></Technique></Effect>";
    }
    // Starts from an empty effect, so a test can parse several texts in a row without leftovers
    // from the one before. Each parser message becomes a test failure, even if ParseText returns
    // true; tests that expect messages therefore call parser.ParseText themselves.
    bool Parse(const std::string& text)
    {
        effect = Effect();
        const bool result = parser.ParseText(text.data(), text.size(), &effect);
        for (const std::string& message : parser.GetMessages()) ADD_FAILURE() << message;
        return result;
    }
    // The reference points into `effect`, so it is only good until the next Parse() replaces that
    // effect.
    const Pass& FirstPass() { return effect.GetTechnique(0)->GetPass(0); }
    // GetPixelShader adds a reference, which is dropped again at once. The result is a borrowed
    // pointer meant for comparing, not for releasing, and it is null when no pixel shader is
    // bound.
    IDirect3DPixelShader9* CurrentPixelShader()
    {
        IDirect3DPixelShader9* shader = nullptr;
        m_pDevice->GetPixelShader(&shader);
        if (shader) shader->Release();
        return shader;
    }
    // Assembles ps.1.x source and creates the shader. The caller owns the result and must release
    // it; it is null if the source does not assemble or the device refuses the shader.
    IDirect3DPixelShader9* PixelShader(const char* code)
    {
        ID3DXBuffer* compiled = nullptr;
        if (FAILED(D3DXAssembleShader(code, (UINT)strlen(code), nullptr, nullptr, 0, &compiled, nullptr)))
            return nullptr;
        IDirect3DPixelShader9* shader = nullptr;
        m_pDevice->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &shader);
        compiled->Release();
        return shader;
    }
    // A pre-transformed quad with one colour and texture coordinates 0..1.
    void DrawTexturedQuad(const RECT& area, D3DCOLOR colour)
    {
        // The member order has to match the FVF below: position with rhw, then diffuse colour,
        // then one set of texture coordinates. Direct3D reads the vertices by that fixed layout.
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR colour;
            float u, v;
        };
        // Direct3D 9 puts pixel centres on whole coordinates, so edges are moved by half a pixel
        // to cover exactly the pixels of the area. A left edge of 32 becomes 31.5, which makes
        // pixel 32 the first one covered and keeps texels lined up.
        const float l = area.left - 0.5f, t = area.top - 0.5f, r = area.right - 0.5f, b = area.bottom - 0.5f;
        const Vertex quad[4] = {{l, t, 0.5f, 1, colour, 0, 0}, {r, t, 0.5f, 1, colour, 1, 0},
                {l, b, 0.5f, 1, colour, 0, 1}, {r, b, 0.5f, 1, colour, 1, 1}};
        // Pre-transformed vertices skip vertex processing, so no vertex shader may be bound. The
        // pixel shader is left alone: callers run BeginPass first and the quad is drawn with what
        // that pass has set.
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    }

    Effect effect;
    // Held by pointer so that TearDown can destroy the parser before the device is checked. It has
    // to be declared before `parser`, which binds to the object it owns.
    std::unique_ptr<EffectParser> m_parser = std::make_unique<EffectParser>();
    EffectParser& parser = *m_parser;
};

// The scripts' output as one effect text, expanded in the manager's state.
std::string ExpandGenerators(EffectManager& manager, const std::string& lua)
{
    CLuaMetaText meta;
    meta.SetLuaState(&manager.GetLuaState());
    const std::string text
            = "<Effect><Name>G</Name><Technique><Name>T</Name><Pass><lua>" + lua + "</lua></Pass></Technique></Effect>";
    meta.SetText(text.data(), text.size());
    meta.Parse();
    // The table stays empty because the scripts get their arguments as literals in the call text.
    // Update returns a pair: the names of variables it lacked, not needed here, and the expanded
    // text.
    LuaVariableTable variables;
    return meta.Update(&variables).second;
}

// The static variables of the test meta effect: diffuse set 0, bump set 1,
// specular power 4.
struct MetaBumpVariables {
    int32_t values[3] = {0, 1, 4};
    // The table stores the addresses of `values`. A copy of this struct would still point into the
    // original, so use it in place and keep it alive while Update runs.
    LuaVariableTable table
            = {{"DiffuseTexCoordIndex", &values[0]}, {"BumpTexCoordIndex", &values[1]}, {"SpecularPow", &values[2]}};
};

} // namespace

// The test meta effect of this program's resources, found through a manager.
class MetaBumpTest : public EffectDeviceTest {
protected:
    // The manager's cache holds shaders: it goes before the device.
    void TearDown() override
    {
        manager.reset();
        EffectDeviceTest::TearDown();
    }
    // Looks the effect up by its texture names and a name pattern. Tests copy the result before
    // they expand or compile it, so that the manager's own effect stays uncompiled.
    Effect* Found() { return manager->FindMetaEffect({"Diffuse", "Bump"}, "TestMeta.*"); }

    // Declared before the manager, which keeps working from this storage. Members are destroyed in
    // reverse order, so the storage also outlives the manager when TearDown was not reached.
    Storage::CResourceStorage resources;
    std::unique_ptr<EffectManager> manager = std::make_unique<EffectManager>(&resources);
};

// A pass must end the fixed-function texture cascade right after its last used stage, or colour
// operations left by an earlier pass would still run. Only that one stage is switched off, because
// Direct3D stops at the first disabled stage.
TEST_F(EffectDeviceTest, ApplySwitchesOffTheStageAfterTheHighest)
{
    CResourceManager* cache = CResourceManager::Instance();
    struct Case {
        const char* name;
        Pass pass;
        int offStage; // -1: none
    };
    // The highest used stage decides: a pass with nothing disables stage 0, and a sampler state on
    // stage 2 disables stage 3. A texture on stage 7 would need stage 8, which is outside the
    // eight stages, so nothing is disabled.
    Case cases[3] = {{"empty pass", Pass(), 0}, {"sampler 2", Pass(), 3}, {"texture on 7", Pass(), -1}};
    cases[1].pass.AddSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, nullptr);
    // The null variable is enough here, as adding the texture already marks stage 7 as used.
    cases[2].pass.AddTexture(7, nullptr);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts all stages back to MODULATE before each case, so the stage disabled by the previous
        // case cannot be mistaken for a result of this one.
        for (DWORD s = 0; s < 8; ++s) cache->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATE);
        c.pass.Apply();
        for (DWORD s = 0; s < 8; ++s)
            EXPECT_EQ((int)s == c.offStage ? (DWORD)D3DTOP_DISABLE : (DWORD)D3DTOP_MODULATE,
                    cache->GetTextureStageState(s, D3DTSS_COLOROP));
    }
    // Checked after the loop, so it also shows that the later pass, which has no sampler state for
    // stage 2, left the value in place.
    EXPECT_EQ((DWORD)D3DTADDRESS_CLAMP, cache->GetSamplerState(2, D3DSAMP_ADDRESSU));
}

// Variants are added with a value and a variable to compare it with; Apply picks the one whose
// value equals the variable's current value. The choice is made anew on each Apply, so changing
// the variable is enough to switch shaders.
TEST_F(EffectDeviceTest, ThePixelShaderVariantFollowsItsMatchVariable)
{
    IDirect3DPixelShader9* shaders[3] = {PixelShader("ps.1.1\nmov r0, c0\n"), PixelShader("ps.1.1\nmov r0, c1\n"),
            PixelShader("ps.1.1\nmov r0, v0\n")};
    ASSERT_TRUE(shaders[0] && shaders[1] && shaders[2]);
    auto x = std::make_shared<EffectVariable>("X", "");
    Pass pass;
    pass.AddPixelShader(shaders[0], 1, x);
    pass.AddPixelShader(shaders[1], 2, x);
    // With no match variable this variant fits whatever x holds, which makes it the fallback. With
    // x at 2 the second shader wins; with x at 5 neither 1 nor 2 fits and this one is bound.
    pass.AddPixelShader(shaders[2], 0, nullptr);
    x->SetDWORD(2);
    pass.Apply();
    EXPECT_EQ(shaders[1], CurrentPixelShader());
    x->SetDWORD(5);
    pass.Apply();
    EXPECT_EQ(shaders[2], CurrentPixelShader());

    // x is still 5 and this pass has no fallback. Apply has to bind a null shader then, not leave
    // the one from the previous pass active.
    Pass guarded;
    guarded.AddPixelShader(shaders[0], 1, x);
    guarded.Apply();
    EXPECT_EQ(nullptr, CurrentPixelShader());
    pass.Clear();
    guarded.Clear();
    for (auto& shader : shaders) SafeRelease(shader);
}

// Without a matching pixel variant nothing of the pixel side reaches the device but a null shader; without a vertex
// variant the vertex shader and its constants stay as they were; an empty array sends nothing.
TEST_F(EffectDeviceTest, ApplyWithoutAMatchingVariantOrArrayElementsSendsNothing)
{
    IDirect3DPixelShader9* pixel = PixelShader("ps.1.1\nmov r0, c0\n");
    ASSERT_NE(nullptr, pixel);
    const float sentinel[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    // Reads the first component back from the device itself, not from the cache, so the test sees
    // what was really sent.
    auto readPixel = [this](UINT reg) {
        float value[4] = {};
        m_pDevice->GetPixelShaderConstantF(reg, value, 1);
        return value[0];
    };
    auto readVertex = [this](UINT reg) {
        float value[4] = {};
        m_pDevice->GetVertexShaderConstantF(reg, value, 1);
        return value[0];
    };
    // Fills registers 0 to 3 on both sides with 7, a value no variable in this test holds. A
    // register that still reads 7 afterwards was not written by Apply.
    for (UINT reg = 0; reg < 4; ++reg) {
        m_pDevice->SetPixelShaderConstantF(reg, sentinel, 1);
        m_pDevice->SetVertexShaderConstantF(reg, sentinel, 1);
    }
    // Bound on purpose: the null shader found after Apply then proves that the pass unbound it,
    // and not that nothing was bound to begin with.
    m_pDevice->SetPixelShader(pixel);

    auto x = std::make_shared<EffectVariable>("X", "");
    auto colour = std::make_shared<EffectVariable>("Colour", "");
    colour->SetVector(1.0f, 2.0f, 3.0f, 4.0f);
    auto empty = std::make_shared<EffectVariable>("Lights", "");
    // Room for four elements but none set, which separates the declared size of an array from the
    // count of elements it holds now.
    empty->SetMaxArraySize(4);
    empty->SetVectorArray(nullptr, 0);
    // The only variant asks for 1, so with 3 nothing matches. The pass has no vertex variant at
    // all, which covers the vertex half of the rule.
    x->SetDWORD(3);
    Pass pass;
    pass.AddPixelShader(pixel, 1, x);
    pass.AddPixelShaderConstant(0, ConstantFloat4, 1, colour);
    pass.AddVertexShaderConstant(1, ConstantFloat4, 1, colour);
    pass.Apply();
    EXPECT_EQ(nullptr, CurrentPixelShader());
    EXPECT_EQ(7.0f, readPixel(0)) << "no variant: the pixel constants are not sent";
    EXPECT_EQ(7.0f, readVertex(1)) << "no vertex variant: its constants are not sent either";

    // Now the variant matches, so the constants are due to be sent and only the empty arrays may
    // be skipped.
    x->SetDWORD(1);
    Pass arrays;
    arrays.AddPixelShader(pixel, 1, x);
    arrays.AddPixelShaderConstant(1, ConstantFloat4Array, 4, empty);
    arrays.AddPixelShaderConstant(2, ConstantMatrixArray, 4, empty);
    // The control: register 0 must change from 7 to 1, the first component of the colour. Without
    // it, the untouched registers 1 and 2 could also mean that no constants were sent at all.
    arrays.AddPixelShaderConstant(0, ConstantFloat4, 1, colour);
    arrays.Apply();
    EXPECT_EQ(pixel, CurrentPixelShader());
    EXPECT_EQ(1.0f, readPixel(0)) << "the constants of the selected variant are sent";
    EXPECT_EQ(7.0f, readPixel(1)) << "an empty vector array sends nothing";
    EXPECT_EQ(7.0f, readPixel(2)) << "an empty matrix array sends nothing";

    pass.Clear();
    arrays.Clear();
    SafeRelease(pixel);
}

// Constants without a Register attribute follow the one before them, and each type takes as many
// registers as it fills. The text mixes such constants with one fixed register to check that
// counting goes on from there.
TEST_F(EffectDeviceTest, ConstantsTakeCountedRegistersAndDeclareHlsl)
{
    ASSERT_TRUE(Parse(PassText("<Stage><Texture Value=\"Variable:Diffuse\"/></Stage>"
                               "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
                               "<VertexShaderConstant Type=\"matrix\" Value=\"Variable:WorldMatrix\"/>"
                               "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:EyePosition\" "
                               "Params=\"Eye\" ParamW=\"W\"/>"
                               "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:FogDensity\"/>"
                               "<VertexShaderConstant Type=\"Float4\" Register=\"20\" Value=\"(0,0,1,1)\"/>"
                               "<VertexShaderConstant Type=\"MatrixArray4x3\" ArraySize=\"10\" "
                               "Value=\"Variable:Bones\"/>"
                               "<VertexShaderConstant Type=\"MatrixArray\" ArraySize=\"2\" Value=\"Variable:M\"/>"
                               "<PixelShaderConstant Type=\"Float4Array\" ArraySize=\"3\" Value=\"Variable:L\"/>")));
    const Pass& pass = FirstPass();
    const auto& v = pass.GetVertexShaderConstants();
    ASSERT_EQ(7u, v.size());
    // Each matrix takes four registers, giving 0, 4 and 8; the two vectors sit at 8 and 9. The
    // fixed one is at 20, so Bones starts at 21. Its ten 4x3 matrices take 10 * 3 = 30 registers,
    // which puts M at 51.
    const UINT registers[] = {0, 4, 8, 9, 20, 21, 51};
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(registers[i], v[i].firstRegister) << i;
    // A literal value is kept in a variable too, so constants are read the same way whether they
    // were given by name or as numbers.
    EXPECT_EQ(1.0f, v[4].variable->GetVector()[3]);
    Technique* technique = effect.GetTechnique(0);
    // The size is counted in registers, not in bones: ten matrices of three rows are a vector
    // array of 30. Code that fills this variable has to pass three vectors for each bone.
    EXPECT_EQ(30u, technique->GetVariable("Bones")->GetMaxArraySize());
    EXPECT_EQ(EffectVariable::TVVectorArray, technique->GetVariable("Bones")->GetType());
    EXPECT_EQ(EffectVariable::TVMatrixArray, technique->GetVariable("M")->GetType());
    const auto& parameters = technique->GetVariables().at("EyePosition").parameters;
    // Params fills the slot at index 2 and ParamW the one at index 3.
    EXPECT_EQ("Eye", parameters[2]);
    EXPECT_EQ("W", parameters[3]);
    // The declarations name each variable with the register it was given, so that shader code can
    // use the names. The literal at c20 has no name and is left out.
    EXPECT_EQ("float4x4 WorldViewProjectionMatrix : register(c0);\n"
              "float4x4 WorldMatrix : register(c4);\n"
              "float4 EyePosition : register(c8);\n"
              "float4 FogDensity : register(c9);\n"
              "float4x3 Bones[10] : register(c21);\n"
              "float4x4 M[2] : register(c51);\n"
              "code",
            parser.MakeVertexConstantDeclarations("code"));
    // Pixel constants are counted from c0 on their own, whatever the vertex side uses. The texture
    // of the first stage becomes the sampler at s0.
    EXPECT_EQ("sampler Diffuse : register(s0);\n\nfloat4 L[3] : register(c0);\n\ncode",
            parser.MakePixelConstantDeclarations("code"));
}

TEST_F(EffectDeviceTest, RefusedConstantsGiveExactMessages)
{
    const std::string text = PassText("<PixelShaderConstant Type=\"Float3\" Value=\"Variable:A\"/>"
                                      "<PixelShaderConstant Type=\"Float4\" Register=\"x\" Value=\"Variable:A\"/>"
                                      "<PixelShaderConstant Type=\"Float4\" Value=\"0, 0, 1, 1\"/>");
    // Calls the parser directly because Parse() would report the expected messages as failures.
    parser.ParseText(text.data(), text.size(), &effect);
    // One message per refused constant, in the order of the text. The last value is refused
    // because it is neither a Variable: name nor a vector in brackets; with brackets, as in
    // (0,0,1,1), a vector is accepted.
    const std::vector<std::string> expected
            = {"Error in PixelShaderConstant->Type: Find Float3; Expected \"Matrix\", \"Float4\", \"MatrixArray\", "
               "\"MatrixArray4x3\" or \"Float4Array\"\n",
                    "Error in PixelShaderConstant->Register: Find x; Expected Integer\n",
                    "Error in PixelShaderConstant->Value: Find 0, 0, 1, 1; Expected variable or vector\n"};
    EXPECT_EQ(expected, parser.GetMessages());
    EXPECT_TRUE(effect.GetTechnique(0)->GetPass(0).GetPixelShaderConstants().empty());
}

// Two of the registers are wrong on purpose, one in its type and one in its semantics. They must
// be reported and skipped without disturbing the offsets of the good ones or losing the shader.
TEST_F(EffectDeviceTest, DeclarationsGiveOffsetsStreamsAndUsageIndices)
{
    const std::string text = PassText("<VertexShader><Declaration><Stream>"
                                      "<Register Number=\"0\" Type=\"Float3\" Semantics=\"Position\"/>"
                                      "<Register Number=\"1\" Type=\"Float2\" Semantics=\"TexCoord\"/>"
                                      "<Register Number=\"2\" Type=\"Float2\" Semantics=\"TexCoord\"/>"
                                      "<Register Number=\"3\" Type=\"Float9\" Semantics=\"Normal\"/>"
                                      "<Register Number=\"4\" Type=\"Float3\" Semantics=\"Colour\"/>"
                                      "</Stream><Stream>"
                                      "<Register Number=\"5\" Type=\"Float3\" Semantics=\"Tangent\"/>"
                                      "</Stream></Declaration>"
                                      "<Code>vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\n</Code></VertexShader>");
    parser.ParseText(text.data(), text.size(), &effect);
    ASSERT_EQ(2u, parser.GetMessages().size());
    EXPECT_EQ("Error in Declaration->Stream->Register->Type: Find Float9; Expected one of: COLOR, FLOAT1, FLOAT2, "
              "FLOAT3, FLOAT4, SHORT2, SHORT4, UBYTE4\n",
            parser.GetMessages()[0]);
    EXPECT_EQ("Error in Declaration->Stream->Register->Semantic: Find Colour; Expected one of: BINORMAL, "
              "BLENDINDICES, BLENDWEIGHT, COLOR, NORMAL, POSITION, TANGENT, TEXCOORD\n",
            parser.GetMessages()[1]);
    const Pass& pass = FirstPass();
    ASSERT_EQ(1u, pass.GetVertexShaders().size());
    // The Tangent register in the second stream is what makes the pass ask for tangents.
    EXPECT_TRUE(pass.NeedsTangents());
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = 0;
    IDirect3DVertexDeclaration9* declaration = pass.GetVertexShaders()[0].declaration.Get();
    // With a null array GetDeclaration only gives the count. It includes the end marker: four good
    // registers and the marker make five.
    ASSERT_EQ(D3D_OK, declaration->GetDeclaration(nullptr, &count));
    ASSERT_EQ(5u, count);
    declaration->GetDeclaration(elements, &count);
    // Offsets add up within a stream: Float3 takes 12 bytes, so the first TexCoord is at 12, and
    // its 8 bytes put the second at 20. The refused registers add nothing, and the second stream
    // starts again at 0.
    const WORD offsets[] = {0, 12, 20, 0};
    // The usage index counts repeats of the same semantics, so the second TexCoord gets 1 while
    // the others stay at 0.
    const BYTE usageIndices[] = {0, 0, 1, 0};
    const WORD streams[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(offsets[i], elements[i].Offset);
        EXPECT_EQ(usageIndices[i], elements[i].UsageIndex);
        EXPECT_EQ(streams[i], elements[i].Stream);
    }
    // The end marker of a Direct3D declaration has stream 0xFF.
    EXPECT_EQ(0xFF, elements[4].Stream);
}

TEST_F(EffectDeviceTest, MatchDefaultsAndLinksSelectVariants)
{
    std::string variants;
    // Builds eight variants, for the values 3 to 10. The constant index is taken modulo 8 because
    // ps.1.1 has only c0 to c7; 8, 9 and 10 become c0, c1 and c2, so all eight shaders still
    // differ.
    for (int i = 3; i <= 10; ++i)
        variants += "<Match Value=\"Variable:SpecularPow\" Equal=\"" + std::to_string(i) + "\""
                + (i == 3 ? " Default=\"3\"" : "") + "/><Code>ps.1.1\nmov r0, c" + std::to_string(i % 8) + "\n</Code>";
    ASSERT_TRUE(Parse(PassText("<PixelShader Name=\"Spec\">" + variants + "</PixelShader>")));
    Technique* technique = effect.GetTechnique(0);
    const Pass& pass = FirstPass();
    ASSERT_EQ(8u, pass.GetPixelShaders().size());
    // The Default of the first Match has set the variable during parsing, so the first BeginPass
    // finds a variant without any value set by the caller.
    EXPECT_EQ(3u, technique->GetVariable("SpecularPow")->GetDWORD());
    technique->BeginPass(0);
    EXPECT_EQ(pass.GetPixelShaders()[0].shader.Get(), CurrentPixelShader());
    // One above the last variant. All of them have a match value, so there is no fallback and the
    // pass binds a null shader.
    technique->SetVariableDWORD("SpecularPow", 11);
    technique->BeginPass(0);
    EXPECT_EQ(nullptr, CurrentPixelShader());

    // Two shaders share the name P, and a later pass links to it. The link must find the one
    // defined last. The link to the unknown Q gives a message and adds no shader.
    const std::string linked = "<Effect><Name>L</Name><Technique><Name>T</Name>"
                               "<Pass><PixelShader Name=\"P\"><Code>ps.1.1\nmov r0, v0\n</Code></PixelShader>"
                               "<PixelShader Name=\"P\"><Code>ps.1.1\nmov r0, c0\n</Code></PixelShader></Pass>"
                               "<Pass><PixelShader Link=\"P\"/><PixelShader Link=\"Q\"/></Pass>"
                               "</Technique></Effect>";
    Effect links;
    parser.ParseText(linked.data(), linked.size(), &links);
    ASSERT_EQ(1u, parser.GetMessages().size());
    EXPECT_EQ("Can't find link to pixel shader Q\n", parser.GetMessages()[0]);
    const Technique* t = links.GetTechnique(0);
    ASSERT_EQ(1u, t->GetPass(1).GetPixelShaders().size());
    // Compares the pointers: a link shares the existing shader and does not build a second one.
    EXPECT_EQ(t->GetPass(0).GetPixelShaders()[1].shader.Get(), t->GetPass(1).GetPixelShaders()[0].shader.Get());
}

// A device that refuses every shader and declaration (the recording fake answers E_NOTIMPL) makes the refusals
// certain: the techniques whose shaders it refuses are dropped, a compile error keeps its technique.
TEST_F(EffectDeviceTest, CompileErrorsKeepTheTechniqueAndRefusalsDropIt)
{
    const std::string text = "<Effect><Name>E</Name>"
                             "<Technique><Name>Broken</Name><Pass><PixelShader><Code Type=\"HLSL\" "
                             "Profile=\"ps_2_0\">float4 main() : COLOR { return undefinedThing; }</Code>"
                             "</PixelShader></Pass></Technique>"
                             "<Technique><Name>NoDeclaration</Name><Pass><VertexShader><Code>vs.1.1\n"
                             "dcl_position v0\nm4x4 oPos, v0, c0\n</Code></VertexShader></Pass></Technique>"
                             "<Technique><Name>NoPixelShader</Name><Pass><PixelShader><Code>ps.1.1\n"
                             "mov r0, v0\n</Code></PixelShader></Pass></Technique>"
                             "<Technique><Name>Fine</Name><Pass/></Technique></Effect>";
    FakeDevice refusing;
    // The refusing device is set only around the parse. It has to be swapped back before the first
    // ASSERT, because an early return would leave the singleton pointing at a local that is gone.
    CResourceManager::Instance()->SetDevice(&refusing);
    parser.ParseText(text.data(), text.size(), &effect);
    CResourceManager::Instance()->SetDevice(m_pDevice);
    const std::vector<std::string>& messages = parser.GetMessages();
    ASSERT_EQ(3u, messages.size());
    // Only the start is compared, as the text after it comes from the HLSL compiler and differs
    // between compilers.
    EXPECT_EQ(0u, messages[0].find("Error in pixel shader: \n"));
    EXPECT_EQ("Effect E: Failed to create vertex declaration: E_NOTIMPL\n", messages[1]);
    EXPECT_EQ("Effect E: Failed to create pixel shader: E_NOTIMPL\n", messages[2]);
    // Two of the four techniques are dropped, so Fine moves from index 3 to index 1. Broken stays
    // at index 0 but has no pixel shader.
    ASSERT_EQ(2, effect.GetTechniqueCount());
    EXPECT_EQ("Broken", effect.GetTechnique(0)->GetName());
    EXPECT_TRUE(effect.GetTechnique(0)->GetPass(0).GetPixelShaders().empty());
    EXPECT_EQ("Fine", effect.GetTechnique(1)->GetName());
}

// The formatter reads the line and column out of each compiler message, then adds that source line
// and a caret. The source mixes both kinds of line end, and neither may show up as a stray
// carriage return.
TEST(EffectParserErrors, CompilerLinesGetTheSourceLineAndACaret)
{
    const std::string source = "line one\nfloat4 x = y;\r\nline three\n";
    EXPECT_EQ("name(2,7): error X3004: undeclared identifier\nfloat4 x = y;\n       ^\n",
            EffectParser::FormatCompileErrors(source, "name(2,7): error X3004: undeclared identifier\r\nwarning\n"));
    EXPECT_EQ("a(9,1): far\n\n ^\n", EffectParser::FormatCompileErrors(source, "a(9,1): far"));
    EXPECT_EQ("", EffectParser::FormatCompileErrors(source, "no location here"));
}

// Runs the generators over their argument ranges: 2 * 2 * 3 = 12 bump vertex shaders, 11 * 2 = 22
// bump pixel shaders, three for the environment and four blend modes, 41 in all.
TEST_F(EffectDeviceTest, EveryGeneratedShaderBuilds)
{
    Storage::CResourceStorage resources;
    EffectManager manager(&resources);
    std::vector<std::string> calls;
    for (int diffuse = 0; diffuse < 2; ++diffuse)
        for (int bump = 0; bump < 2; ++bump)
            for (int light = -1; light < 2; ++light)
                calls.push_back("require 'BumpVS' print(BumpVS(" + std::to_string(diffuse) + "," + std::to_string(bump)
                        + "," + std::to_string(light) + "))");
    for (int power = 0; power <= 10; ++power)
        for (int lightMap = 0; lightMap < 2; ++lightMap)
            calls.push_back(
                    "require 'BumpPS' print(BumpPS(" + std::to_string(power) + "," + std::to_string(lightMap) + "))");
    calls.push_back("require 'EnvironmentBumpVS' print(EnvironmentBumpVS(0))");
    calls.push_back("require 'EnvironmentBumpVS' print(EnvironmentBumpVS(1))");
    calls.push_back("require 'EnvironmentBumpPS' print(EnvironmentBumpPS())");
    // Wine's HLSL compiler has no tex2D: the blend works on the vertex colour here.
    for (int mix = 1; mix <= 4; ++mix)
        calls.push_back("require 'PhotoshopMathFP' print('<PixelShaderConstant Type=\"Float4\" "
                        "Value=\"Variable:MaterialDiffuse\"/><PixelShader><Code Type=\"hlsl\" "
                        "Profile=\"ps_3_0\"><![CDATA[', BlendingModesPS(), "
                        "'float4 main(float4 diffuse : COLOR0) : COLOR\\n{\\n    float4 color = diffuse;\\n    ', "
                        "PhotoshopBlend('color', "
                + std::to_string(mix) + "), '    return color;\\n}\\n]]></Code></PixelShader>')");
    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        // A new capture for each call, so that a script error is reported under the call that
        // caused it.
        LogCapture log;
        std::string text = ExpandGenerators(manager, call);
        EXPECT_FALSE(log.Contains("Error")) << log.Text();
        // Inserts a stage right behind the "<Pass>" tag, which is six characters long. The Diffuse
        // texture gives the pass a sampler of that name for generated pixel shaders to refer to.
        text.insert(text.find("<Pass>") + 6, "<Stage><Texture Value=\"Variable:Diffuse\"/></Stage>");
        ASSERT_TRUE(Parse(text));
        ASSERT_EQ(1, effect.GetTechniqueCount());
        const Pass& pass = FirstPass();
        // Each call yields one shader of either kind, so the sum must be 1. A generator whose
        // output was silently left out would give 0.
        EXPECT_EQ(1u, pass.GetVertexShaders().size() + pass.GetPixelShaders().size());
    }
}

TEST_F(MetaBumpTest, TheMetaBumpEffectExpandsWithItsStaticVariablesAndCompiles)
{
    Effect* found = Found();
    ASSERT_NE(nullptr, found);
    // Expanding and compiling happen on the copy. The check further down that `found` still has no
    // techniques guards this separation.
    Effect copy = *found;
    LuaVariableTable none;
    SetLuaEffectFileName(copy.GetFileName());
    // Run with an empty table, Update returns the names of the variables that the scripts asked
    // for and did not get.
    auto expansion = copy.GetMetaText().Update(&none);
    EXPECT_EQ(LuaVariableNameSet({"BumpTexCoordIndex", "DiffuseTexCoordIndex", "SpecularPow"}), expansion.first);
    MetaBumpVariables variables;
    // The second run supplies all three values, so no name is left over. Compile works on the text
    // of this latest expansion and must therefore come after it.
    expansion = copy.GetMetaText().Update(&variables.table);
    EXPECT_TRUE(expansion.first.empty());
    LogCapture log;
    copy.Compile();
    EXPECT_FALSE(log.Contains("Messages on load meta effect")) << log.Text();
    ASSERT_EQ(1, copy.GetTechniqueCount());
    const Pass& pass = copy.GetTechnique(0)->GetPass(0);
    EXPECT_EQ(1u, pass.GetVertexShaders().size());
    EXPECT_EQ(1u, pass.GetPixelShaders().size());
    EXPECT_TRUE(pass.NeedsTangents());
    EXPECT_EQ(0, found->GetTechniqueCount());

    // Cached under the file name together with the variable values, so the lookup has to give
    // both. The name is asked for in capitals here.
    manager->AddCompiledEffect(copy.GetFileName(), {{"BumpTexCoordIndex", 1}}, copy);
    Effect* cached = manager->FindCompiledEffect("METABUMP.XML", {{"BumpTexCoordIndex", 1}});
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(1, cached->GetTechniqueCount());
}

TEST_F(EffectDeviceTest, TheDiffuseEffectModulatesItsMapByTheVertexColour)
{
    Storage::CResourceStorage resources;
    EffectManager manager(&resources);
    Effect* diffuse = manager.FindMetaEffect({"Diffuse"}, "Basic.*");
    ASSERT_NE(nullptr, diffuse);
    // This local copy hides the fixture's member of the same name. It is declared after the
    // manager and so is destroyed before it.
    Effect effect = *diffuse;
    Technique* technique = effect.GetTechnique(0);
    IDirect3DTexture9* texture = device.SolidTexture(D3DCOLOR_XRGB(255, 128, 64));
    technique->SetVariableTexture("Diffuse", texture);
    technique->SetVariableDWORD("DiffuseAddressU", D3DTADDRESS_WRAP);
    technique->SetVariableDWORD("DiffuseAddressV", D3DTADDRESS_WRAP);

    CResourceManager* cache = CResourceManager::Instance();
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    cache->SetRenderState(D3DRS_LIGHTING, FALSE);
    cache->SetRenderState(D3DRS_ZENABLE, FALSE);
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // BeginPass sends the values the variables hold at this moment, so the texture and address
    // modes have to be set before it.
    technique->BeginPass(0);
    DrawTexturedQuad({32, 32, 224, 224}, D3DCOLOR_XRGB(128, 255, 255));
    device.EndFrame();
    // Modulating multiplies the channels as fractions of 255: red 255 * 128 / 255 = 128, green 128
    // * 255 / 255 = 128, blue 64. The strip above the quad must keep the black background.
    EXPECT_TRUE(device.RegionNear({40, 40, 216, 216}, Rgb {128, 128, 64}));
    EXPECT_TRUE(device.RegionNear({0, 0, 256, 24}, Rgb {0, 0, 0}));
    m_pDevice->SetTexture(0, nullptr);
    SafeRelease(texture);
}

TEST_F(EffectDeviceTest, ShaderConstantsReachThePixelShader)
{
    ASSERT_TRUE(Parse(PassText("<PixelShaderConstant Type=\"Float4\" Register=\"2\" Value=\"Variable:Tint\"/>"
                               "<PixelShader><Code><![CDATA[ps.1.1\nmov r0, c2\n]]></Code></PixelShader>")));
    Technique* technique = effect.GetTechnique(0);
    // The shader only copies c2, so the drawn colour is the constant itself. The red and blue
    // vertex colours of the quads would show up if the shader were not in use.
    technique->SetVariableVector("Tint", 0.0f, 1.0f, 0.5f, 1.0f);
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    CResourceManager::Instance()->SetRenderState(D3DRS_ZENABLE, FALSE);
    technique->BeginPass(0);
    DrawTexturedQuad({0, 0, 128, 256}, D3DCOLOR_XRGB(255, 0, 0));
    // A new value does not reach the device by itself; it takes another BeginPass. The left quad
    // is already drawn by then and keeps the first colour.
    technique->SetVariableVector("Tint", 1.0f, 0.0f, 0.0f, 1.0f);
    technique->BeginPass(0);
    DrawTexturedQuad({128, 0, 256, 256}, D3DCOLOR_XRGB(0, 0, 255));
    device.EndFrame();
    m_pDevice->SetPixelShader(nullptr);
    EXPECT_TRUE(device.RegionNear({8, 8, 120, 248}, Rgb {0, 255, 128}));
    EXPECT_TRUE(device.RegionNear({136, 8, 248, 248}, Rgb {255, 0, 0}));
}

// Each HLSL variant reads the constants where its own compile placed them: a compiler that packs the constants it
// uses (Wine's) puts the one variant's "Second" and the other's "First" into the same register and drops the rest.
TEST_F(EffectDeviceTest, EachHlslVariantGetsItsConstantsWhereItsOwnCompilePutThem)
{
    // A template: the %s is replaced by the name of the constant that the variant returns.
    const std::string code = "<Code Type=\"HLSL\" Profile=\"ps_2_0\">float4 main() : COLOR { return %s; }</Code>";
    // Each Match applies to the Code that follows it. By declaration First is c0 and Second is c1,
    // but each variant uses only one of them, so its compiled shader may place that one elsewhere.
    ASSERT_TRUE(Parse(PassText("<PixelShaderConstant Type=\"Float4\" Value=\"Variable:First\"/>"
                               "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Second\"/>"
                               "<PixelShader><Match Value=\"Variable:Pick\" Equal=\"0\" Default=\"0\"/>"
            + FormatString(code.c_str(), "Second") + "<Match Value=\"Variable:Pick\" Equal=\"1\"/>"
            + FormatString(code.c_str(), "First") + "</PixelShader>")));
    ASSERT_EQ(2u, FirstPass().GetPixelShaders().size());
    Technique* technique = effect.GetTechnique(0);
    technique->SetVariableVector("First", 1.0f, 0.0f, 0.0f, 1.0f);
    technique->SetVariableVector("Second", 0.0f, 1.0f, 0.0f, 1.0f);
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    CResourceManager::Instance()->SetRenderState(D3DRS_ZENABLE, FALSE);
    technique->SetVariableDWORD("Pick", 0);
    technique->BeginPass(0);
    // Blue is in neither constant, so a blue area would mean that the pixel shader did not run.
    DrawTexturedQuad({0, 0, 128, 256}, D3DCOLOR_XRGB(0, 0, 255));
    technique->SetVariableDWORD("Pick", 1);
    technique->BeginPass(0);
    DrawTexturedQuad({128, 0, 256, 256}, D3DCOLOR_XRGB(0, 0, 255));
    device.EndFrame();
    m_pDevice->SetPixelShader(nullptr);
    EXPECT_TRUE(device.RegionNear({8, 8, 120, 248}, Rgb {0, 255, 0})) << "the first variant reads Second";
    EXPECT_TRUE(device.RegionNear({136, 8, 248, 248}, Rgb {255, 0, 0})) << "the second variant reads First";
}

// The stage asks for coordinate set 3 and a two-component transform, both fixed-function settings.
// With a vertex shader the pass must override them, so that each stage reads the coordinates the
// shader wrote for it.
TEST_F(EffectDeviceTest, AVertexShaderVariantOwnsTheStageCoordinates)
{
    ASSERT_TRUE(Parse(PassText("<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"3\"/>"
                               "<TextureStageState State=\"TextureTransformFlags\" Value=\"Count2\"/></Stage>"
                               "<VertexShader><Declaration><Stream>"
                               "<Register Number=\"0\" Type=\"Float3\" Semantics=\"Position\"/>"
                               "</Stream></Declaration>"
                               "<Code>vs.1.1\ndcl_position v0\nm4x4 oPos, v0, c0\n</Code></VertexShader>")));
    CResourceManager* cache = CResourceManager::Instance();
    effect.GetTechnique(0)->BeginPass(0);
    // All eight stages are checked, not only the one the text names: each must use its own index
    // and have no transform.
    for (DWORD stage = 0; stage < 8; ++stage) {
        EXPECT_EQ(stage, cache->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX));
        EXPECT_EQ(0u, cache->GetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS));
    }
    IDirect3DVertexShader9* shader = nullptr;
    m_pDevice->GetVertexShader(&shader);
    EXPECT_EQ(FirstPass().GetVertexShaders()[0].shader.Get(), shader);
    SafeRelease(shader);
}

// A technique without passes has nothing that could fail validation, so the first one is taken
// although the next has a pass.
TEST_F(EffectDeviceTest, TheFirstTechniqueWithoutPassesIsValid)
{
    ASSERT_TRUE(Parse("<Effect><Name>V</Name><Technique><Name>Empty</Name></Technique>"
                      "<Technique><Name>Full</Name><Pass/></Technique></Effect>"));
    EXPECT_EQ("Empty", effect.FindValidTechnique()->GetName());
    ASSERT_TRUE(Parse("<Effect><Name>V</Name><Technique><Name>Full</Name><Pass/></Technique></Effect>"));
    EXPECT_EQ("Full", effect.FindValidTechnique()->GetName());
}

// The generated bump shaders light a flat-normal quad facing the light fully
// and one lit from behind not at all.
TEST_F(MetaBumpTest, TheGeneratedBumpShadersLightFromTheFront)
{
    Effect* found = Found();
    ASSERT_NE(nullptr, found);
    Effect bump = *found;
    MetaBumpVariables variables;
    bump.GetMetaText().Update(&variables.table);
    bump.Compile();
    ASSERT_EQ(1, bump.GetTechniqueCount());
    Technique* technique = bump.GetTechnique(0);

    // The vertices come in two streams: this one with 40 bytes each and the tangent frame with 24.
    // Both layouts must match the declaration that the generated vertex shader brings along.
    struct Base {
        float position[3], normal[3], uv0[2], uv1[2];
    };
    struct Frame {
        float tangent[3], binormal[3];
    };
    // Clip-space quads (identity transforms) facing the viewer: the normal
    // points to -z.
    const float xs[2][2] = {{-1.0f, 0.0f}, {0.0f, 1.0f}};
    Base base[8];
    Frame frame[8];
    for (int q = 0; q < 2; ++q)
        for (int v = 0; v < 4; ++v) {
            // The low bit of v picks left or right, the next bit top or bottom. This gives top
            // left, top right, bottom left, bottom right, the order a strip of two triangles
            // needs.
            const float x = xs[q][v & 1], y = (v & 2) ? -1.0f : 1.0f;
            base[q * 4 + v] = {{x, y, 0.5f}, {0, 0, -1}, {float(v & 1), float(v >> 1)}, {float(v & 1), float(v >> 1)}};
            frame[q * 4 + v] = {{1, 0, 0}, {0, 1, 0}};
        }
    IDirect3DVertexBuffer9* buffers[2] = {};
    ASSERT_EQ(D3D_OK, m_pDevice->CreateVertexBuffer(sizeof(base), 0, 0, D3DPOOL_MANAGED, &buffers[0], nullptr));
    ASSERT_EQ(D3D_OK, m_pDevice->CreateVertexBuffer(sizeof(frame), 0, 0, D3DPOOL_MANAGED, &buffers[1], nullptr));
    void* data = nullptr;
    // A size of 0 locks the whole buffer.
    buffers[0]->Lock(0, 0, &data, 0);
    memcpy(data, base, sizeof(base));
    buffers[0]->Unlock();
    buffers[1]->Lock(0, 0, &data, 0);
    memcpy(data, frame, sizeof(frame));
    buffers[1]->Unlock();

    IDirect3DTexture9* white = device.SolidTexture(D3DCOLOR_XRGB(255, 255, 255));
    // In the usual encoding of normal maps this colour stands for (0, 0, 1), give or take a
    // rounding step, so the surface normal is used as it is.
    IDirect3DTexture9* flat = device.SolidTexture(D3DCOLOR_XRGB(128, 128, 255));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    technique->SetVariableTexture("Diffuse", white);
    technique->SetVariableTexture("Bump", flat);
    technique->SetVariableMatrix("WorldViewProjectionMatrix", identity);
    technique->SetVariableMatrix("WorldMatrix", identity);
    technique->SetVariableVector("EyePosition", 0, 0, -10, 1);
    // Without specular light the result depends only on the diffuse term, which keeps the expected
    // colours at plain white and black.
    technique->SetVariableVector("LightMaterialSpecular", 0, 0, 0, 0);

    CResourceManager* cache = CResourceManager::Instance();
    // The grey background is neither of the expected colours. A quad that was not drawn cannot
    // pass for the unlit black one.
    device.BeginFrame(D3DCOLOR_XRGB(40, 40, 40));
    cache->SetRenderState(D3DRS_ZENABLE, FALSE);
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetStreamSource(0, buffers[0], 0, sizeof(Base));
    m_pDevice->SetStreamSource(1, buffers[1], 0, sizeof(Frame));
    // The normals point to -z, so a light at z = -10 is in front of the quad. The one at z = 10
    // set for the second quad is behind it.
    technique->SetVariableVector("LightPosition", 0, 0, -10, 1);
    technique->BeginPass(0);
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    technique->SetVariableVector("LightPosition", 0, 0, 10, 1);
    technique->BeginPass(0);
    // Starts at vertex 4, the first of the second quad.
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear({16, 16, 112, 240}, Rgb {255, 255, 255}, 12));
    EXPECT_TRUE(device.RegionNear({144, 16, 240, 240}, Rgb {0, 0, 0}, 12));

    // The device and the effect let go of the buffers and textures before the test releases its
    // own references.
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetStreamSource(1, nullptr, 0, 0);
    bump = Effect();
    SafeRelease(white);
    SafeRelease(flat);
    for (auto& buffer : buffers) SafeRelease(buffer);
}

// The mix modes of the HLSL helpers, drawn: the vertex colour stands in for
// the sampled colour (Wine's compiler has no tex2D), MaterialDiffuse is the
// blend. Its declared register is one the compiler may not honour.
TEST_F(MetaBumpTest, TheBlendModesMixTheColourWithMaterialDiffuse)
{
    // The vertex shader passes clip-space positions straight through. The Lua blocks sit inside
    // the CDATA sections and are expanded before the HLSL is compiled; the second one picks the
    // blend code from MatDiffMixType.
    const std::string text = "<Effect><Name>Mix</Name><Technique><Name>T</Name><Pass>"
                             "<VertexShader><Declaration><Stream>"
                             "<Register Number=\"0\" Type=\"Float3\" Semantics=\"Position\"/>"
                             "<Register Number=\"1\" Type=\"Color\" Semantics=\"Color\"/>"
                             "</Stream></Declaration><Code Type=\"hlsl\" Profile=\"vs_3_0\"><![CDATA["
                             "void main(float4 position : POSITION, float4 colour : COLOR0,\n"
                             "    out float4 oPosition : POSITION, out float4 oColour : COLOR0)\n"
                             "{\n    oPosition = position;\n    oColour = colour;\n}\n"
                             "]]></Code></VertexShader>"
                             "<PixelShaderConstant Type=\"Float4\" Register=\"20\" Value=\"Variable:MaterialDiffuse\"/>"
                             "<PixelShader><Code Type=\"hlsl\" Profile=\"ps_3_0\"><![CDATA["
                             "<lua>require 'PhotoshopMathFP' print(BlendingModesPS())</lua>"
                             "float4 main(float4 diffuse : COLOR0) : COLOR\n{\n    float4 color = diffuse;\n"
                             "<lua>print(PhotoshopBlend('color', Variable.MatDiffMixType))</lua>"
                             "    return color;\n}\n]]></Code></PixelShader>"
                             "</Pass></Technique></Effect>";
    struct Case {
        int32_t mix;
        Rgb expected;
    };
    // The colour (204, 102, 51) blended with (0.5, 0.5, 1.0). Overlay (2) and
    // colour (4) compile but draw wrongly with Wine 8's HLSL compiler (blue
    // 0 for overlay, hue 0 for colour); their intended results are
    // (204, 102, 102) and (0, 0, 255).
    const Case cases[] = {{1, {102, 51, 51}}, {3, {255, 230, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        // The table needs a pointer to a changeable integer, and the case is const. The copy lives
        // until the end of the round, so it outlasts Update.
        int32_t mix = c.mix;
        LuaVariableTable variables = {{"MatDiffMixType", &mix}};
        Effect mixEffect;
        // The state is set before the text is given and expanded, because the scripts load their
        // helpers with require.
        mixEffect.GetMetaText().SetLuaState(&manager->GetLuaState());
        ASSERT_TRUE(mixEffect.SetMetaText(text.data(), text.size()));
        mixEffect.GetMetaText().Update(&variables);
        LogCapture log;
        mixEffect.Compile();
        ASSERT_FALSE(log.Contains("Messages on load meta effect")) << log.Text();
        ASSERT_EQ(1, mixEffect.GetTechniqueCount());
        Technique* technique = mixEffect.GetTechnique(0);
        technique->SetVariableVector("MaterialDiffuse", 0.5f, 0.5f, 1.0f, 1.0f);

        struct Vertex {
            float x, y, z;
            D3DCOLOR colour;
        };
        const D3DCOLOR colour = D3DCOLOR_XRGB(204, 102, 51);
        const Vertex quad[4]
                = {{-1, 1, 0.5f, colour}, {1, 1, 0.5f, colour}, {-1, -1, 0.5f, colour}, {1, -1, 0.5f, colour}};
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        CResourceManager::Instance()->SetRenderState(D3DRS_ZENABLE, FALSE);
        CResourceManager::Instance()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        technique->BeginPass(0);
        m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        device.EndFrame();
        // Mode 1 multiplies: 204 * 0.5 = 102, 102 * 0.5 = 51, 51 * 1 = 51. Mode 3 adds and clamps:
        // 204 + 127.5 and 51 + 255 both end at 255, and 102 + 127.5 rounds to 230.
        EXPECT_TRUE(device.RegionNear({16, 16, 240, 240}, c.expected));
        // Unbinds the shaders before mixEffect is destroyed at the end of the round, so the next
        // case cannot draw with what this one left behind.
        m_pDevice->SetPixelShader(nullptr);
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetVertexDeclaration(nullptr);
    }
}

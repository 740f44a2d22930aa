// The effect description reader: document structure, state and value
// elements with their exact messages, and hostile text.
#include "Graphics/Effect/EffectParser.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Wraps the body in the smallest document that has a pass, so a table row can consist of the
// tested element alone. The technique and pass it supplies are what FirstPass relies on.
std::string InPass(const std::string& body)
{
    return "<Effect><Name>T</Name><Technique><Name>Tech</Name><Pass>" + body + "</Pass></Technique></Effect>";
}

// Parses in its constructor and keeps the effect, the result and the messages together. The
// messages are copied out because the parser ends with the constructor.
struct Parsed {
    Effect effect;
    std::vector<std::string> messages;
    bool result = false;

    explicit Parsed(const std::string& text)
    {
        EffectParser parser;
        result = parser.ParseText(text.data(), text.size(), &effect);
        messages = parser.GetMessages();
    }
    // Requires a technique with at least one pass, as InPass provides. The reference points into
    // this object's effect, so the Parsed must stay alive while it is used.
    const Pass& FirstPass() { return effect.GetTechnique(0)->GetPass(0); }
};

DWORD FloatBits(float f)
{
    DWORD bits;
    memcpy(&bits, &f, 4);
    return bits;
}

} // namespace

TEST(EffectParser, StateElementsReadLiteralsByKind)
{
    struct Case {
        const char* element;
        DWORD state;
        DWORD value;
    };
    const Case cases[] = {
            {"<Stage><TextureStageState State=\"colorop\" Value=\"modulate\"/></Stage>", D3DTSS_COLOROP, 4},
            {"<Stage><TextureStageState State=\"COLOROP\" Value=\"MoDuLaTe\"/></Stage>", D3DTSS_COLOROP, 4},
            {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"1\"/></Stage>", D3DTSS_TEXCOORDINDEX, 1},
            {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"0x1\"/></Stage>", D3DTSS_TEXCOORDINDEX, 1},
            {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"CameraSpaceReflectionVector\"/></Stage>",
                    D3DTSS_TEXCOORDINDEX, 0x30000},
            {"<Stage><TextureStageState State=\"TextureTransformFlags\" Value=\"Count2|Projected\"/></Stage>",
                    D3DTSS_TEXTURETRANSFORMFLAGS, 258},
            {"<RenderState State=\"ZWriteEnable\" Value=\"True\"/>", D3DRS_ZWRITEENABLE, 1},
            {"<RenderState State=\"AlphaRef\" Value=\"0x80\"/>", D3DRS_ALPHAREF, 128},
            {"<RenderState State=\"FogDensity\" Value=\"0.5\"/>", D3DRS_FOGDENSITY, 0x3F000000},
            {"<RenderState State=\"ZEnable\" Value=\"UseW\"/>", D3DRS_ZENABLE, 2},
            {"<RenderState State=\"PointSizeMin\" Value=\"2\"/>", D3DRS_POINTSIZE_MIN, FloatBits(2.0f)},
            {"<Stage/><Stage/><Stage><SamplerState State=\"MipMapLodBias\" Value=\"-1\"/></Stage>",
                    D3DSAMP_MIPMAPLODBIAS, 0xBF800000},
            {"<Stage/><Stage/><Stage><SamplerState State=\"BorderColor\" Value=\"0xFF000000\"/></Stage>",
                    D3DSAMP_BORDERCOLOR, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Parsed parsed(InPass(c.element));
        ASSERT_TRUE(parsed.result);
        // The message is evaluated when the check fails, so messages[0] is not touched while the
        // list is empty.
        EXPECT_TRUE(parsed.messages.empty()) << parsed.messages[0];
        const Pass& pass = parsed.FirstPass();
        // A row sets one state, so the list that is not empty tells which kind of element it was.
        if (!pass.GetTextureStageStates().empty()) {
            EXPECT_EQ(c.state, (DWORD)pass.GetTextureStageStates()[0].state);
            EXPECT_EQ(c.value, pass.GetTextureStageStates()[0].variable->GetDWORD());
        } else if (!pass.GetSamplerStates().empty()) {
            // The sampler number comes from the position of the stage. The two empty stages in
            // front take 0 and 1, so the third is sampler 2.
            EXPECT_EQ(2u, pass.GetSamplerStates()[0].sampler);
            EXPECT_EQ(c.state, (DWORD)pass.GetSamplerStates()[0].state);
            EXPECT_EQ(c.value, pass.GetSamplerStates()[0].variable->GetDWORD());
        } else {
            // A row whose element stored nothing at all ends up here too and fails on the count,
            // so it cannot pass unnoticed.
            ASSERT_EQ(1u, pass.GetRenderStates().size());
            EXPECT_EQ(c.state, (DWORD)pass.GetRenderStates()[0].state);
            EXPECT_EQ(c.value, pass.GetRenderStates()[0].variable->GetDWORD());
        }
    }
}

// A refused element leaves one message and no state. The message repeats the value as it was
// written and lists the accepted words. Accepted values depend on the state: ColorOp takes names
// and refuses "2", while TexCoordIndex takes numbers as well. Combined flags are keywords of their
// own, so Projected|Count2 is refused although Count2|Projected is valid. The two Transform
// messages end with a line break and the others do not, which matters when they are logged.
TEST(EffectParser, RefusedElementsGiveExactMessages)
{
    struct Case {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
            {"<Stage><TextureStageState State=\"ColorOp\" Value=\"2\"/></Stage>",
                    "Error: Find: 2; expected: ADD, ADDSIGNED, ADDSIGNED2X, ADDSMOOTH, BLENDCURRENTALPHA, "
                    "BLENDDIFFUSEALPHA, BLENDFACTORALPHA, BLENDTEXTUREALPHA, BLENDTEXTUREALPHAPM, BUMPENVMAP, "
                    "BUMPENVMAPLUMINANCE, DISABLE, DOTPRODUCT3, LERP, MODULATE, MODULATE2X, MODULATE4X, "
                    "MODULATEALPHAADDCOLOR, MODULATECOLORADDALPHA, MODULATEINVALPHAADDCOLOR, "
                    "MODULATEINVCOLORADDALPHA, MULTIPLYADD, PREMODULATE, SELECTARG1, SELECTARG2, SUBTRACT."},
            {"<Stage><TextureStageState State=\"Colour\" Value=\"1\"/></Stage>",
                    "Error: Find: Colour; expected: ALPHAARG0, ALPHAARG1, ALPHAARG2, ALPHAOP, BUMPENVLOFFSET, "
                    "BUMPENVLSCALE, BUMPENVMAT00, BUMPENVMAT01, BUMPENVMAT10, BUMPENVMAT11, COLORARG0, COLORARG1, "
                    "COLORARG2, COLOROP, RESULTARG, TEXCOORDINDEX, TEXTURETRANSFORMFLAGS."},
            {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"Sphere\"/></Stage>",
                    "Error: Find: Sphere; expected: Dec or Hex number or CAMERASPACENORMAL, CAMERASPACEPOSITION, "
                    "CAMERASPACEREFLECTIONVECTOR."},
            {"<Stage><TextureStageState State=\"TextureTransformFlags\" Value=\"Projected|Count2\"/></Stage>",
                    "Error: Find: Projected|Count2; expected: COUNT1, COUNT1|PROJECTED, COUNT2, COUNT2|PROJECTED, "
                    "COUNT3, COUNT3|PROJECTED, COUNT4, COUNT4|PROJECTED, DISABLE, PROJECTED."},
            {"<RenderState State=\"ZWriteEnable\" Value=\"yes\"/>", "Error: Find: yes; expected: TRUE or FALSE."},
            {"<RenderState State=\"AlphaRef\" Value=\"half\"/>", "Error: Find: half; expected: dec or hex number."},
            {"<RenderState State=\"FogStart\" Value=\"near\"/>", "Error: Find: near; expected: float number."},
            {"<Transform State=\"World\" Value=\"Variable:W\"/>",
                    "Error: Find World; Expected: PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, "
                    "TEXTURE5, TEXTURE6, TEXTURE7, VIEW\n"},
            {"<Transform State=\"View\" Value=\"1\"/>", "Transformation value must be variable\n"},
            {"<Stage><Texture Value=\"0\"/></Stage>", "Warning: Texture value is not a variable(\"0\")."},
            {"<Stage><Texture/></Stage>", "Warning: Texture value is not a variable(\"\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Parsed parsed(InPass(c.element));
        // Stops on any other count, because the next line reads the first message.
        ASSERT_EQ(1u, parsed.messages.size());
        EXPECT_EQ(c.message, parsed.messages[0]);
        const Pass& pass = parsed.FirstPass();
        // The pass itself still exists after a refusal; it is just left without the element.
        EXPECT_TRUE(pass.GetTextureStageStates().empty());
        EXPECT_TRUE(pass.GetRenderStates().empty());
        EXPECT_TRUE(pass.GetTransforms().empty());
        EXPECT_TRUE(pass.GetTextures().empty());
    }
}

// Parsing and logging treat repeats differently: the parser stores them one by one, while
// LogMessages writes the first of a kind and sums up the rest.
TEST(EffectParser, AFileOfManyRefusedElementsLogsEachKindOnceAndItsCount)
{
    std::string body;
    // One round adds three refused elements, so 1000 rounds give 3000 messages: 2000 about an
    // unexpected word and 1000 about the transformation value.
    for (int i = 0; i < 1000; ++i)
        body += "<RenderState State=\"AlphaRef\" Value=\"half\"/><RenderState State=\"Nope\" Value=\"1\"/>"
                "<Transform State=\"View\" Value=\"1\"/>";
    const std::string text = InPass(body);
    EffectParser parser;
    Effect effect;
    parser.ParseText(text.data(), text.size(), &effect);
    EXPECT_EQ(3000u, parser.GetMessages().size()) << "the parser keeps every message for its caller";
    // Started after the parse, so the lines compared below are those of LogMessages alone.
    TestSupport::LogCapture log;
    // Of the 2000 "Find" messages one is written and 1999 are counted; of the 1000 transformation
    // messages one is written and 999 are counted. The summary replaces the changing parts of a
    // text with dots. The empty line in the expected list comes from the line break that ends the
    // transformation message.
    parser.LogMessages("Messages on load effect file %s:\n", "HOSTILE.XML");
    // The two refused render states share one text: one kind.
    EXPECT_EQ((std::vector<std::string> {"Messages on load effect file HOSTILE.XML:",
                      "Error: Find: half; expected: dec or hex number.", "Transformation value must be variable", "",
                      "1999 more messages about effect HOSTILE.XML not logged, like: Error: Find: ...; expected: ....",
                      "999 more messages about effect HOSTILE.XML not logged, like: Transformation value must be "
                      "variable"}),
            log.Lines());

    // One message: one line.
    EffectParser one;
    const std::string single = InPass("<RenderState State=\"AlphaRef\" Value=\"half\"/>");
    one.ParseText(single.data(), single.size(), &effect);
    TestSupport::LogCapture oneLog;
    // With nothing held back there is no summary, just the heading and the message.
    one.LogMessages("Messages on load effect file %s:\n", "ONE.XML");
    EXPECT_EQ((std::vector<std::string> {
                      "Messages on load effect file ONE.XML:", "Error: Find: half; expected: dec or hex number."}),
            oneLog.Lines());
}

// A value starting with "variable:", in any of the three spellings used here, refers to a variable
// of the technique. The element must hold the very object that GetVariable returns, so a value set
// on the variable reaches the states that use it; hence pointers are compared.
TEST(EffectParser, VariableReferencesBindTechniqueVariables)
{
    Parsed parsed(InPass("<Stage><SamplerState State=\"AddressU\" Value=\"variable:DiffuseAddressU\"/>"
                         "<Texture Value=\"Variable:Diffuse\"/></Stage>"
                         "<RenderState State=\"TextureFactor\" Value=\"Variable:\"/>"
                         "<Transform State=\"Texture0\" Value=\"VARIABLE:DiffuseTransformMatrix\"/>"));
    Technique* technique = parsed.effect.GetTechnique(0);
    const Pass& pass = parsed.FirstPass();
    EXPECT_EQ(technique->GetVariable("DiffuseAddressU"), pass.GetSamplerStates()[0].variable);
    EXPECT_EQ(technique->GetVariable("Diffuse"), pass.GetTextures()[0].variable);
    // The prefix with nothing after it is accepted and refers to the variable with the empty name.
    EXPECT_EQ(technique->GetVariable(""), pass.GetRenderStates()[0].variable);
    EXPECT_EQ(D3DTS_TEXTURE0, pass.GetTransforms()[0].state);
    EXPECT_TRUE(technique->PassUsesVariable(0, "DiffuseTransformMatrix"));
    // The variable carries the name of its effect, which InPass sets to T.
    EXPECT_EQ("T", technique->GetVariable("Diffuse")->GetEffectName());
}

// A disabled element takes the one that contains it out of the effect. The first pass vanishes, so
// technique One is left with a single pass, and technique Two vanishes although its Disabled comes
// after a pass. Two Effect elements in one text are read into the same object: the second name
// replaces the first, while the techniques add up to One and Three.
TEST(EffectParser, DisabledElementsStopTheirParent)
{
    Parsed parsed("<Effect><Name>A</Name><Condition><Texture Type=\"Cube\">Diffuse</Texture><Texture/></Condition>"
                  "<Technique><Name>One</Name>"
                  "<Pass><Disabled/><RenderState State=\"Lighting\" Value=\"False\"/></Pass>"
                  "<Pass><Stage><Disabled/><Texture Value=\"Variable:X\"/></Stage>"
                  "<Stage><Texture Value=\"Variable:Y\"/></Stage></Pass></Technique>"
                  "<Technique><Name>Two</Name><Pass/><Disabled/></Technique></Effect>"
                  "<Effect><Name>B</Name><Technique><Name>Three</Name></Technique></Effect>");
    EXPECT_TRUE(parsed.result);
    EXPECT_EQ("B", parsed.effect.GetName());
    ASSERT_EQ(2, parsed.effect.GetTechniqueCount());
    EXPECT_EQ("One", parsed.effect.GetTechnique(0)->GetName());
    EXPECT_EQ("Three", parsed.effect.GetTechnique(1)->GetName());
    // The empty Texture element adds nothing to the condition, so just the Cube one remains, still
    // there after the second Effect was read.
    ASSERT_EQ(1u, parsed.effect.GetCondition().size());
    EXPECT_EQ("Cube", parsed.effect.GetCondition()[0].type);
    Technique* one = parsed.effect.GetTechnique(0);
    ASSERT_EQ(1, one->GetPassCount());
    ASSERT_EQ(1u, one->GetPass(0).GetTextures().size());
    // A disabled stage keeps its number. The texture Y sits in the second stage and stays at stage
    // 1 instead of moving up to 0.
    EXPECT_EQ(1u, one->GetPass(0).GetTextures()[0].stage);
    EXPECT_TRUE(one->PassUsesVariable(0, "Y"));
}

TEST(EffectParser, StagesBeyondTheEighthAreRefused)
{
    std::string stages;
    // Ten stages are numbered 0 to 9. The first eight are kept, and 8 and 9 give one message
    // apiece.
    for (int i = 0; i < 10; ++i) stages += "<Stage><TextureStageState State=\"ColorOp\" Value=\"Modulate\"/></Stage>";
    Parsed parsed(InPass(stages));
    ASSERT_EQ(2u, parsed.messages.size());
    EXPECT_EQ("Error: Stage 8 ignored; a pass has at most 8 stages.", parsed.messages[0]);
    const Pass& pass = parsed.FirstPass();
    ASSERT_EQ(8u, pass.GetTextureStageStates().size());
    // The last stored state belongs to stage 7, so the surplus stages were dropped and not written
    // over an earlier one.
    EXPECT_EQ(7u, pass.GetTextureStageStates().back().stage);
}

// Covers empty text, plain words, a technique outside an effect, an unknown element and a document
// of declaration and comment. The result is false without any message, so a caller has to look at
// the result and not just at the messages.
TEST(EffectParser, TextWithoutEffectReadsNothing)
{
    const char* texts[] = {"", "<Technique/>", "not xml at all", "<Effekt/>", "<?xml version=\"1.0\"?><!-- c -->"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Effect effect;
        // A name set beforehand shows that a parse which finds no effect leaves the object it was
        // given unchanged.
        effect.SetName("kept");
        EffectParser parser;
        EXPECT_FALSE(parser.ParseText(text, strlen(text), &effect));
        EXPECT_TRUE(parser.GetMessages().empty());
        EXPECT_EQ("kept", effect.GetName());
    }
}

TEST(EffectParser, LengthBoundsTheTextAndBrokenXmlKeepsWhatWasRead)
{
    const std::string text = "<Effect><Name>Cut</Name></Effect><Effect><Name>Never</Name></Effect>";
    Effect effect;
    EffectParser parser;
    // Searching from position 5 skips the first "<Effect>" and finds the second at 33, which is
    // the length of the first element. The text goes on after that without a terminating zero, so
    // reading past the given length would give the name "Never".
    EXPECT_TRUE(parser.ParseText(text.data(), text.find("<Effect>", 5), &effect));
    EXPECT_EQ("Cut", effect.GetName());

    // Ends in the middle of a closing tag. What was complete before the break counts: the result
    // is true and the name is kept.
    const std::string broken = "<Effect><Name>Half</Name><Technique><Name>X</Name><Pass></Technique";
    Effect half;
    EXPECT_TRUE(parser.ParseText(broken.data(), broken.size(), &half));
    EXPECT_EQ("Half", half.GetName());
}

// Some of these inputs have a definite expected result; for the others it is enough that ParseText
// returns.
TEST(EffectParser, HostileTextNeverCrashes)
{
    Effect effect;
    EffectParser parser;
    const std::string deep = std::string(200000, '<') + "a>";
    EXPECT_FALSE(parser.ParseText(deep.data(), deep.size(), &effect));

    std::string nested;
    // The tags are never closed, so the depth grows to 100000. The text is turned down as a whole
    // with one message, in place of one message per level.
    for (int i = 0; i < 100000; ++i) nested += "<Effect>";
    EXPECT_FALSE(parser.ParseText(nested.data(), nested.size(), &effect));
    ASSERT_EQ(1u, parser.GetMessages().size());
    EXPECT_EQ("Error: elements nest deeper than 64 levels; the text is not read", parser.GetMessages()[0]);

    // The explicit length of 35 is needed: built from the literal alone, the string would end at
    // the zero after Z.
    const std::string withZeros("<Effect><Name>Z\0ero</Name></Effect>", 35);
    parser.ParseText(withZeros.data(), withZeros.size(), &effect);

    std::string noise;
    // A fixed seed gives the same noise in each run, so a failure can be repeated. The
    // multiplication relies on unsigned arithmetic wrapping around.
    unsigned seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char alphabet[] = "<>/=\"' EffectTechniquePassStageRenderStateValue&#;![CDATA[]]-?x\n";
        // Uses the higher bits, because the low bits of such a generator repeat after a short
        // period. Subtracting 1 leaves out the zero that ends the alphabet.
        noise += alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
    }
    parser.ParseText(noise.data(), noise.size(), &effect);

    // An unknown state name of 10000 letters must be handled like a short one: one message, and a
    // true result.
    const std::string longValue = InPass("<RenderState State=\"" + std::string(10000, 'Q') + "\" Value=\"1\"/>");
    EXPECT_TRUE(parser.ParseText(longValue.data(), longValue.size(), &effect));
    // The same parser reported the nesting error earlier, so a count of 1 also shows that a new
    // parse starts with an empty message list.
    EXPECT_EQ(1u, parser.GetMessages().size());
}

TEST(EffectParser, NestingScanSkipsCommentsDataAndClosedElements)
{
    std::string flat;
    // The depth here is 1. The tags inside the attribute value, the comment and the CDATA section
    // have no closing partner, so counting any of them would add a level per round and pass the
    // limit of 2 at once.
    for (int i = 0; i < 1000; ++i) flat += "<a/><b x=\"<c>\"></b><!-- <d> --><![CDATA[<e><f>]]>";
    EXPECT_TRUE(XmlNestingWithin(flat.data(), flat.size(), 2));
    const std::string three = "<a><b><c></c></b></a>";
    // The limit is inclusive: three nested elements are within 3 but not within 2.
    EXPECT_TRUE(XmlNestingWithin(three.data(), three.size(), 3));
    EXPECT_FALSE(XmlNestingWithin(three.data(), three.size(), 2));
}

// The keyword lookups of shader constants and vertex declarations: codes,
// case rules, the lists an unknown keyword names, and stream sizes.
TEST(EffectParser, ShaderKeywordLookups)
{
    // Expected is the list of accepted words that a failed lookup fills in. On success it stays
    // empty.
    struct Case {
        const char* text;
        int code;
        const char* expected;
    };
    const char* constantList = "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"";
    // Recognised types have the codes 0 to 4, so -1 cannot be mistaken for one of them.
    const Case constants[] = {{"Float4", 0, ""}, {"matrix", 1, ""}, {"MatrixArray", 2, ""}, {"MATRIXARRAY4X3", 3, ""},
            {"Float4Array", 4, ""}, {"Float3", -1, constantList}, {"", -1, constantList}};
    for (const Case& c : constants) {
        SCOPED_TRACE(c.text);
        std::string expected;
        EXPECT_EQ(c.code, ParseConstantType(c.text, expected));
        EXPECT_EQ(c.expected, expected);
    }
    const char* typeList = "COLOR, FLOAT1, FLOAT2, FLOAT3, FLOAT4, SHORT2, SHORT4, UBYTE4";
    // An unknown word gives 0 here, which is also the code of FLOAT1. A caller has to check
    // whether the expected text was filled in to tell the two apart.
    const Case types[] = {{"float3", D3DDECLTYPE_FLOAT3, ""}, {"Color", D3DDECLTYPE_D3DCOLOR, ""},
            {"Short4", D3DDECLTYPE_SHORT4, ""}, {"Float5", 0, typeList}};
    for (const Case& c : types) {
        SCOPED_TRACE(c.text);
        std::string expected;
        EXPECT_EQ(DWORD(c.code), ParseDeclType(c.text, expected));
        EXPECT_EQ(c.expected, expected);
    }
    const char* usageList = "BINORMAL, BLENDINDICES, BLENDWEIGHT, COLOR, NORMAL, POSITION, TANGENT, TEXCOORD";
    // The same holds for usages: 0 is the code of POSITION too, so "Fog" is recognised as an error
    // by its list and not by its code.
    const Case usages[] = {{"TexCoord", D3DDECLUSAGE_TEXCOORD, ""}, {"binormal", D3DDECLUSAGE_BINORMAL, ""},
            {"Color", D3DDECLUSAGE_COLOR, ""}, {"Fog", 0, usageList}};
    for (const Case& c : usages) {
        SCOPED_TRACE(c.text);
        std::string expected;
        EXPECT_EQ(DWORD(c.code), ParseDeclUsage(c.text, expected));
        EXPECT_EQ(c.expected, expected);
    }
    // Bytes per element, indexed by the Direct3D type code: FLOAT1 to FLOAT4 take 4, 8, 12 and 16,
    // then D3DCOLOR, UBYTE4 and SHORT2 take 4, and SHORT4 takes 8. The unused type takes no room.
    const unsigned sizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    for (DWORD type = 0; type < 8; ++type) EXPECT_EQ(sizes[type], DeclTypeSize(type)) << type;
    EXPECT_EQ(0u, DeclTypeSize(D3DDECLTYPE_UNUSED));

    EffectVariable variable("V", "T");
    // Blanks after the commas may vary, and signs, fractions and exponents are accepted, so "4e1"
    // is read as 40.
    EXPECT_TRUE(ParseConstantVector("(1,2.5, -3, 4e1)", variable));
    const float* vector = variable.GetVector();
    ASSERT_NE(nullptr, vector);
    EXPECT_EQ(2.5f, vector[1]);
    EXPECT_EQ(40.0f, vector[3]);
    // Refused in turn for missing parentheses, for three numbers instead of four, for being empty,
    // and for words in place of numbers.
    for (const char* refused : {"1, 2, 3, 4", "(1, 2, 3)", "", "(a, b, c, d)"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(ParseConstantVector(refused, variable));
    }
}

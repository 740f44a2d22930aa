// Lua meta text: splitting, expansion, the host functions, the sandbox and
// the generator scripts among the program's resources.
#include "Graphics/Effect/EffectManager.h"
#include "Utils/Storage/ResourceStorage.h"

#include <LogCapture.h>

#include <gtest/gtest.h>
#include <lua.hpp>

using TestSupport::LogCapture;

namespace {

// A manager over this program's resources configures the shared Lua state,
// the library storage and the search patterns.
class LuaMetaTextTest : public ::testing::Test {
protected:
    LuaMetaTextTest() : manager(&resources) { }

    // Runs one whole expansion in the order it needs: state, text, Parse, Update. The result pairs
    // the names of variables missing from the table with the expanded text. The meta member keeps
    // its counts and text afterwards, so tests can inspect them, and it is used again by a second
    // call.
    std::pair<LuaVariableNameSet, std::string> Expand(const std::string& text, LuaVariableTable* variables = nullptr)
    {
        meta.SetLuaState(&manager.GetLuaState());
        meta.SetText(text.data(), text.size());
        meta.Parse();
        LuaVariableTable empty;
        return meta.Update(variables ? variables : &empty);
    }

    // Members are built in this order and destroyed in reverse, so the resources exist before the
    // manager takes their address and outlive it.
    Storage::CResourceStorage resources;
    EffectManager manager;
    CLuaMetaText meta;
};

} // namespace

TEST_F(LuaMetaTextTest, TextWithoutTagsStaysAsItIs)
{
    const auto result = Expand("<Effect>\n</Effect>");
    // Text with no tags is one static piece, copied through with its bare line end unchanged.
    EXPECT_EQ(1u, meta.GetStaticPieceCount());
    EXPECT_EQ(0u, meta.GetBlockCount());
    EXPECT_EQ("<Effect>\n</Effect>", result.second);
    EXPECT_TRUE(result.first.empty());
    EXPECT_TRUE(meta.IsUpdated());
}

TEST_F(LuaMetaTextTest, BlocksAreReplacedByWhatTheyPrint)
{
    struct Case {
        const char* text;
        size_t pieces;
        size_t blocks;
        const char* result;
    };
    // In the second case "x" and "y" are the two static pieces, nothing is counted between the
    // adjacent blocks, and print joins 1 and 2 without a separator, giving "xa12y". Printed line
    // ends come out as CRLF without doubling an existing CR. A failing print(nil) ends its block
    // but keeps the "a" already printed. An unclosed tag stays as plain text, and globals carry
    // over from one block to the next.
    const Case cases[] = {
            {"<lua>print('a')</lua>", 0, 1, "a"},
            {"x<lua>print('a')</lua><lua>print(1, 2)</lua>y", 2, 2, "xa12y"},
            {"<lua>print('l\\n')</lua>|<lua>print('c\\r\\n')</lua>", 1, 2, "l\r\n|c\r\n"},
            {"<lua>print('a') print(nil) print('b')</lua>!", 1, 1, "a!"},
            {"<lua>print('open')", 1, 0, "<lua>print('open')"},
            {"<lua>x = 4</lua><lua>print(x * 2)</lua>", 0, 2, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const auto result = Expand(c.text);
        EXPECT_EQ(c.pieces, meta.GetStaticPieceCount());
        EXPECT_EQ(c.blocks, meta.GetBlockCount());
        EXPECT_EQ(c.result, result.second);
    }
}

TEST_F(LuaMetaTextTest, FailedBlocksAreLoggedWithTheirCode)
{
    LogCapture log;
    // The first block fails while running, after printing "kept", and the second fails to compile.
    // Both are logged, and the earlier output survives.
    Expand("<lua>print('kept') print({})</lua><lua>this is not lua</lua>");
    EXPECT_EQ(2u, log.Count("Error CLuaMetaText::Update in block:"));
    EXPECT_TRUE(log.Contains("print('kept') print({})"));
    EXPECT_TRUE(log.Contains("incorrect argument"));
    EXPECT_EQ("kept", meta.GetResultText());
}

TEST_F(LuaMetaTextTest, StaticVariablesReadThroughTheTable)
{
    int32_t pow = 6;
    // The table holds pointers, so pow must live until Expand returns. A null entry reads as 0 and
    // still counts as known.
    LuaVariableTable variables = {{"SpecularPow", &pow}, {"Null", nullptr}};
    const auto result = Expand("<lua>print(Variable.SpecularPow + Variable.Null, Variable.Missing)</lua>"
                               "<lua>print(Variable.Missing)</lua>",
            &variables);
    // The first block prints 6 + 0 and then 0 for the missing name, the second prints another 0:
    // "600". Missing is read twice but reported once.
    EXPECT_EQ("600", result.second);
    EXPECT_EQ(LuaVariableNameSet({"Missing"}), result.first);
}

TEST_F(LuaMetaTextTest, RequireLoadsALibraryOncePerExpansion)
{
    // The library is asked for in two blocks, and twice within the first call, yet its load count
    // stays at 1.
    const std::string text = "<lua>require('Counter', 'Counter')</lua><lua>require 'Counter' print(CounterLoads)</lua>";
    EXPECT_EQ("1", Expand(text).second);
    EXPECT_EQ("1", Expand(text).second); // a fresh interpreter and a fresh loaded set
}

TEST_F(LuaMetaTextTest, RequireTakesTheNameLiterally)
{
    LogCapture log;
    // Taken as a pattern, '.*' would match the BumpVS library and define its function. The nil
    // shows that nothing was loaded.
    EXPECT_EQ("nil", Expand("<lua>require '.*' print(tostring(BumpVS))</lua>").second);
    // The lookup ignores case: 'bumpvs' finds the library that defines BumpVS.
    EXPECT_EQ("function", Expand("<lua>require 'bumpvs' print(type(BumpVS))</lua>").second);
}

TEST_F(LuaMetaTextTest, ALibraryNameLongerThanAFileNameIsRefused)
{
    // Escaped into a pattern, 20,000 characters made the pattern compiler recurse once per character.
    LogCapture log;
    // The refusal is logged but does not fail the block, since the print after it still runs and
    // shows nil.
    EXPECT_EQ("nil", Expand("<lua>require(string.rep('(', 20000)) print(tostring(BumpVS))</lua>").second);
    EXPECT_TRUE(log.Contains("requires a library name of 20000 characters")) << log.Messages();
}

TEST_F(LuaMetaTextTest, TheShaderGeneratorsRefuseCoordinateSetsOutsideTheDevicesEight)
{
    // 1e309 is infinity: the loop over sets ran for ever; 65,535 concatenated for minutes.
    const char* const calls[] = {"BumpVS(0, 1, 1e309)", "BumpVS(0, 0/0, -1)", "BumpVS(8, 0, -1)", "BumpVS(-1, 0, -1)",
            "BumpVS(0.5, 0, -1)", "BumpVS('x', 0, -1)", "BumpVS(0, 0, 65535)", "BumpVS(0, 0, -2)", "BumpVS()",
            "EnvironmentBumpReflectVS(0, 1e309)", "EnvironmentBumpReflectVS(0, 65535)",
            "EnvironmentBumpReflectVS(0, -1e309)"};
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        LogCapture log;
        const std::string text
                = std::string("<lua>require 'BumpVS' require 'EnvironmentBumpVS' print(") + call + ")</lua>";
        EXPECT_EQ("", Expand(text).second);
        EXPECT_TRUE(log.Contains("must be a whole number from")) << log.Messages();
    }
    LogCapture log;
    // These are the accepted limits: 7 is the highest set, -1 is allowed as the third argument,
    // and EnvironmentBumpReflectVS can do without its second. They must also log nothing.
    EXPECT_NE("", Expand("<lua>require 'BumpVS' print(BumpVS(7, 0, -1))</lua>").second);
    EXPECT_NE("", Expand("<lua>require 'EnvironmentBumpVS' print(EnvironmentBumpReflectVS(1))</lua>").second);
    EXPECT_EQ("", log.Messages());
}

TEST_F(LuaMetaTextTest, EffectCodeCannotReachFilesOrProcesses)
{
    // The values go through tostring because print refuses nil, which would end the block at the
    // first missing function. Twelve names give "nil", and the last two show that harmless
    // functions remain.
    const auto result = Expand("<lua>print(tostring(os.execute), tostring(os.remove), tostring(os.rename), "
                               "tostring(os.exit), tostring(os.getenv), tostring(os.tmpname), tostring(dofile), "
                               "tostring(loadfile), tostring(io), tostring(os.setlocale), tostring(debug), "
                               "tostring(package), type(os.clock), type(string.format))</lua>");
    EXPECT_EQ("nilnilnilnilnilnilnilnilnilnilnilnilfunctionfunction", result.second);
}

TEST_F(LuaMetaTextTest, PrecompiledChunksAreRefusedAndSourceStillLoads)
{
    // The dumped function is offered both to loadstring and to load. The reader passed to load
    // hands it over once and then returns nil, which marks the end of the input. Source text still
    // compiles and returns 7.
    const auto result = Expand("<lua>local code = string.dump(function() return 1 end) "
                               "local f, message = loadstring(code) print(tostring(f), ' ', message) "
                               "local sent = false "
                               "f = load(function() if sent then return nil end sent = true return code end) "
                               "print(' ', tostring(f), ' ', loadstring('return 7')())</lua>");
    EXPECT_EQ("nil precompiled chunks are refused nil 7", result.second);

    LogCapture log;
    // A block that begins with the marker of precompiled Lua takes a different way in, straight
    // from the effect text, and must meet the same refusal.
    const std::string binaryBlock = std::string("<lua>") + LUA_SIGNATURE + "</lua>";
    EXPECT_EQ("", Expand(binaryBlock).second);
    EXPECT_TRUE(log.Contains("precompiled chunks are refused")) << log.Messages();
}

TEST_F(LuaMetaTextTest, AnEndlessBlockIsStoppedAndTheNextRunsInFull)
{
    LogCapture log;
    // The second block catches errors with pcall inside an endless loop, so a stop that pcall
    // could swallow would never end it. The third counts to 100000 to show that it starts with a
    // budget of its own. Block numbers in the log start at 0.
    const auto result = Expand("<lua>while true do end</lua>"
                               "<lua>while true do pcall(function() while true do end end) end</lua>"
                               "<lua>local n = 0 for i = 1, 100000 do n = n + 1 end print(n)</lua>");
    EXPECT_EQ("100000", result.second);
    EXPECT_TRUE(log.Contains("Script \"effect Lua block 0\" stopped")) << log.Messages();
    EXPECT_TRUE(log.Contains("Script \"effect Lua block 1\" stopped")) << log.Messages();
}

TEST_F(LuaMetaTextTest, APatternThatBacktracksForMinutesFailsItsBlockAndTheNextRuns)
{
    LogCapture log;
    // The only match has all 28 optional items take nothing, and that is the last choice tried,
    // after about 2^28 (268 million) others. In the second block the extra parentheses drop gsub's
    // replacement count, which print would otherwise append as "a+b1".
    const auto result = Expand("<lua>print(string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28)))</lua>"
                               "<lua>print((string.gsub('a-b', '-', '+')))</lua>");
    EXPECT_EQ("a+b", result.second);
    EXPECT_TRUE(log.Contains("string.find: pattern too complex (script \"effect Lua block 0\")")) << log.Messages();
}

TEST_F(LuaMetaTextTest, ABlockPrintingPastTheMemoryCapFailsAndTheNextRuns)
{
    // Each print copies into native memory the state's cap never saw.
    LogCapture log;
    // Ten prints of 4,000,000 characters would make 40,000,000, far past the cap of 16,777,216
    // bytes, so the loop fails partway. What was printed before stays in the result, ahead of
    // "next".
    const auto result = Expand("<lua>local s = string.rep('x', 4e6) for i = 1, 10 do print(s) end</lua>"
                               "<lua>print('next')</lua>");
    EXPECT_TRUE(log.Contains("print: the output would take the script past its memory cap of 16 MB"))
            << log.Messages().substr(0, 2000);
    EXPECT_LT(result.second.size(), 16u << 20);
    EXPECT_EQ(result.second.substr(result.second.size() - 4), "next");
}

TEST_F(LuaMetaTextTest, PhotoshopBlendGivesOneStatementPerMixType)
{
    LogCapture log;
    EXPECT_EQ("color.rgb = BlendOverlay(color.rgb, MaterialDiffuse.rgb);\r\n",
            Expand("<lua>require 'PhotoshopMathFP' print(PhotoshopBlend('color', 2))</lua>").second);
    // Mix type 0 yields nothing that print accepts, so the block fails with print's own message
    // and adds no text.
    EXPECT_EQ("", Expand("<lua>require 'PhotoshopMathFP' print(PhotoshopBlend('color', 0))</lua>").second);
    EXPECT_TRUE(log.Contains("incorrect argument"));
}

TEST(LuaMetaText, LineEndsBecomeCRLF)
{
    // A bare line feed gains a carriage return, also at the start and when doubled, while the
    // existing CRLF after "a" is left alone.
    EXPECT_EQ("\r\na\r\nb\r\n\r\n", ConvertLineEndsToCRLF("\na\r\nb\n\n"));
    EXPECT_EQ("BumpVS.lua", ExpandLuaLibraryPattern("?.lua", "BumpVS"));
}

// The units' script state: what a script beside the player can reach, binary
// chunks refused, the instruction budget of each entry point and the bound
// on string patterns.
#include "Units/Proxy.h"

#include "LogCapture.h"
#include "UnitsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

class UnitScriptSandboxTest : public TestSupport::LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        proxy = RegisterLuaClasses(L);
        ASSERT_NE(proxy, nullptr);
    }
    lua_Proxy* proxy = nullptr;
};

TEST_F(UnitScriptSandboxTest, FilesProcessesDllsAndTheDebugLibraryAreOutOfReach)
{
    const char* const removed[] = {"io", "debug", "package", "require", "module", "dofile", "loadfile",
            "os.execute", "os.remove", "os.rename", "os.exit", "os.getenv", "os.tmpname", "os.setlocale"};
    for (const char* name : removed) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Run(std::string("found = ") + name + " ~= nil"), "");
        EXPECT_FALSE(Bool("found"));
    }
    const char* const kept[] = {"os.clock", "os.time", "os.date", "string.format", "table.insert", "math.sqrt",
            "coroutine.yield", "pcall", "loadstring", "collectgarbage"};
    for (const char* name : kept) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Run(std::string("found = type(") + name + ") == 'function'"), "");
        EXPECT_TRUE(Bool("found"));
    }
}

TEST_F(UnitScriptSandboxTest, PrecompiledChunksAreRefused)
{
    ASSERT_EQ(Run("local code = string.dump(function() return 1 end) "
                  "f, message = loadstring(code) "
                  "local sent = false "
                  "g = load(function() if sent then return nil end sent = true return code end) "
                  "seven = loadstring('return 7')()"),
            "");
    EXPECT_TRUE(IsNil("f"));
    EXPECT_TRUE(IsNil("g"));
    EXPECT_EQ(String("message"), "precompiled chunks are refused");
    EXPECT_EQ(Number("seven"), 7.0);
}

TEST_F(UnitScriptSandboxTest, AnEndlessEntryPointIsStoppedAndTheNextRunsInFull)
{
    TestSupport::LogCapture log;
    ASSERT_EQ(Run("function Proxy:Init() while true do pcall(function() while true do end end) end end"), "");
    EXPECT_FALSE(RunProxyFunction(L));
    EXPECT_TRUE(log.Contains("Script \"Proxy:Init\" stopped")) << log.Messages();
    EXPECT_EQ(lua_gettop(L), 0);

    ASSERT_EQ(Run("function Proxy:Render() while true do end end"), "");
    proxy->Render(L);
    EXPECT_TRUE(log.Contains("Script \"Proxy:Render\" stopped")) << log.Messages();

    ASSERT_EQ(Run("function Proxy:Init() local n = 0 for i = 1, 1000000 do n = n + 1 end count = n end"), "");
    EXPECT_TRUE(RunProxyFunction(L));
    EXPECT_EQ(Number("count"), 1000000.0);
}

TEST_F(UnitScriptSandboxTest, APatternThatBacktracksForMinutesStopsItsEntryPointWithALogLine)
{
    TestSupport::LogCapture log;
    ASSERT_EQ(Run("function Proxy:Init() found = string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28)) end"),
            "");
    EXPECT_FALSE(RunProxyFunction(L));
    EXPECT_TRUE(log.Contains("string.find: pattern too complex (script \"Proxy:Init\")")) << log.Messages();
    EXPECT_TRUE(IsNil("found"));

    ASSERT_EQ(Run("function Proxy:Init() joined, count = string.gsub('a,b,c', ',', ';') end"), "");
    EXPECT_TRUE(RunProxyFunction(L));
    EXPECT_EQ(String("joined"), "a;b;c");
    EXPECT_EQ(Number("count"), 2.0);
}

TEST_F(UnitScriptSandboxTest, AScriptAskingForMoreMemoryThanItsLimitGetsAnErrorAndTheStateGoesOn)
{
    // One library call, so the instruction budget never sees its work.
    ASSERT_EQ(Run("ok, message = pcall(string.rep, 'x', 1e9) "
                  "parts = {} for i = 1, 100 do parts[i] = 'y' end joined = table.concat(parts)"),
            "");
    EXPECT_FALSE(Bool("ok"));
    EXPECT_EQ(String("message"), "not enough memory");
    EXPECT_EQ(String("joined").size(), 100u);
    // What the failed call had gathered is collected again.
    ASSERT_EQ(Run("collectgarbage() kb = collectgarbage('count')"), "");
    EXPECT_LT(Number("kb"), 1024.0);
}

} // namespace

// The units' script state: what a script beside the player can reach, binary
// chunks refused, the instruction budget of each entry point and the bound
// on string patterns.
#include "Units/Proxy.h"

#include "Graphics/Lua/LuaSandbox.h"

#include "LogCapture.h"
#include "UnitsSceneFixture.h"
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
    const char* const removed[] = {"io", "debug", "package", "require", "module", "dofile", "loadfile", "newproxy",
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

// A hostile script: loaded, then Proxy:Init and three frames of the host's
// entry points. The host must survive it, log the line (when one is named),
// and the state must still run a chunk that makes `check` true.
struct HostileScript {
    const char* name;
    const char* script;
    const char* logLine;
    const char* check;
};

const HostileScript kHostileScripts[] = {
        {"globals whose every write and read fails",
                "function Proxy:Render() rawset(_G, 'frames', (rawget(_G, 'frames') or 0) + 1) end "
                "setmetatable(_G, {__newindex = function() error('x') end, __index = function() error('y') end})",
                "", "rawget(_G, 'frames') == 3"},
        {"the coroutine library's create taken away",
                "function Proxy:Render() end "
                "coroutine.create = nil setmetatable(coroutine, {__index = function() error('z') end})",
                "LUA: attempt to call a nil value", "true"},
        {"a clone named with 4 MB", "Proxy:GetScene():GetObject('Rock'):Clone(string.rep('x', 4e6))",
                "lua_Object::Clone: a name of 4000000 characters refused (at most 256).",
                "not Proxy:GetScene():HasObject('Rock' .. string.rep('x', 4e6))"},
        {"19,000 clones a frame",
                "function Proxy:Render() local rock = Proxy:GetScene():GetObject('Rock') "
                "for i = 1, 19000 do rock:Clone('_' .. i) end end",
                "lua_Object::Clone: refused, the script's copies and names would take more than their share of its "
                "16 MB; no more are made.",
                "Proxy:GetScene():HasObject('Rock_1') and #string.rep('x', 2e6) == 2e6"},
        {"a unit named with 4 MB", "manager:AddUnit('WalkerDummy', 'Walker', string.rep('x', 4e6), 'Walk')",
                "UnitManager::AddUnit: a name of 4000000 characters refused (at most 256).", "true"},
        {"units past the cap", "for i = 1, 257 do manager:AddUnit('WalkerDummy', 'Walker', 'Capped' .. i, 'Walk') end",
                "UnitManager::AddUnit: the script holds 256 units, the most one script may; no more are made.",
                "manager:GetUnit('Capped256') ~= nil and manager:GetUnit('Capped257') == nil"},
        {"coroutines past the cap",
                "u = manager:AddUnit('WalkerDummy', 'Walker', 'Spinner', 'Walk') "
                "function u.Walk(self) coroutine.yield() end for i = 1, 1100 do u:AddCoroutine('Walk') end",
                "CUnit::AddCoroutine: the script holds 1024 coroutines, the most one script may; no more are made.",
                "rawget(_G, 'Spinner_coroutine1024') ~= nil and rawget(_G, 'Spinner_coroutine1025') == nil"},
        {"variables past the cap",
                "u = manager:AddUnit('WalkerDummy', 'Walker', 'Keeper', 'Walk') "
                "for i = 1, 4097 do u:SetVariable('v' .. i, 'x') end",
                "CUnit::SetVariable: the script holds 4096 unit variables, the most one script may; no more are made.",
                "u:GetVariable('v4096') == 'x' and u:GetVariable('v4097') == nil"},
        {"a variable of 4 MB",
                "u = manager:AddUnit('WalkerDummy', 'Walker', 'Hoarder', 'Walk') "
                "u:SetVariable('big', string.rep('x', 4e6))",
                "CUnit::SetVariable: a value of 4000000 characters refused (at most 4096).",
                "u:GetVariable('big') == nil"},
        {"an endless finaliser of a proxy",
                "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil "
                "collectgarbage()",
                "", "newproxy == nil and collectgarbage('count') > 0"},
        {"a collector set never to rest", "function Proxy:Init() collectgarbage('setpause', 0) end",
                "collectgarbage: option 'setpause' is not allowed", "collectgarbage('count') > 0"},
        {"the empty string repeated 2^31 - 1 times", "function Proxy:Init() s = string.rep('', 2^31 - 1) end",
                "Script \"Proxy:Init\" stopped", "s == nil and string.rep('ab', 3) == 'ababab'"},
        {"os.date with a conversion C89 does not have", "function Proxy:Init() os.date('%q') end",
                "os.date: conversion '%q' is not allowed", "#os.date('%Y-%m-%d %H:%M:%S %% %a%A%b%B%c%x%X%Z') > 0"},
};

class HostileScriptTest : public TestSupport::UnitsSceneTest, public ::testing::WithParamInterface<HostileScript> {
protected:
    void SetUp() override
    {
        UnitsSceneTest::SetUp();
        proxy = RegisterLuaClasses(L);
        ASSERT_NE(proxy, nullptr);
        proxy->SetScene(&scene);
        AddCreature("Walker");
        scene.AddObject(new GeomObject("Rock"));
    }
    lua_Proxy* proxy = nullptr;
};

TEST_P(HostileScriptTest, TheHostSurvivesWithALogLineAndTheStateStaysUsable)
{
    const HostileScript& hostile = GetParam();
    TestSupport::LogCapture log;
    Run(hostile.script);
    RunProxyFunction(L);
    for (int frame = 0; frame < 3; ++frame) {
        proxy->UpdateCtrlValues(L);
        Frame();
        proxy->Render(L);
        proxy->OnCameraChanged(L);
    }
    EXPECT_EQ(lua_gettop(L), 0);
    if (*hostile.logLine != '\0') {
        EXPECT_TRUE(log.Contains(hostile.logLine)) << log.Messages().substr(0, 4000);
    }
    ResetScriptBudget(L, "check");
    ASSERT_EQ(Run(std::string("rawset(_G, 'checked', ") + hostile.check + ")"), "");
    EXPECT_TRUE(Bool("checked"));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileScriptTest, ::testing::ValuesIn(kHostileScripts),
        [](const ::testing::TestParamInfo<HostileScript>& info) {
            std::string name;
            for (const char* c = info.param.name; *c != '\0'; ++c) {
                if (isalnum(static_cast<unsigned char>(*c))) name += *c;
            }
            return name;
        });

TEST_F(UnitScriptSandboxTest, AnErrorOutsideAnyProtectedCallIsLoggedAndThrownAndTheStateClosesCleanly)
{
    TestSupport::LogCapture log;
    ASSERT_EQ(Run("setmetatable(_G, {__index = function() error('no such global') end})"), "");
    // A host call outside RunProtected: Lua would end the process here.
    EXPECT_THROW(lua_getfield(L, LUA_GLOBALSINDEX, "missing"), ScriptStatePanic);
    EXPECT_TRUE(log.Contains("Script state: an error outside any protected call:")) << log.Messages();
    EXPECT_TRUE(log.Contains("no such global")) << log.Messages();
    Close();
    L = InitLuaState();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Run("x = 1"), "");
}

} // namespace

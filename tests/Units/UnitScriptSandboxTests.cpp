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

// Each test gets a new Lua state from the base fixture, with the host's classes registered in it.
// Tests feed it chunks through Run, which returns an empty string on success and the error's text
// otherwise. Results come back through globals, because a chunk's locals are gone once it has
// ended.
class UnitScriptSandboxTest : public TestSupport::LuaStateTest {
protected:
    void SetUp() override
    {
        // The base goes first, since RegisterLuaClasses needs the state L it prepares.
        LuaStateTest::SetUp();
        proxy = RegisterLuaClasses(L);
        // A fatal assertion, because the tests that follow call through the pointer.
        ASSERT_NE(proxy, nullptr);
    }
    lua_Proxy* proxy = nullptr;
};

TEST_F(UnitScriptSandboxTest, FilesProcessesDllsAndTheDebugLibraryAreOutOfReach)
{
    // The dotted names also prove that os and table themselves are still there: were one of them
    // nil, indexing it would raise an error and Run would not return an empty string.
    const char* const removed[] = {"io", "debug", "package", "require", "module", "dofile", "loadfile", "newproxy",
            "os.execute", "os.remove", "os.rename", "os.exit", "os.getenv", "os.tmpname", "os.setlocale",
            "table.foreach", "table.foreachi"};
    for (const char* name : removed) {
        SCOPED_TRACE(name);
        // For io the chunk reads `found = io ~= nil`. A missing plain global gives false here
        // rather than an error, so the assertion guards the chunk and the next line judges the
        // answer.
        ASSERT_EQ(Run(std::string("found = ") + name + " ~= nil"), "");
        EXPECT_FALSE(Bool("found"));
    }
    const char* const kept[] = {"os.clock", "os.time", "os.date", "string.format", "table.insert", "math.sqrt",
            "coroutine.yield", "pcall", "loadstring", "collectgarbage"};
    for (const char* name : kept) {
        SCOPED_TRACE(name);
        // Stricter than a test against nil: a table or a string left under the name would fail
        // here.
        ASSERT_EQ(Run(std::string("found = type(") + name + ") == 'function'"), "");
        EXPECT_TRUE(Bool("found"));
    }
}

TEST_F(UnitScriptSandboxTest, PrecompiledChunksAreRefused)
{
    // string.dump turns a function into a binary chunk, which is then offered to both loaders.
    // load takes a reader it calls until it gets nil, so `sent` hands the code over once and ends
    // the input at the second call. The last assignment shows that source text still compiles and
    // runs.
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
    // The inner pcall catches the error that stops the inner loop, and the outer loop would simply
    // start it again. The entry point ends only if the stop holds beyond the script's own pcall.
    ASSERT_EQ(Run("function Proxy:Init() while true do pcall(function() while true do end end) end end"), "");
    EXPECT_FALSE(RunProxyFunction(L));
    EXPECT_TRUE(log.Contains("Script \"Proxy:Init\" stopped")) << log.Messages();
    // A stopped entry point must leave nothing on the Lua stack, or every failing frame would make
    // it grow.
    EXPECT_EQ(lua_gettop(L), 0);

    ASSERT_EQ(Run("function Proxy:Render() while true do end end"), "");
    // Render is called on the proxy directly and its outcome is read from the log, where the
    // message has to name this entry point and not the earlier Init.
    proxy->Render(L);
    EXPECT_TRUE(log.Contains("Script \"Proxy:Render\" stopped")) << log.Messages();

    // An addition and a loop step per round make about 2 million instructions, well inside the
    // budget of 20 million. It can finish only if the two stopped entries before it left their
    // spent budget behind, so this covers the renewal at each entry.
    ASSERT_EQ(Run("function Proxy:Init() local n = 0 for i = 1, 1000000 do n = n + 1 end count = n end"), "");
    EXPECT_TRUE(RunProxyFunction(L));
    EXPECT_EQ(Number("count"), 1000000.0);
}

TEST_F(UnitScriptSandboxTest, APatternThatBacktracksForMinutesStopsItsEntryPointWithALogLine)
{
    TestSupport::LogCapture log;
    // The text has 28 letters and the pattern needs 28 after its 28 optional ones, so it matches
    // only when every 'a?' takes nothing. The matcher tries taking a letter first and reaches that
    // case last, after up to 2^28, or 268,435,456, combinations. All of it happens inside one
    // library call.
    ASSERT_EQ(Run("function Proxy:Init() found = string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28)) end"), "");
    EXPECT_FALSE(RunProxyFunction(L));
    EXPECT_TRUE(log.Contains("string.find: pattern too complex (script \"Proxy:Init\")")) << log.Messages();
    // The assignment comes after the call returns, so a search that was broken off leaves the
    // global unset.
    EXPECT_TRUE(IsNil("found"));

    // An ordinary pattern in the next entry must work as usual. gsub returns the new text and the
    // number of replacements, here 2 for the two commas.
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
    // The failure arrives as an ordinary Lua error that the script's pcall can catch, and the
    // lines after it in the same chunk still run: 100 single letters join to a text of 100.
    EXPECT_FALSE(Bool("ok"));
    EXPECT_EQ(String("message"), "not enough memory");
    EXPECT_EQ(String("joined").size(), 100u);
    // What the failed call had gathered is collected again.
    ASSERT_EQ(Run("collectgarbage() kb = collectgarbage('count')"), "");
    // collectgarbage('count') answers in kilobytes, so the whole state has to fit in one megabyte
    // after the full collection.
    EXPECT_LT(Number("kb"), 1024.0);
}

// table.sort is the sandbox's own (a heap sort that counts its comparisons).
TEST_F(UnitScriptSandboxTest, TableSortOrdersAsTheLibraryDoesAndSurvivesAnOrderThatContradictsItself)
{
    // `sort` is the body of a function that returns a table; `expected` is that table's elements
    // joined by spaces.
    struct Case {
        const char* sort;
        const char* expected;
    };
    // 'Birch' comes first because capitals sort before small letters by byte value. In the row of
    // 200, 101 is prime, so the first 101 values of (i * 37) % 101 are 0 to 100 once each and the
    // rest are repeats; an element out of place would return 'unordered at' with its index
    // instead. For the contradictory order only the count and the sum are fixed: 4 + 2 + 6 + 1 + 3
    // = 16.
    const Case cases[] = {
            {"local t = {5, 3, 9, 1, 7, 1, 8} table.sort(t) return t", "1 1 3 5 7 8 9"},
            {"local t = {5, 3, 9, 1, 7, 1, 8} table.sort(t, function(a, b) return a > b end) return t",
                    "9 8 7 5 3 1 1"},
            {"local t = {'pine', 'ash', 'oak', 'Birch'} table.sort(t) return t", "Birch ash oak pine"},
            {"local t = {} table.sort(t) return t", ""},
            {"local t = {42} table.sort(t) return t", "42"},
            {"local t = {} for i = 1, 200 do t[i] = (i * 37) % 101 end table.sort(t) "
             "for i = 2, 200 do if t[i - 1] > t[i] then return {'unordered at', i} end end return {t[1], t[200]}",
                    "0 100"},
            // An order that contradicts itself gives some order, every element kept.
            {"local t = {4, 2, 6, 1, 3} table.sort(t, function() return true end) local sum = 0 "
             "for i = 1, 5 do sum = sum + t[i] end return {#t, sum}",
                    "5 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        // Wrapping the row in a function keeps its `return` from ending the whole chunk. tostring
        // is applied before joining, so numbers and strings take the same path, and an empty table
        // joins to an empty text.
        ASSERT_EQ(Run(std::string("local t = (function() ") + c.sort
                          + " end)() local parts = {} for i = 1, #t do parts[i] = tostring(t[i]) end "
                            "joined = table.concat(parts, ' ')"),
                "");
        EXPECT_EQ(String("joined"), c.expected);
    }
    // Wrong input has to raise the library's errors: values without a common order fail when they
    // are compared, and a second argument that is no function is refused as an argument. Only part
    // of each text is matched, as Run's message also carries a position.
    EXPECT_NE(Run("table.sort({1, 'two', 3})").find("attempt to compare"), std::string::npos);
    EXPECT_NE(Run("table.sort({1, 2}, 3)").find("bad argument #2"), std::string::npos);
}

// resume and wrap are the sandbox's own (they tell the budget which thread runs).
TEST_F(UnitScriptSandboxTest, CoroutinesResumeAndWrapAsTheLibraryDoes)
{
    // `chunk` is compiled as a chunk of its own and must return one string, compared whole with
    // `expected`.
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
            {"local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end) "
             "local _, first = coroutine.resume(co, 1, 2) local ok, second = coroutine.resume(co, 5) "
             "local dead, message = coroutine.resume(co) "
             "return table.concat({first, tostring(ok), second, tostring(dead), message}, ' ')",
                    "3 true 10 false cannot resume dead coroutine"},
            {"local co = coroutine.create(function() error('boom') end) "
             "local ok, message = coroutine.resume(co) return tostring(ok) .. ' ' .. message",
                    "false [string \"line\"]:1: boom"},
            {"local f = coroutine.wrap(function(a) local b = coroutine.yield(a, a + 1) return b end) "
             "local x, y = f(7) return x .. ' ' .. y .. ' ' .. f('end')",
                    "7 8 end"},
            // The error again, with where the wrapped function was called.
            {"local f = coroutine.wrap(function() error('boom') end)\nlocal ok, message = pcall(function()\nf() end) "
             "return message",
                    "[string \"line\"]:3: [string \"line\"]:1: boom"},
            {"local f = coroutine.wrap(function() error({}) end) local ok, message = pcall(f) return type(message)",
                    "table"},
            {"local ok, message = pcall(coroutine.resume, 1) return message",
                    "bad argument #1 to '?' (coroutine expected)"},
            {"local ok, message = pcall(coroutine.wrap, print) return message",
                    "bad argument #1 to '?' (Lua function expected)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        // The long brackets [==[ ]==] let the row contain quotes and line breaks without escaping.
        // The second argument names the chunk, which is where the `[string "line"]` in the
        // expected messages comes from, and assert passes a compile error on to Run.
        ASSERT_EQ(Run(std::string("result = assert(loadstring(") + "[==[" + c.chunk + "]==], 'line'))()"), "");
        EXPECT_EQ(String("result"), c.expected);
    }
}

// A hostile script: loaded, then Proxy:Init and three frames of the host's
// entry points. The host must survive it, log the line (when one is named),
// and the state must still run a chunk that makes `check` true, and render a
// well-behaved frame after (unless the script took away what rendering needs).
struct HostileScript {
    const char* name;
    const char* script;
    // Part of a line that must appear in the log. Empty means the reverse: no entry may have been
    // stopped.
    const char* logLine;
    // A Lua expression put into a chunk after the frames, so it can look at what the script left
    // behind as well as at what must still work.
    const char* check;
    // Most rows leave this out and take the default. A row that sets the clock step has to spell
    // it out as well, since the fields are filled in order.
    bool rendersAfter = true;
    // Seconds the entries' clock moves at each reading (about every thousand instructions).
    double clockStep = 0.0;
};

// The literals are joined at compile time, so `entry` has to be a string literal and not a
// variable. The number is part of the expected text: a changed budget has to be changed here too.
#define STOPPED_BY_COUNT(entry) "Script \"" entry "\" stopped: it ran over its budget of 20000000 instructions."
// With a clock step of 0.001 s, about 250 readings use up the 250 ms. At one reading per thousand
// instructions that is some 250,000 instructions, far short of the 20 million, so the clock ends
// such a row before the count can.
#define STOPPED_BY_CLOCK(entry) "Script \"" entry "\" stopped: it ran longer than its budget of 250 ms."

const HostileScript kHostileScripts[] = {
        {"globals whose every write and read fails",
                "function Proxy:Render() rawset(_G, 'frames', (rawget(_G, 'frames') or 0) + 1) end "
                "setmetatable(_G, {__newindex = function() error('x') end, __index = function() error('y') end})",
                "", "rawget(_G, 'frames') == 3"},
        {"the coroutine library's create taken away",
                "function Proxy:Render() end "
                "coroutine.create = nil setmetatable(coroutine, {__index = function() error('z') end})",
                "LUA: attempt to call a nil value", "true", false},
        {"a clone named with 4 MB", "Proxy:GetScene():GetObject('Rock'):Clone(string.rep('x', 4e6))",
                "lua_Object::Clone: a name of 4000000 characters refused (at most 256).",
                "not Proxy:GetScene():HasObject('Rock' .. string.rep('x', 4e6))"},
        // Each clone costs its entry as much as copying takes: the budget ends a frame's cloning, the memory share
        // the state's.
        {"19,000 clones a frame",
                "function Proxy:Render() local rock = Proxy:GetScene():GetObject('Rock') "
                "for i = 1, 19000 do rock:Clone('_' .. i) end end",
                STOPPED_BY_COUNT("Proxy:Render"),
                "Proxy:GetScene():HasObject('Rock_1') and not Proxy:GetScene():HasObject('Rock_19000') "
                "and #string.rep('x', 2e6) == 2e6"},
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
        {"an endless loop that catches every stop",
                "function Proxy:Render() while true do pcall(function() while true do end end) end end",
                STOPPED_BY_COUNT("Proxy:Render"), "true"},
        {"recursion without end", "function Proxy:Render() local function f() return 1 + f() end f() end",
                "stack overflow", "true"},
        {"recursion through a metamethod",
                "function Proxy:Init() local t = setmetatable({}, {__index = function(t, k) return t[k] end}) "
                "x = t.x end",
                "C stack overflow", "x == nil"},
        // Errors thrown and caught every few instructions: seconds within the instruction budget, so the clock ends it.
        {"protected calls nested without end", "function Proxy:Init() local function f() pcall(f) pcall(f) end f() end",
                STOPPED_BY_CLOCK("Proxy:Init"), "true", true, 0.001},
        {"an error in the error handler",
                "function Proxy:Render() while true do "
                "xpcall(function() while true do end end, function() error('again') end) end end",
                STOPPED_BY_COUNT("Proxy:Render"), "true"},
        {"a memory bomb", "function Proxy:Init() local t = {} for i = 1, 1e8 do t[i] = {} end end", "not enough memory",
                "collectgarbage() == 0 and collectgarbage('count') < 1024"},
        {"a string bomb", "function Proxy:Init() local s = 'x' while true do s = s .. s end end", "not enough memory",
                "#string.rep('x', 5e6) == 5e6"},
        {"a pattern bomb", "function Proxy:Init() found = string.find(('a'):rep(5000), ('a*'):rep(30) .. 'b') end",
                "string.find: pattern too complex", "found == nil"},
        {"coroutines that catch the stop and yield",
                "function Proxy:Render() local co = coroutine.wrap(function() "
                "while true do pcall(function() while true do end end) coroutine.yield() end end) "
                "while true do co() end end",
                STOPPED_BY_COUNT("Proxy:Render"), "true"},
        {"a coroutine resuming itself",
                "function Proxy:Init() co = coroutine.create(function() assert(coroutine.resume(co)) end) "
                "assert(coroutine.resume(co)) end",
                "cannot resume", "coroutine.status(co) == 'dead'"},
        {"bytecode through loadstring",
                "function Proxy:Init() f = assert(loadstring(string.dump(function() return 1 end))) end",
                "precompiled chunks are refused", "f == nil"},
        // Userdata are the only values whose finalisers Lua 5.1 runs, and a script reaches none whose metatable it
        // may write: newproxy is gone, io is not opened, and a host object shows its methods in its metatable's place.
        {"a finaliser written into a host object's metatable",
                "function Proxy:Init() local m = UnitManager() "
                "local finalise = function() rawset(_G, 'finalised', true) end "
                "pcall(setmetatable, m, {__gc = finalise}) getmetatable(m).__gc = finalise "
                "getmetatable(Proxy).__gc = finalise m = nil collectgarbage() "
                "setmetatable(Proxy, {__gc = finalise}) end",
                "table expected, got userdata", "finalised == nil"},
        // A native call (here the test's own, moving the stand-in clock) that took longer than the entry's time.
        {"300 ms of native work, then a loop",
                "function Proxy:Init() spend(300) for i = 1, 5000 do end done = true end",
                STOPPED_BY_CLOCK("Proxy:Init"), "done == nil"},
        {"300 ms of native work, then a library call",
                "function Proxy:Render() spend(300) local s = string.rep('x', 1e5) done = true end",
                STOPPED_BY_CLOCK("Proxy:Render"), "done == nil"},
        {"200 ms of native work in each entry", "function Proxy:Render() spend(200) for i = 1, 5000 do end end", "",
                "true"},
        // Library calls whose work grows with their input, each a single instruction, in loops the instruction
        // count alone would let run for seconds.
        {"table.concat of 10,000 elements in a loop",
                "function Proxy:Init() local t = {} for i = 1, 1e4 do t[i] = 'x' end "
                "for i = 1, 3000 do table.concat(t) end done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"table.insert far below the first position", "function Proxy:Init() table.insert({}, -2e7, 1) done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"table.sort of 5,000 elements in a loop",
                "function Proxy:Init() local t = {} for i = 1, 5000 do t[i] = math.random() end "
                "for i = 1, 200 do table.sort(t) end done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"table.sort of megabyte strings",
                "function Proxy:Init() local s = ('x'):rep(1e6) local t = {} for i = 1, 64 do t[i] = s end "
                "for i = 1, 4 do table.sort(t) end done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"table.sort of megabyte strings by an order function",
                "function Proxy:Init() local s = ('x'):rep(1e6) local t = {} for i = 1, 64 do t[i] = s end "
                "for i = 1, 4 do table.sort(t, function(a, b) return a < b end) end done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"table.maxn of 20,000 keys in a loop",
                "function Proxy:Init() local t = {} for i = 1, 2e4 do t['k' .. i] = i end "
                "for i = 1, 2000 do table.maxn(t) end done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"full collections of 50,000 tables in a loop",
                "function Proxy:Init() local keep = {} for i = 1, 5e4 do keep[i] = {} end "
                "for i = 1, 300 do collectgarbage() end done = true end",
                STOPPED_BY_COUNT("Proxy:Init"),
                "done == nil and collectgarbage() == 0 and collectgarbage('count') < 1024"},
        {"a megabyte upper-cased in a loop",
                "function Proxy:Init() local s = ('x'):rep(1e6) for i = 1, 300 do local u = s:upper() end "
                "done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"200 KB of source compiled in a loop",
                "function Proxy:Init() local source = ('x = 1 '):rep(4e4) for i = 1, 100 do loadstring(source) end "
                "done = true end",
                STOPPED_BY_COUNT("Proxy:Init"), "done == nil"},
        {"an endless finaliser of a proxy",
                "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil "
                "collectgarbage()",
                "", "newproxy == nil and collectgarbage('count') > 0"},
        {"a collector set never to rest", "function Proxy:Init() collectgarbage('setpause', 0) end",
                "collectgarbage: option 'setpause' is not allowed", "collectgarbage('count') > 0"},
        {"the empty string repeated 2^31 - 1 times", "function Proxy:Init() s = string.rep('', 2^31 - 1) end",
                "Script \"Proxy:Init\" stopped", "s == nil and string.rep('ab', 3) == 'ababab'"},
        // Comparing two strings walks them in one instruction (a string of zero bytes, 20 ns a byte), so while such
        // strings live the clock is read more often; each reading here stands for 2 ms of comparing.
        {"strings of 2 MB with a common prefix compared in a loop",
                "function Proxy:Init() local a, b = ('x'):rep(2e6) .. 'a', ('x'):rep(2e6) .. 'b' "
                "for i = 1, 400 do local less = a < b end done = true end",
                STOPPED_BY_CLOCK("Proxy:Init"), "done == nil", true, 0.002},
        {"strings of 2 MB made by concatenation compared in a loop",
                "function Proxy:Init() local s = 'x' for i = 1, 21 do s = s .. s end local a, b = s .. 'a', s .. 'b' "
                "for i = 1, 90 do local less = a <= b end done = true end",
                STOPPED_BY_CLOCK("Proxy:Init"), "done == nil", true, 0.002},
        {"a coroutine made before the long strings compares them",
                "function Proxy:Init() local co = coroutine.create(function(a, b) "
                "for i = 1, 90 do local less = a < b end done = true end) "
                "local s = 'x' for i = 1, 21 do s = s .. s end coroutine.resume(co, s .. 'a', s .. 'b') end",
                STOPPED_BY_CLOCK("Proxy:Init"), "done == nil", true, 0.002},
        {"a wrapped coroutine makes long strings and compares them",
                "function Proxy:Init() coroutine.wrap(function() local s = 'x' for i = 1, 21 do s = s .. s end "
                "local a, b = s .. 'a', s .. 'b' for i = 1, 90 do local less = a < b end done = true end)() end",
                STOPPED_BY_CLOCK("Proxy:Init"), "done == nil", true, 0.002},
        {"os.date with a conversion C89 does not have", "function Proxy:Init() os.date('%q') end",
                "os.date: conversion '%q' is not allowed", "#os.date('%Y-%m-%d %H:%M:%S %% %a%A%b%B%c%x%X%Z') > 0"},
};

// The scene fixture with the script classes on top, run once per row of the table.
class HostileScriptTest : public TestSupport::UnitsSceneTest, public ::testing::WithParamInterface<HostileScript> {
protected:
    void SetUp() override
    {
        UnitsSceneTest::SetUp();
        proxy = RegisterLuaClasses(L);
        ASSERT_NE(proxy, nullptr);
        // The rows reach the scene through Proxy:GetScene(), so the proxy must have it before a
        // script is loaded.
        proxy->SetScene(&scene);
        // The unit rows name this creature in AddUnit, and the cloning rows look up the object
        // Rock.
        AddCreature("Walker");
        scene.AddObject(new GeomObject("Rock"));
        // A native call that takes as many milliseconds as it is told, by the entries' stand-in clock.
        lua_pushcfunction(L, [](lua_State* S) {
            // The argument is in milliseconds and the clock in seconds: spend(300) moves it by 0.3
            // s, beyond the 250 ms of one entry. No real time passes.
            AdvanceScriptClock(luaL_checknumber(S, 1) / 1000.0);
            return 0;
        });
        SetRawGlobal(L, "spend");
    }
    lua_Proxy* proxy = nullptr;
};

// The order matters: load the script, let the entry points run, judge the log, then give the state
// a new budget and see whether it still works.
TEST_P(HostileScriptTest, TheHostSurvivesWithALogLineAndTheStateStaysUsable)
{
    const HostileScript& hostile = GetParam();
    TestSupport::LogCapture log;
    // Assigned for every row, zero included, so that no row runs with the step of the one before
    // it.
    ScriptClockStep() = hostile.clockStep;
    // The result is dropped on purpose, as some scripts fail while loading: the one that calls
    // newproxy finds nil there. The log and the check decide instead. The next call's result is
    // dropped too, because many rows expect Init to be stopped.
    Run(hostile.script);
    RunProxyFunction(L);
    // Three rounds show that a failure in one frame does not keep the next from running; the first
    // row counts its Render calls and expects exactly 3.
    for (int frame = 0; frame < 3; ++frame) {
        proxy->UpdateCtrlValues(L);
        Frame();
        proxy->Render(L);
        proxy->OnCameraChanged(L);
    }
    EXPECT_EQ(lua_gettop(L), 0);
    if (*hostile.logLine != '\0') {
        // The log is cut to 4000 characters in a failure message, because these scripts can fill
        // it.
        EXPECT_TRUE(log.Contains(hostile.logLine)) << log.Messages().substr(0, 4000);
    } else {
        // This covers the row that spends 200 ms in each Render. Three frames make 600 ms in all,
        // yet each entry stays under 250 ms, so a stop here would mean that time is carried from
        // one entry to the next.
        EXPECT_FALSE(log.Contains("stopped:")) << log.Messages().substr(0, 4000);
    }
    // The check runs outside the host's entry points, so it gets a budget of its own instead of
    // what the last entry left over.
    ResetScriptBudget(L, "check");
    // rawset goes past the metatable that the first row puts on _G, where a plain assignment to a
    // new global raises an error.
    ASSERT_EQ(Run(std::string("rawset(_G, 'checked', ") + hostile.check + ")"), "");
    EXPECT_TRUE(Bool("checked"));

    // This replaces the hostile Render, again with raw access to the globals. The counter begins
    // at nil, so one good frame makes it exactly 1.
    ASSERT_EQ(Run("function Proxy:Render() rawset(_G, 'rendered', (rawget(_G, 'rendered') or 0) + 1) end"), "");
    Frame();
    proxy->Render(L);
    EXPECT_EQ(lua_gettop(L), 0);
    // The row that removes coroutine.create is exempt, but its frame still runs and must still
    // leave the stack empty.
    if (hostile.rendersAfter) {
        EXPECT_EQ(Number("rendered"), 1.0);
    }
}

// Test names may hold only letters, digits and underscores, so everything else is dropped: "a
// pattern bomb" becomes "apatternbomb". Two rows must therefore differ in more than spaces or
// punctuation, or their test names would collide.
INSTANTIATE_TEST_SUITE_P(Table, HostileScriptTest, ::testing::ValuesIn(kHostileScripts),
        [](const ::testing::TestParamInfo<HostileScript>& info) {
            std::string name;
            for (const char* c = info.param.name; *c != '\0'; ++c) {
                // The cast is needed because isalnum is undefined for a negative char.
                if (isalnum(static_cast<unsigned char>(*c))) name += *c;
            }
            return name;
        });

TEST_F(UnitScriptSandboxTest, AnErrorOutsideAnyProtectedCallIsLoggedAndThrownAndTheStateClosesCleanly)
{
    TestSupport::LogCapture log;
    // Reading any global that does not exist now runs this function, which turns a plain lookup by
    // the host into a Lua error.
    ASSERT_EQ(Run("setmetatable(_G, {__index = function() error('no such global') end})"), "");
    // A host call outside RunProtected: Lua would end the process here.
    EXPECT_THROW(lua_getfield(L, LUA_GLOBALSINDEX, "missing"), ScriptStatePanic);
    EXPECT_TRUE(log.Contains("Script state: an error outside any protected call:")) << log.Messages();
    EXPECT_TRUE(log.Contains("no such global")) << log.Messages();
    // The state must still close after the exception has passed through it. L is then given a
    // fresh one, so that Run has a live state and shows that a new one works after the panic.
    Close();
    L = InitLuaState();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Run("x = 1"), "");
}

} // namespace

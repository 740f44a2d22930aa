// The script states' bounded pattern functions: the same results as the Lua
// library's own for ordinary patterns, and a quick "pattern too complex" for
// patterns that would backtrack for minutes.
#include "Graphics/Lua/LuaSandbox.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// Runs an expression in a state and shows what it gave: "true|number:1|..."
// or "false|string:<error message>".
const char kShow[] = R"(
function show(ok, ...)
    local parts = {tostring(ok)}
    for i = 1, select('#', ...) do
        local value = select(i, ...)
        parts[#parts + 1] = type(value) .. ':' .. tostring(value)
    end
    return table.concat(parts, '|')
end
-- Every step of an iterator, its captures joined.
function each(...)
    local steps = {}
    for a, b, c in ... do steps[#steps + 1] = tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c) end
    return table.concat(steps, ';'), #steps
end
)";

// Each expression starts with a full instruction budget.
std::string Evaluate(lua_State* L, const std::string& expression)
{
    // The name given here is the one that appears in the error texts the tests look for.
    ResetScriptBudget(L, "pattern test");
    // The expression runs in a function under pcall, so an ordinary Lua error becomes data,
    // "false|string:...", and all its results reach show. For example 'string.find('abc', 'b')'
    // gives "true|number:2|number:2".
    const std::string code = "return show(pcall(function() return " + expression + " end))";
    // Failure here means the chunk did not compile or an error got past the pcall inside it. The
    // budget test at the end depends on telling this from an error that pcall caught.
    if (luaL_dostring(L, code.c_str()) != 0) return std::string("chunk failed: ") + lua_tostring(L, -1);
    size_t size = 0;
    // The length is asked for because results can hold NUL characters, which would cut short a
    // plain C string. The text belongs to Lua and is only sure to stay valid while it is on the
    // stack, so it is copied before the pop.
    const char* text = lua_tolstring(L, -1, &size);
    std::string shown(text, size);
    lua_pop(L, 1);
    return shown;
}

// Holds two states side by side: one with the stock library as the reference, one with the sandbox
// under test. Both are new for each test, so globals and spent budgets do not leak between tests.
class LuaPatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library's own functions, as a state without the sandbox has them.
        library = luaL_newstate();
        luaL_openlibs(library);
        bounded = NewScriptState();
        // NewScriptState can fail, and the calls below need a real state.
        ASSERT_NE(bounded, nullptr);
        OpenSandboxedLibraries(bounded, "pattern test");
        // Both states get the same helper functions, so a difference in the shown text comes from
        // the library functions they call and not from the way results are formatted.
        for (lua_State* L : {library, bounded}) ASSERT_EQ(luaL_dostring(L, kShow), 0);
    }
    void TearDown() override
    {
        lua_close(library);
        lua_close(bounded);
    }
    lua_State* library = nullptr;
    lua_State* bounded = nullptr;
};

// The table gives no expected values. The stock library linked into the test supplies them, so the
// comparison covers positions, captures, replacement counts, result types and error wording at
// once.
TEST_F(LuaPatternTest, OrdinaryPatternsGiveTheLibrarysResults)
{
    // Backslashes are doubled so that Lua, not C++, reads the escapes: '\\0' puts a NUL in the Lua
    // string, where a single backslash would end the C string early. As a sample, finding 'o' in
    // 'hello world' from position 6 skips the one at 5 and gives "true|number:8|number:8". Several
    // cases sit just past an edge, such as a start beyond the end of the subject, a limit of 0 or
    // -1, or an empty match between characters.
    const char* const cases[] = {
            // find: plain text, init, the plain flag
            "string.find('hello world', 'o w')",
            "string.find('hello world', 'o', 6)",
            "string.find('hello world', 'l', -3)",
            "string.find('hello world', 'l', -100)",
            "string.find('hello', 'l', 0)",
            "string.find('hello', '', 10)",
            "string.find('hello', '', 6)",
            "string.find('hello', 'x*', 20)",
            "string.find('a.b.c', '.', 1, true)",
            "string.find('a.b.c', '.b', 1, true)",
            "string.find('a+b', '+', 1, true)",
            "string.find('abc', 'abcd', 1, true)",
            "string.find('', '')",
            "string.find('abc', 'b', '2')",
            "string.find('aaab', 'aab')",
            // classes and their complements
            "string.find('abc 123 DEF', '%d+')",
            "string.find('abc 123 DEF', '%u+')",
            "string.find('abc 123 DEF', '%l+')",
            "string.find('  \\t\\nx', '%S')",
            "string.find('x, y; z!', '%p')",
            "string.find('x1y2', '%A')",
            "string.find('0x1F', '%x+', 3)",
            "string.find('tab\\there', '%c')",
            "string.find('a\\0b', '%z')",
            "string.find('a\\0b', '%Z+')",
            "string.match('word_1 2', '%w+')",
            "string.match('word_1 2', '%W')",
            "string.match('abc', '%D+')",
            // sets and ranges
            "string.match('hello123', '[a-z]+')",
            "string.match('hello123', '[^a-z]+')",
            "string.match('x]y', '[]]')",
            "string.match('a-b', '[a%-]+')",
            "string.match('a-b', '[-a]+')",
            "string.match('--x', '[^-]')",
            "string.match('A9_', '[%u%d_]+')",
            "string.match('f(x)', '[%(%)]')",
            "string.match('a]b', '[^]]+')",
            "string.match('a-z', '[a-]+')",
            "string.match('1.5e3', '%d%.%d')",
            "string.match('caf\\233 x', '%a+')",
            "string.match('\\200\\201', '[\\128-\\255]+')",
            "string.find('abc', '[]')",
            // repetitions
            "string.match('aaa', 'a-b')",
            "string.match('aaab', 'a-b')",
            "string.match('<a><b>', '<(.-)>')",
            "string.match('<a><b>', '<(.*)>')",
            "string.match('color', 'colou?r')",
            "string.match('colour', 'colou?r')",
            "string.match('aaa', 'a+')",
            "string.match('bbb', 'a+')",
            "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
            // anchors
            "string.match('hello', '^h')",
            "string.match('hello', '^e')",
            "string.match('hello', 'o$')",
            "string.match('hello', 'l$')",
            "string.match('a$b', '$b')",
            "string.match('a$b', 'a$')",
            "string.find('hello', '^l', 3)",
            "string.find('hello', '^l', 4)",
            "string.match('^x', '^^x')",
            "string.match('', '^$')",
            // captures, position captures, nesting, back-references
            "string.match('hello world', '()ll()')",
            "string.find('hello world', '(o)(r)')",
            "string.match('2024-01-15', '(%d+)-(%d+)-(%d+)')",
            "string.match('abc', '((a)(b))')",
            "string.match('abcabc', '(abc)%1')",
            "string.match('say \"hi\" now', '([\"\\'])(.-)%1')",
            "string.match('abab', '(a)(b)%1%2')",
            "string.match('xyz', '()')",
            "string.match('aa', '(a*(.))%2')",
            // %b and %f
            "string.match('f(a(b)c)d', '%b()')",
            "string.match('f(a(b c', '%b()')",
            "string.find('x [a [b] c] y', '%b[]')",
            "string.match('THE (quick) fox', '%f[%a]%a+')",
            "string.match('THE (quick) fox', '%f[%l]%a+')",
            "string.find('hello world', '%f[%w]%w+$')",
            "string.find('abc', '%f[%z]')",
            "string.match('one two', '%f[%S].-%f[%s]')",
            // gsub: string, number, table and function replacements, the count and the limit
            "string.gsub('hello world', 'o', '0')",
            "string.gsub('hello world', '(%w+)', '<%1>')",
            "string.gsub('hello world', '%w+', '%0 %0', 1)",
            "string.gsub('abc', '', '-')",
            "string.gsub('abc', '.-', '-')",
            "string.gsub('hello', 'l', '%%')",
            "string.gsub('hello', 'l', '%x')",
            "string.gsub('hello', 'l', 'L%')",
            "string.gsub('abc', '%w', 7)",
            "string.gsub('abc', '()', '%1')",
            "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})",
            "string.gsub('$name $x', '%$(%w+)', {name = false})",
            "string.gsub('a=1, b=2', '(%w+)=(%w+)', function(k, v) return v .. '=' .. k end)",
            "string.gsub('abc', '%w', function(c) if c == 'b' then return nil end return c:upper() end)",
            "string.gsub('abc', '%w', function() return 5 end)",
            "string.gsub('abc', '%w', function() return {} end)",
            "string.gsub('hello', '^h', 'H')",
            "string.gsub('hello', '^l', 'L')",
            "string.gsub('hello', 'l', 'L', 0)",
            "string.gsub('hello', 'l', 'L', -1)",
            "string.gsub('x x x', 'x', 'y', 2.9)",
            "string.gsub('', 'x*', '-')",
            "string.gsub('abc', 'b*', '-')",
            // gmatch, anchors in it taken literally, and the iterator itself
            "each(string.gmatch('one two three', '%a+'))",
            "each(string.gmatch('k1=v1, k2=v2', '(%w+)=(%w+)'))",
            "each(string.gmatch('abc', ''))",
            "each(string.gmatch('abc', 'b*'))",
            "each(string.gmatch('hello', '^h'))",
            "each(string.gmatch('^a^b', '^%a'))",
            "each(string.gmatch('a1b2', '()%d()'))",
            "each(('a,b,,c'):gmatch('([^,]*)'))",
            "each(string.gfind('x y', '%a'))",
            // method calls go through the same table
            "('Hello'):find('l+')",
            "('Hello'):match('^(H)(.*)$')",
            "('Hello'):gsub('l', 'L')",
            // errors with the library's words
            "string.find('abc', '%')",
            "string.find('abc', '[a')",
            "string.find('abc', '[a%')",
            "string.find('abc', '(a')",
            "string.find('abc', 'a)')",
            "string.find('abc', '%1')",
            "string.find('aa', '(a%1)')",
            "string.find('abc', '%b')",
            "string.find('abc', '%bx')",
            "string.find('abc', '%f')",
            "string.find('abc', '%fa')",
            "string.match('abc', '(((((((((((((((((((((((((((((((((a)))))))))))))))))))))))))))))))))')",
            "string.gsub('abc', '(b)', '%2')",
            "string.gsub('abc', 'b', true)",
            "string.gsub('abc')",
            "string.find(nil, 'a')",
            "string.find('abc', {})",
            "string.find('abc', 'b', 'x')",
            "string.gmatch('abc')",
            // a NUL ends a pattern, but not a subject or plain text
            "string.find('a\\0b', 'b\\0c')",
            "string.find('a\\0bc', 'b\\0c')",
            "string.find('a\\0bc', '\\0b', 1, true)",
            "string.match('a\\0b', '.+')",
    };
    for (const char* expression : cases) {
        SCOPED_TRACE(expression);
        // The reference runs first, so that a bad table entry is caught before the comparison.
        const std::string expected = Evaluate(library, expression);
        // An expression that does not compile would give the same "chunk failed" text in both
        // states and pass without testing anything. Calling rfind with position 0 asks whether the
        // text starts with the prefix.
        ASSERT_EQ(expected.rfind("chunk failed", 0), std::string::npos) << expected;
        // The strings must be equal in full, so an error has to match the library's message and
        // not merely be an error.
        EXPECT_EQ(Evaluate(bounded, expression), expected);
    }
}

TEST_F(LuaPatternTest, PatternsThatBacktrackWithoutBoundStopAsTooComplex)
{
    // The function is the name expected in the message. It is listed separately because the call
    // may be written as a method, or the error may come later, from the iterator that gmatch
    // returned.
    struct Case {
        const char* expression;
        const char* function;
    };
    // The costs grow in different ways. Forty optional items give about 2^40 choices. The gsub
    // case has 100,001 empty matches, each working through 1,000 copies of '%0' that add no text.
    // The plain search compares 500,000 characters at each of 500,000 positions before it meets
    // the 'b', about 250 billion steps. In the last case one character test scans 3,001 set
    // entries, twice per position over a million positions. A limit that counted only backtracking
    // would miss these last three.
    const Case cases[] = {
            {"string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28))", "string.find"},
            {"(('a'):rep(28)):find(('a?'):rep(28) .. ('a'):rep(28))", "string.find"},
            {"string.match(('x'):rep(200), ('.-'):rep(20) .. 'y')", "string.match"},
            {"string.gsub(('a'):rep(200), ('a*'):rep(30) .. 'b', '')", "string.gsub"},
            {"each(string.gmatch(('a'):rep(40), ('a?'):rep(40) .. ('a'):rep(40)))", "string.gmatch"},
            // Deep enough to run out of native stack, long before its steps.
            {"string.find(('a'):rep(5000), ('a?'):rep(5000))", "string.find"},
            // Empty matches repeating a long replacement text.
            {"string.gsub(('b'):rep(100000), 'x*', ('%0'):rep(1000))", "string.gsub"},
            // Plain text compared at every position.
            {"string.find(('a'):rep(1000000), ('a'):rep(500000) .. 'b', 1, true)", "string.find"},
            {"string.find(('a'):rep(1000000), ('[' .. ('b'):rep(3000) .. 'a]'):rep(2) .. 'c')", "string.find"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Only the bounded state runs these, as the stock library could take minutes or longer on
        // them.
        const std::string shown = Evaluate(bounded, c.expression);
        // The "false|" prefix shows that pcall caught the error, so a script can recover from a
        // pattern that is too complex. Running out of instructions is different and ends the whole
        // chunk.
        EXPECT_EQ(shown.rfind("false|", 0), 0u) << shown;
        EXPECT_NE(shown.find(std::string(c.function) + ": pattern too complex (script \"pattern test\")"),
                std::string::npos)
                << shown;
    }
}

// One call tries roughly 1.4 million ways to split the 200 letters between the two 'a-' items,
// from all starting points, before it gives up without finding a 'b'. That work has to count
// against the script, because the loop itself executes few Lua instructions per call.
TEST_F(LuaPatternTest, RepeatedComplexCallsSpendTheScriptsInstructionBudget)
{
    // Each call stays under its own step budget; together they are stopped
    // as an endless loop would be, the pcall around them included.
    const std::string shown = Evaluate(bounded,
            "(function() local s = ('a'):rep(200) while true do s:find('a-a-b') end end)()");
    // The result starts with "chunk failed" and not "false|", which proves that the pcall in
    // Evaluate did not catch the stop. The text is compared whole, so the message must carry the
    // script's name and no source position.
    EXPECT_EQ(shown, "chunk failed: script \"pattern test\" ran over its instruction budget");
}

} // namespace

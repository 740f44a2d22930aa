// string.gsub over the bounded matcher: string, table and function
// replacements and the count of matches replaced, as the library gives them.
#include "Graphics/Lua/LuaPatterns.h"

#include "Graphics/Lua/LuaPatternMatch.h"

#include <cctype>

namespace {

// A replacement text: %0 is the whole match, %1..%9 a capture, % before
// anything else that character itself. Each of its characters is a step, or
// empty captures could repeat a long text without bound.
void AddReplacementText(PatternMatch& match, luaL_Buffer& buffer, const char* s, const char* e)
{
    size_t size = 0;
    const char* text = lua_tolstring(match.L, 3, &size);
    TakePatternSteps(match, static_cast<long>(size));
    for (size_t i = 0; i < size; ++i) {
        if (text[i] != '%') {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        // A lone '%' at the end adds the string's terminating NUL.
        ++i;
        const int c = static_cast<unsigned char>(text[i]);
        if (!isdigit(c)) {
            luaL_addchar(&buffer, text[i]);
        } else if (c == '0') {
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        } else {
            PushPatternCapture(match, c - '1', s, e);
            luaL_addvalue(&buffer);
        }
    }
}

void AddReplacement(PatternMatch& match, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* L = match.L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddReplacementText(match, buffer, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int count = PushPatternCaptures(match, s, e);
        lua_call(L, count, 1);
        break;
    }
    default: // a table, keyed by the first capture
        PushPatternCapture(match, 0, s, e);
        lua_gettable(L, 3);
        break;
    }
    if (!lua_toboolean(L, -1)) {
        // nil or false keeps the matched text.
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&buffer);
}

} // namespace

int BoundedGsub(lua_State* L)
{
    size_t size = 0;
    const char* source = luaL_checklstring(L, 1, &size);
    const char* pattern = luaL_checkstring(L, 2);
    const int replacementType = lua_type(L, 3);
    const int limit = luaL_optint(L, 4, static_cast<int>(size + 1));
    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    luaL_argcheck(L,
            replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING || replacementType == LUA_TFUNCTION ||
                    replacementType == LUA_TTABLE,
            3, "string/function/table expected");
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    PatternMatch match;
    BeginPatternMatch(match, L, "string.gsub", source, size);
    const char* from = source;
    int count = 0;
    while (count < limit) {
        const char* end = MatchPatternAt(match, from, pattern);
        if (end != nullptr) {
            ++count;
            AddReplacement(match, buffer, from, end);
        }
        if (end != nullptr && end > from)
            from = end;
        else if (from < match.subjectEnd)
            luaL_addchar(&buffer, *from++);
        else
            break;
        if (anchored) break;
    }
    luaL_addlstring(&buffer, from, static_cast<size_t>(match.subjectEnd - from));
    ChargePatternSteps(match);
    luaL_pushresult(&buffer);
    lua_pushinteger(L, count);
    return 2;
}

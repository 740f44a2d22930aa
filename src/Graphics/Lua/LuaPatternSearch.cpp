// string.find, string.match and string.gmatch over the bounded matcher, with
// the library's arguments and results.
#include "Graphics/Lua/LuaPatterns.h"

#include "Graphics/Lua/LuaPatternMatch.h"

#include <cstring>

namespace {

// Characters that make find's pattern more than plain text.
const char kSpecials[] = "^$*+?.([%-";

// A 1-based, possibly negative, position as a 0-based offset into size bytes.
size_t StartOffset(lua_Integer position, size_t size)
{
    if (position < 0) position += static_cast<lua_Integer>(size) + 1;
    if (position < 1) return 0;
    if (static_cast<size_t>(position - 1) > size) return size;
    return static_cast<size_t>(position - 1);
}

int Search(lua_State* L, bool find)
{
    size_t size = 0;
    size_t patternSize = 0;
    const char* subject = luaL_checklstring(L, 1, &size);
    const char* pattern = luaL_checklstring(L, 2, &patternSize);
    const size_t start = StartOffset(luaL_optinteger(L, 3, 1), size);
    PatternMatch match;
    BeginPatternMatch(match, L, find ? "string.find" : "string.match", subject, size);

    if (find && (lua_toboolean(L, 4) || strpbrk(pattern, kSpecials) == nullptr)) {
        const char* at = FindPlainText(match, subject + start, size - start, pattern, patternSize);
        ChargePatternSteps(match);
        if (at == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushinteger(L, at - subject + 1);
        lua_pushinteger(L, static_cast<lua_Integer>(at - subject + patternSize));
        return 2;
    }

    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    const char* from = subject + start;
    do {
        const char* end = MatchPatternAt(match, from, pattern);
        if (end != nullptr) {
            ChargePatternSteps(match);
            if (!find) return PushPatternCaptures(match, from, end);
            lua_pushinteger(L, from - subject + 1);
            lua_pushinteger(L, end - subject);
            return PushPatternCaptures(match, nullptr, nullptr) + 2;
        }
    } while (from++ < match.subjectEnd && !anchored);
    ChargePatternSteps(match);
    lua_pushnil(L);
    return 1;
}

// The iterator's upvalues: the subject, the pattern and where the next search starts.
int NextMatch(lua_State* L)
{
    size_t size = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &size);
    const char* pattern = lua_tostring(L, lua_upvalueindex(2));
    PatternMatch match;
    BeginPatternMatch(match, L, "string.gmatch", subject, size);
    for (const char* from = subject + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3)));
            from <= match.subjectEnd; ++from) {
        const char* end = MatchPatternAt(match, from, pattern);
        if (end == nullptr) continue;
        ChargePatternSteps(match);
        lua_Integer next = end - subject;
        // An empty match moves on by one, or the loop would stand still.
        if (end == from) ++next;
        lua_pushinteger(L, next);
        lua_replace(L, lua_upvalueindex(3));
        return PushPatternCaptures(match, from, end);
    }
    ChargePatternSteps(match);
    return 0;
}

} // namespace

int BoundedFind(lua_State* L)
{
    return Search(L, true);
}

int BoundedMatch(lua_State* L)
{
    return Search(L, false);
}

int BoundedGmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, NextMatch, 3);
    return 1;
}

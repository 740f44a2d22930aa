// Library functions charged for their work: copies by the bytes they make,
// table walks by the elements they touch; sort is a heap sort that counts its
// comparisons and the bytes they compare, since the library's quicksort has
// inputs that make it quadratic.
#include "Graphics/Lua/LuaLibraryCharges.h"

#include "Graphics/Lua/LuaSandbox.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Instructions' worth of reading, writing or comparing one table element in native code.
constexpr long kElementCost = 8;
// Comparisons a sort makes between two charges: the clock is read no less often.
constexpr long kComparisonsPerCharge = 128;
// Bytes of string comparisons a sort makes between two charges: a comparison of two strings of megabytes is charged
// before it is made.
constexpr size_t kComparedBytesPerCharge = 4096;
// Instructions' worth of a byte of work, in 64ths, measured under Wine: a copy (kScriptBytesPerInstruction bytes an
// instruction), format's walk over its format and arguments, reverse's character at a time, lower and upper's
// C runtime call per character (about 17 ns a byte), a full collection's marking and sweeping, compiling source, and
// comparing two strings.
constexpr long kCopyCost = 64 / kScriptBytesPerInstruction;
constexpr long kFormatCost = 4;
constexpr long kReverseCost = 32;
constexpr long kCaseCost = 256;
constexpr long kCollectCost = 8;
constexpr long kCompileCost = 1024;
// Comparing strings (strcoll, a byte at a time under Wine), in 64ths of an instruction a byte.
constexpr long kCompareCost = 8;

// Charges count elements, at most a whole budget.
void ChargeElements(lua_State* L, lua_Number count)
{
    if (!(count > 0)) return;
    const lua_Number most = lua_Number(kScriptInstructionBudget) / kElementCost;
    ChargeScriptWork(L, count >= most ? kScriptInstructionBudget : long(count) * kElementCost + 1);
}

// bytes of work at cost 64ths of an instruction each, at most a whole budget.
void ChargeBytes(lua_State* L, size_t bytes, long cost)
{
    const size_t most = size_t(kScriptInstructionBudget) / size_t(cost) * 64;
    ChargeScriptWork(L, bytes >= most ? kScriptInstructionBudget : long(bytes * size_t(cost) / 64));
}

// Charges the bytes of a call's string results at cost.
int ChargeStringResults(lua_State* L, int results, long cost = kCopyCost)
{
    size_t bytes = 0;
    for (int i = lua_gettop(L) - results + 1; i <= lua_gettop(L); ++i) {
        if (lua_type(L, i) == LUA_TSTRING) bytes += lua_objlen(L, i);
    }
    ChargeBytes(L, bytes, cost);
    return results;
}

// string.format, lower, upper, reverse and sub: their result at the cost in upvalue 2.
int ChargedCopy(lua_State* L)
{
    const long cost = long(lua_tointeger(L, lua_upvalueindex(2)));
    return ChargeStringResults(L, CallWrappedFunction(L), cost);
}

// Repeating the empty string 2^31 - 1 times makes no bytes and takes seconds: the count is charged first.
int ChargedRep(lua_State* L)
{
    const lua_Number count = luaL_checknumber(L, 2);
    const lua_Number most = lua_Number(kScriptInstructionBudget) * kScriptBytesPerInstruction;
    if (count > 0)
        ChargeScriptWork(L, count >= most ? kScriptInstructionBudget : long(count / kScriptBytesPerInstruction) + 1);
    return ChargeStringResults(L, CallWrappedFunction(L));
}

// A range of a table far past its length is walked until its first missing element, at most.
int ChargedConcat(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Number first = luaL_optnumber(L, 3, 1);
    const lua_Number last = lua_isnoneornil(L, 4) ? lua_Number(lua_objlen(L, 1)) : luaL_checknumber(L, 4);
    ChargeElements(L, last - first + 1);
    return ChargeStringResults(L, CallWrappedFunction(L));
}

// insert and remove shift every element between the position and the end,
// and a position far below 1 makes that a walk of billions.
int ChargedInsert(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    if (lua_gettop(L) == 3) ChargeElements(L, lua_Number(lua_objlen(L, 1)) + 1 - luaL_checknumber(L, 2));
    return CallWrappedFunction(L);
}

int ChargedRemove(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    if (!lua_isnoneornil(L, 2)) ChargeElements(L, lua_Number(lua_objlen(L, 1)) - luaL_checknumber(L, 2));
    return CallWrappedFunction(L);
}

// Every key of the table is visited, so each is charged as it comes.
int ChargedMaxn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number most = 0;
    long keys = 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > most) most = lua_tonumber(L, -1);
        if (++keys % kComparisonsPerCharge == 0) ChargeElements(L, kComparisonsPerCharge);
    }
    lua_pushnumber(L, most);
    return 1;
}

// A full collection walks the whole heap.
int ChargedCollectGarbage(lua_State* L)
{
    const char* option = luaL_optstring(L, 1, "collect");
    if (strcmp(option, "collect") != 0 && strcmp(option, "count") != 0)
        return luaL_error(L, "collectgarbage: option '%s' is not allowed", option);
    if (strcmp(option, "collect") == 0) ChargeBytes(L, size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024, kCollectCost);
    return CallWrappedFunction(L);
}

// table.sort over a heap: Lua's own order, by the comparison function at
// index 2 or lua_lessthan, at most 2 n log2 n comparisons whatever the input
// or the function (an inconsistent one gives some order, never a fault).
class HeapSort {
public:
    explicit HeapSort(lua_State* L) : L(L), hasOrder(!lua_isnoneornil(L, 2)) { }

    void Sort(int count)
    {
        for (int root = count / 2; root >= 1; --root) SiftDown(root, count);
        for (int end = count; end > 1; --end) {
            Swap(1, end);
            SiftDown(1, end - 1);
        }
        Charge();
    }

private:
    void Charge()
    {
        ChargeElements(L, lua_Number(comparisons));
        if (comparedBytes) ChargeBytes(L, comparedBytes, kCompareCost);
        comparisons = 0;
        comparedBytes = 0;
    }

    bool Less(int a, int b)
    {
        if (hasOrder) lua_pushvalue(L, 2);
        lua_rawgeti(L, 1, a);
        lua_rawgeti(L, 1, b);
        // Two strings are walked up to the shorter's length, here or by the order function's "<".
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING)
            comparedBytes += std::min(lua_objlen(L, -2), lua_objlen(L, -1));
        if (++comparisons == kComparisonsPerCharge || comparedBytes >= kComparedBytesPerCharge) Charge();
        if (hasOrder) {
            lua_call(L, 2, 1);
            const bool less = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            return less;
        }
        const bool less = lua_lessthan(L, -2, -1) != 0;
        lua_pop(L, 2);
        return less;
    }

    void Swap(int a, int b)
    {
        lua_rawgeti(L, 1, a);
        lua_rawgeti(L, 1, b);
        lua_rawseti(L, 1, a);
        lua_rawseti(L, 1, b);
    }

    void SiftDown(int root, int end)
    {
        while (root <= end / 2) {
            int child = 2 * root;
            if (child < end && Less(child, child + 1)) ++child;
            if (!Less(root, child)) return;
            Swap(root, child);
            root = child;
        }
    }

    lua_State* L;
    bool hasOrder;
    long comparisons = 0;
    size_t comparedBytes = 0;
};

int ChargedSort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int count = int(lua_objlen(L, 1));
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    luaL_checkstack(L, 8, "table.sort");
    HeapSort(L).Sort(count);
    return 0;
}

void Wrap(lua_State* L, int table, const char* name, lua_CFunction wrapper)
{
    lua_getfield(L, table, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, table, name);
}

void Replace(lua_State* L, int table, const char* name, lua_CFunction function)
{
    lua_pushcfunction(L, function);
    lua_setfield(L, table, name);
}

} // namespace

void ChargeCompiling(lua_State* L, size_t bytes)
{
    ChargeBytes(L, bytes, kCompileCost);
}

int CallWrappedFunction(lua_State* L)
{
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

void ChargeLibraryWork(lua_State* L)
{
    Wrap(L, LUA_GLOBALSINDEX, "collectgarbage", ChargedCollectGarbage);

    lua_getfield(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    const int string = lua_gettop(L);
    Wrap(L, string, "rep", ChargedRep);
    const std::pair<const char*, long> copies[] = {{"format", kFormatCost}, {"lower", kCaseCost}, {"upper", kCaseCost},
            {"reverse", kReverseCost}, {"sub", kCopyCost}};
    for (const auto& copy : copies) {
        lua_getfield(L, string, copy.first);
        lua_pushinteger(L, copy.second);
        lua_pushcclosure(L, ChargedCopy, 2);
        lua_setfield(L, string, copy.first);
    }

    lua_getfield(L, LUA_GLOBALSINDEX, LUA_TABLIBNAME);
    const int table = lua_gettop(L);
    Wrap(L, table, "concat", ChargedConcat);
    Wrap(L, table, "insert", ChargedInsert);
    Wrap(L, table, "remove", ChargedRemove);
    Replace(L, table, "maxn", ChargedMaxn);
    Replace(L, table, "sort", ChargedSort);
    // Lua 5.1's manual no longer lists them; each walks a whole table in native code.
    for (const char* name : {"foreach", "foreachi"}) {
        lua_pushnil(L);
        lua_setfield(L, table, name);
    }
    lua_pop(L, 2);
}

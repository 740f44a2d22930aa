// The process-wide expansion state and the host functions Lua blocks call:
// print, PrintToLog, require and the static-variable lookup.
#include "Engine/Effect/LuaMetaText.h"

#include "Graphics/Lua/LuaSandbox.h"
#include "Utils/Log.h"
#include "Utils/Storage/IStorage.h"

#include <lua.hpp>

#include <algorithm>

namespace {

// One process-wide state links the C++ side of an expansion with the functions its Lua blocks
// call. LuaExpansion::Begin opens an expansion and BeginBlock empties the output before each
// block; print then appends to that output, and variable lookups read the table given to Begin and
// collect unknown names. The library patterns and storage outlive an expansion, while the record
// of loaded libraries is emptied by Begin. Texts expanded one after another therefore share the
// same settings.
struct ExpansionState {
    std::string output;
    int blockIndex = 0;
    std::string effectFileName;
    LuaVariableTable* variables = nullptr;
    LuaVariableNameSet newAccessed;
    std::set<std::string> loadedLibraries;
    std::vector<std::string> patterns;
    Storage::IStorage* storage = nullptr;
};

ExpansionState& State()
{
    static ExpansionState state;
    return state;
}

// Longer module names than a file name can hold are damage in the calling script.
const size_t kMaxLibraryNameLength = 260;

void LoadLibraryFile(lua_State* L, Storage::IStorage* storage, const std::string& fileName)
{
    Storage::IStorageFile* file = storage->OpenFile(fileName.c_str());
    if (!file) return;
    std::string text(file->GetSize(), '\0');
    // An empty file skips the read and counts as read; a failed read clears the text, so an empty
    // chunk runs instead of half a library.
    const bool read = text.empty() || file->Read(&text[0], (uint32_t)text.size());
    // Closed before the script runs, so nested require calls don't pile up open files.
    storage->CloseFile(file);
    if (!read) text.clear();
    // Lua shows a chunk name that starts with "=" as it stands, so messages carry the plain file
    // name.
    const std::string chunkName = "=" + fileName;
    int result = LoadScriptText(L, text.data(), text.size(), chunkName.c_str());
    if (result == 0) result = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (result != 0) {
        LogPrintf(&MainLog, "Error LoadLuaLibraries in file '%s' = %i \n", fileName.c_str(), 1);
        // Null when the error value is neither a string nor a number, hence the fallback below.
        const char* message = lua_tostring(L, -1);
        LogPrintf(&MainLog, "Error message: %s\n", message ? message : "");
        lua_pop(L, 1);
    }
}

void RequireLibrary(lua_State* L, const std::string& name)
{
    ExpansionState& state = State();
    if (name.size() > kMaxLibraryNameLength) {
        LogPrintf(&MainLog, "Error: %s requires a library name of %u characters (%.40s...); refused\n",
                state.effectFileName.c_str(), unsigned(name.size()), name.c_str());
        return;
    }
    // Every pattern is tried, with no stop at the first hit, so one name can load several files.
    for (const std::string& pattern : state.patterns) {
        const std::string candidate = ExpandLuaLibraryPattern(pattern, name);
        // The name is recorded before the file runs, which ends the recursion when libraries
        // require each other. A missing file is recorded too and isn't looked for again until the
        // record is cleared.
        if (!state.loadedLibraries.insert(candidate).second || !state.storage) continue;
        // Opened by its plain name: a name is no pattern (and the storages compare names without regard to case).
        LoadLibraryFile(L, state.storage, candidate);
    }
}

// Raising a Lua error jumps over C++ frames: callers reach it with no live
// object that has a destructor.
int RaiseIncorrectArgument(lua_State* L)
{
    lua_pushstring(L, "incorrect argument");
    // lua_error doesn't return; the return form only lets callers leave in one statement.
    return lua_error(L);
}

} // namespace

void SetLuaEffectFileName(const std::string& name)
{
    State().effectFileName = name;
}

// Only the pointer is kept, so the storage must outlive its use here. With null, require loads
// nothing but still records the names.
void SetLuaLibraryStorage(Storage::IStorage* storage)
{
    State().storage = storage;
}

Storage::IStorage* GetLuaLibraryStorage()
{
    return State().storage;
}

// Duplicates are dropped and the order of first adding is kept, which is the order RequireLibrary
// tries them in.
void AddLuaLibraryPattern(const std::string& pattern)
{
    std::vector<std::string>& patterns = State().patterns;
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
}

void ClearLuaLibraryPatterns()
{
    State().patterns.clear();
}

void ClearLoadedLuaLibraries()
{
    State().loadedLibraries.clear();
}

// Replaces each question mark, not just the first: "lib/?.lua" with "math" gives "lib/math.lua". A
// pattern without one names the same file for every module.
std::string ExpandLuaLibraryPattern(const std::string& pattern, const std::string& name)
{
    std::string result;
    for (char c : pattern) {
        if (c == '?')
            result += name;
        else
            result += c;
    }
    return result;
}

// Refers to the shared set, which the next Begin empties; copy it to keep it.
const LuaVariableNameSet& GetNewAccessedVariables()
{
    return State().newAccessed;
}

// Adds a carriage return only where a line feed lacks one, so "a\nb\r\n" becomes "a\r\nb\r\n" and
// converting twice changes nothing.
std::string ConvertLineEndsToCRLF(const std::string& text)
{
    std::string result;
    // Room for one added character in 16, so 1600 characters reserve 1700; with more line ends the
    // string simply grows.
    result.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += '\r';
        result += text[i];
    }
    return result;
}

namespace LuaExpansion {

// The table is used by pointer during the blocks and must live until the last one has run.
// Libraries are forgotten so that they load again into a freshly reset Lua state.
void Begin(LuaVariableTable* variables)
{
    ExpansionState& state = State();
    state.loadedLibraries.clear();
    state.variables = variables;
    state.newAccessed.clear();
}

void BeginBlock(int index)
{
    State().output.clear();
    State().blockIndex = index;
}

const std::string& Output()
{
    return State().output;
}

} // namespace LuaExpansion

int LuaPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        // lua_isstring also accepts numbers, which lua_tolstring converts in place.
        if (!lua_isstring(L, i)) return RaiseIncorrectArgument(L);
        size_t length = 0;
        const char* text = lua_tolstring(L, i, &length);
        // The block's output is native memory the script fills: it counts
        // against the state's cap, and copying it against the budget.
        std::string& output = State().output;
        // The length is compared first so that the subtraction can't wrap below zero. With a
        // headroom of 100 and 30 new bytes, an output already above 70 is refused.
        if (length > ScriptMemoryHeadroom(L) || output.size() > ScriptMemoryHeadroom(L) - length)
            return luaL_error(L, "print: the output would take the script past its memory cap of %d MB",
                    static_cast<int>(kScriptMemoryLimit >> 20));
        // Charged before the copy: 640 bytes cost 10 units, fewer than 64 cost none.
        ChargeScriptWork(L, static_cast<long>(length / 64));
        output.append(text, length);
    }
    return 0;
}

int LuaPrintToLog(lua_State* L)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (!lua_isstring(L, i)) return RaiseIncorrectArgument(L);
        LogPrintf(&MainLog, "%s(%i) ", State().effectFileName.c_str(), State().blockIndex);
        LogPrintf(&MainLog, "- %s \n", lua_tostring(L, i));
    }
    return 0;
}

int LuaRequire(lua_State* L)
{
    // Taken before the loop because values returned by the libraries stay on the stack above the
    // arguments and must not be read as names.
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (!lua_isstring(L, i)) return RaiseIncorrectArgument(L);
        RequireLibrary(L, lua_tostring(L, i));
    }
    return 0;
}

int LuaVariableIndex(lua_State* L)
{
    // As an __index function this is called with the table and the key, so the key is on top.
    const int top = lua_gettop(L);
    if (top < 1) return 0;
    if (!lua_isstring(L, top)) {
        // A key that is neither string nor number is handed back as its own value.
        lua_pushvalue(L, top);
        return 1;
    }
    double value = 0;
    {
        const std::string name = lua_tostring(L, top);
        ExpansionState& state = State();
        // The empty iterator only fills the null-table case; the test below checks the table first
        // and never compares it.
        const auto found = state.variables ? state.variables->find(name) : LuaVariableTable::iterator();
        if (state.variables && found != state.variables->end()) {
            // A known name with a null value reads as 0 and isn't reported as new.
            if (found->second) value = *found->second;
        } else {
            // Unknown names also read as 0, so the block runs on and the caller learns of them
            // from the set.
            state.newAccessed.insert(name);
        }
    }
    lua_pushnumber(L, value);
    return 1;
}

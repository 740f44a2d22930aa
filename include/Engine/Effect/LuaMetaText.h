#pragma once

// Effect text with embedded Lua blocks between "<lua>" and "</lua>": the
// blocks run in one shared interpreter and what each prints replaces it. The
// interpreter offers a read-only table of the caller's static variables and
// the host functions print, PrintToLog and require.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace Storage {
class IStorage;
}

// Static variables handed to an expansion: name -> the caller's integer.
using LuaVariableTable = std::map<std::string, int32_t*>;
using LuaVariableNameSet = std::set<std::string>;

// The interpreter every meta effect of the effect manager runs in. Only the
// libraries the generator scripts need are reachable: no file, process or
// environment access.
class EffectLuaState {
public:
    EffectLuaState();
    ~EffectLuaState();
    EffectLuaState(const EffectLuaState&) = delete;
    EffectLuaState& operator=(const EffectLuaState&) = delete;

    void SetVariableTableName(const std::string& name);
    void RegisterFunction(lua_CFunction function, const std::string& name);
    // A fresh interpreter with the same table and functions.
    void Reset();
    lua_State* GetState() const { return m_pState; }

private:
    void Open();
    void InstallVariableTable();

    lua_State* m_pState = nullptr;
    std::vector<std::pair<lua_CFunction, std::string>> m_functions;
    std::string m_variableTableName;
};

class CLuaMetaText {
public:
    CLuaMetaText();

    void SetText(const char* text, size_t length);
    void SetTags(const std::string& openTag, const std::string& closeTag);
    void SetLuaState(EffectLuaState* state) { m_pLuaState = state; }
    EffectLuaState* GetLuaState() const { return m_pLuaState; }
    const std::string& GetSourceText() const { return m_source; }
    const std::string& GetResultText() const { return m_result; }
    bool HasLuaBlocks() const { return !m_blocks.empty(); }
    bool IsUpdated() const { return m_updated; }
    void ClearResult();

    // Splits the source into static pieces and Lua blocks.
    void Parse();
    // Runs every block with the given static variables; returns the names read
    // that the table lacks, and the expanded text.
    std::pair<LuaVariableNameSet, std::string> Update(LuaVariableTable* variables);

    size_t GetStaticPieceCount() const { return m_staticPieces.size(); }
    size_t GetBlockCount() const { return m_blocks.size(); }

private:
    struct Block {
        std::string code;
        std::string output;
    };
    struct OrderItem {
        bool isLua;
        int index;
    };

    bool m_updated = false;
    EffectLuaState* m_pLuaState = nullptr;
    std::string m_openTag;
    std::string m_closeTag;
    std::string m_source;
    std::string m_result;
    std::vector<std::string> m_staticPieces;
    std::vector<Block> m_blocks;
    std::vector<OrderItem> m_order;
};

// The process-wide expansion state and the host functions.
void SetLuaEffectFileName(const std::string& name);
void SetLuaLibraryStorage(Storage::IStorage* storage);
Storage::IStorage* GetLuaLibraryStorage();
void AddLuaLibraryPattern(const std::string& pattern);
void ClearLuaLibraryPatterns();
void ClearLoadedLuaLibraries();
std::string ExpandLuaLibraryPattern(const std::string& pattern, const std::string& name);
const LuaVariableNameSet& GetNewAccessedVariables();
std::string ConvertLineEndsToCRLF(const std::string& text);

int LuaPrint(lua_State* L);
int LuaPrintToLog(lua_State* L);
int LuaRequire(lua_State* L);
int LuaVariableIndex(lua_State* L);

// The expansion in progress, as CLuaMetaText::Update drives it.
namespace LuaExpansion {
void Begin(LuaVariableTable* variables);
void BeginBlock(int index);
const std::string& Output();
} // namespace LuaExpansion

// Meta text: splitting a text into static pieces and Lua blocks, and splicing
// what each block prints into the result.
#include "Engine/Effect/LuaMetaText.h"

#include "Graphics/Lua/LuaSandbox.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

#include <lua.hpp>

// A text is expanded in three steps: SetText stores it, Parse cuts it into static pieces and Lua
// blocks, and Update runs the blocks and joins everything in source order. Blocks of one update
// run in the same Lua state, so later ones see the globals of earlier ones. A failing block is
// logged and the rest still run.
CLuaMetaText::CLuaMetaText() : m_openTag("<lua>"), m_closeTag("</lua>") { }

// Null or zero length gives an empty text. The old pieces stay until Parse is called, as they do
// after SetTags.
void CLuaMetaText::SetText(const char* text, size_t length)
{
    m_source.assign(length && text ? text : "", length && text ? length : 0);
    m_updated = false;
}

void CLuaMetaText::SetTags(const std::string& openTag, const std::string& closeTag)
{
    m_openTag = openTag;
    m_closeTag = closeTag;
    m_updated = false;
}

void CLuaMetaText::ClearResult()
{
    m_result.clear();
    m_updated = false;
}

// A plain search with the meaning of the lazy pattern open([\s\S]*?)close: a
// block ends at the first close tag after its open tag. (The standard regex
// engine recurses per character and would overflow the stack on long blocks.)
void CLuaMetaText::Parse()
{
    m_staticPieces.clear();
    m_blocks.clear();
    m_order.clear();
    size_t position = 0;
    // An empty tag is found at every position; with both empty, the loop would never advance.
    if (!m_openTag.empty() && !m_closeTag.empty()) {
        for (;;) {
            const size_t open = m_source.find(m_openTag, position);
            if (open == std::string::npos) break;
            const size_t codeStart = open + m_openTag.size();
            const size_t close = m_source.find(m_closeTag, codeStart);
            // An open tag without a close tag stays in the result as static text, along with all
            // that follows it.
            if (close == std::string::npos) break;
            if (open > position) {
                m_order.push_back({false, (int)m_staticPieces.size()});
                m_staticPieces.push_back(m_source.substr(position, open - position));
            }
            // The index counts within its own list. With tags "[" and "]", "a[x]b" gives static 0
            // "a", block 0 "x" and static 1 "b".
            m_order.push_back({true, (int)m_blocks.size()});
            m_blocks.push_back({m_source.substr(codeStart, close - codeStart), std::string()});
            position = close + m_closeTag.size();
        }
    }
    if (position < m_source.size()) {
        m_order.push_back({false, (int)m_staticPieces.size()});
        m_staticPieces.push_back(m_source.substr(position));
    }
}

std::pair<LuaVariableNameSet, std::string> CLuaMetaText::Update(LuaVariableTable* variables)
{
    // Clears out what an earlier update left behind; the state pointer is fetched only afterwards.
    if (!m_blocks.empty() && m_pLuaState) m_pLuaState->Reset();
    LuaExpansion::Begin(variables);
    lua_State* L = m_pLuaState ? m_pLuaState->GetState() : nullptr;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        Block& block = m_blocks[i];
        LuaExpansion::BeginBlock((int)i);
        // Starts as a failure so that a missing Lua state takes the error path for each block.
        int result = LUA_ERRRUN;
        if (L) {
            // Renewed per block, so a costly block doesn't use up the budget of the next.
            ResetScriptBudget(L, FormatString("effect Lua block %d", int(i)).c_str());
            result = LoadScriptText(L, block.code.data(), block.code.size(), "=lua block");
            if (result == 0) result = lua_pcall(L, 0, LUA_MULTRET, 0);
        }
        if (result != 0) {
            LogPrintf(&MainLog, "Error CLuaMetaText::Update in block:\n");
            MainLog.Write(block.code.c_str());
            MainLog.Write("\n");
            const char* message = L ? lua_tostring(L, -1) : "no Lua state";
            LogPrintf(&MainLog, "Error message: %s\n", message ? message : "");
        }
        // Drops the error message, or the values returned by the block and its libraries. It must
        // follow the logging, since the message belongs to Lua.
        if (L) lua_settop(L, 0);
        // Also runs after a failure: whatever the block printed before its error stays in the
        // result.
        block.output = ConvertLineEndsToCRLF(LuaExpansion::Output());
    }
    m_result.clear();
    for (const OrderItem& item : m_order)
        m_result += item.isLua ? m_blocks[item.index].output : m_staticPieces[item.index];
    m_updated = true;
    return {GetNewAccessedVariables(), m_result};
}

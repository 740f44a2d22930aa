// Meta effects: telling plain and Lua texts apart, reading the static Name and
// Condition blocks, and compiling the expanded text.
#include "Engine/Effect/Effect.h"

#include "Graphics/Effect/EffectParser.h"
#include "Utils/Log.h"

namespace {

// The span of "<B>...</B>" written on one line, searching from a position:
// the meaning of the pattern (<B>)(.*?)(</B>) whose "." matches no line break.
bool FindOneLineBlock(const std::string& text, const std::string& block, size_t from, size_t& start, size_t& end)
{
    const std::string open = "<" + block + ">";
    const std::string close = "</" + block + ">";
    for (size_t at = text.find(open, from); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t lineEnd = text.find_first_of("\r\n", at + open.size());
        const size_t closeAt = text.find(close, at + open.size());
        // No close tag after this point means that no later open tag can have one either.
        if (closeAt == std::string::npos) return false;
        // A line break comes before the close tag, so this open tag is passed over and the next
        // one tried.
        if (lineEnd != std::string::npos && lineEnd < closeAt) continue;
        start = at;
        // One past the close tag, so the span includes both tags; a close tag of "Name" at 12
        // takes 7 characters and ends at 19.
        end = closeAt + close.size();
        return true;
    }
    return false;
}

} // namespace

// Returns false for a text without Lua blocks, having changed nothing but the stored text, so the
// caller must then treat it as a plain effect.
bool Effect::SetMetaText(const char* text, size_t length)
{
    m_metaText.SetText(text, length);
    m_metaText.Parse();
    if (!m_metaText.HasLuaBlocks()) return false;
    m_name.clear();
    m_techniques.clear();
    m_condition.clear();
    m_isMeta = true;
    // Read from the unexpanded source, so name and condition are known before any Lua runs; they
    // must stand there literally, on one line.
    ReadMetaBlock("Name");
    ReadMetaBlock("Condition");
    return true;
}

// Uses the first matching block, tags included, and leaves the effect as it is when there is none.
// A second block is reported for Condition only.
void Effect::ReadMetaBlock(const std::string& blockName)
{
    const std::string& source = m_metaText.GetSourceText();
    size_t start = 0, end = 0;
    if (!FindOneLineBlock(source, blockName, 0, start, end)) return;
    const std::string block = source.substr(start, end - start);
    EffectParser parser;
    if (blockName == "Name")
        parser.ReadEffectName(block.c_str(), this);
    else if (blockName == "Condition")
        parser.ReadCondition(block.c_str(), this);
    else
        LogPrintf(&MainLog, "Error: unknown block name '%s' in meta effect \n", blockName.c_str());
    size_t nextStart = 0, nextEnd = 0;
    if (FindOneLineBlock(source, blockName, end, nextStart, nextEnd) && blockName == "Condition")
        LogPrintf(&MainLog, "Error: second %s block in meta effect \n", blockName.c_str());
}

// Needs the result of a finished CLuaMetaText::Update. The lists are emptied first so that
// compiling again doesn't add to the old techniques, while the name read from the source is kept.
void Effect::Compile()
{
    EffectParser parser;
    m_condition.clear();
    m_techniques.clear();
    const std::string& text = m_metaText.GetResultText();
    parser.ParseText(text.data(), text.size(), this);
    parser.LogMessages("Messages on load meta effect %s:\n", m_name);
    // Set whatever the parser reported, so a faulty text isn't parsed again on every request.
    m_compiled = true;
}

bool Effect::LoadFile(const std::string& fileName)
{
    EffectParser parser;
    return parser.ParseFile(fileName, this);
}

// Expansion and compilation are checked separately: a text that is expanded but not compiled goes
// straight to Compile, and one with both done costs nothing.
void MakeMetaEffectWithoutStaticVariables(Effect* effect, LuaVariableTable* variables)
{
    if (!effect || !effect->IsMeta()) return;
    if (!effect->GetMetaText().IsUpdated()) {
        // New text makes the old compilation stale; clearing the mark forces the Compile below.
        effect->ClearCompiled();
        LuaVariableTable empty;
        // Without a table, each variable a block looks up by name is new, reads as 0 and leads to
        // the error below; the text is compiled all the same.
        const auto expansion = effect->GetMetaText().Update(variables ? variables : &empty);
        if (!expansion.first.empty())
            LogPrintf(&MainLog, "Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist \n");
    }
    if (!effect->IsCompiled()) effect->Compile();
}

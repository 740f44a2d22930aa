// The effect manager: the process-wide instance, file listing, finds by name
// pattern and condition, loading single files, the change scan and the cache
// of compiled meta effects.
#include "Graphics/Effect/EffectManager.h"

#include "Graphics/Effect/EffectParser.h"
#include "Utils/Log.h"
#include "Utils/NamePattern.h"
#include "Utils/Storage/IStorage.h"

#include <regex>

namespace {

// Fills one list of effect file entries from a storage and answers lookups from it. The first find
// lists the ".xml" names and reads their headers; an entry is asked for its effect once its name
// and condition match. The entries and the effects loaded from single files are lent the address
// of one Lua state, so that state must outlive them. Compiled effects sit in a separate map,
// emptied when the change scan finds a changed file.
EffectManager* g_pEffectManager = nullptr;

} // namespace

EffectManager::EffectManager(Storage::IStorage* storage) : m_pStorage(storage)
{
    SetLuaLibraryStorage(storage);
    AddLuaLibraryPattern("?.lua");
    AddLuaLibraryPattern("?");
    // The Lua state records this name and the functions below as well as installing them, so its
    // Reset can put them back into a new state.
    m_luaState.SetVariableTableName("Variable");
    m_luaState.RegisterFunction(LuaPrintToLog, "PrintToLog");
    m_luaState.RegisterFunction(LuaRequire, "require");
    m_luaState.RegisterFunction(LuaPrint, "print");
}

EffectManager::~EffectManager()
{
    // Members die in reverse order of declaration, so m_luaState would go before m_entries.
    // Clearing here lets the entries, which hold its address, go first.
    m_compiled.clear();
    m_entries.clear();
    // Libraries are no longer looked for in a storage the manager was given.
    if (GetLuaLibraryStorage() == m_pStorage) SetLuaLibraryStorage(nullptr);
}

EffectManager* EffectManager::GetInstance(Storage::IStorage* storage)
{
    // The argument counts only when an instance is created; a later call returns the existing
    // manager, whatever storage it names.
    if (!g_pEffectManager) g_pEffectManager = new EffectManager(storage);
    return g_pEffectManager;
}

EffectManager* EffectManager::Existing()
{
    return g_pEffectManager;
}

void EffectManager::DestroyInstance()
{
    EffectManager* manager = g_pEffectManager;
    // Cleared before the delete, so Existing() gives null while the destructor runs.
    g_pEffectManager = nullptr;
    delete manager;
}

void EffectManager::LoadFileList()
{
    std::vector<std::string> names;
    // A failed search adds nothing, yet the finds still mark the list as loaded and do not search
    // again.
    if (!m_pStorage || !m_pStorage->FindFiles(".*\\.xml", &names)) return;
    for (const std::string& name : names) {
        auto entry = std::make_unique<EffectFileEntry>(m_pStorage, &m_luaState, name);
        entry->ReadHeader();
        m_entries.push_back(std::move(entry));
    }
}

Effect* EffectManager::FindMetaEffect(const std::vector<std::string>& mapNames, const std::string& pattern)
{
    if (!m_listLoaded) {
        LoadFileList();
        m_listLoaded = true;
    }
    std::regex expression;
    try {
        expression = CompileNamePattern(pattern);
    } catch (const std::regex_error&) {
        LogPrintf(&MainLog, "Error: effect name pattern '%s' is not a valid regular expression\n", pattern.c_str());
        return nullptr;
    }
    for (const auto& entry : m_entries) {
        bool matches = false;
        try {
            matches = MatchesNamePattern(entry->GetName(), expression);
        } catch (const std::regex_error&) {
            // Matching can throw too, on a pattern too costly for this name; that counts as no
            // match and the search goes on.
            matches = false;
        }
        if (matches && entry->ConditionsMatch(mapNames)) return entry->GetEffect().get();
    }
    return nullptr;
}

Effect* EffectManager::FindEffectByName(const std::string& name)
{
    if (!m_listLoaded) {
        LoadFileList();
        m_listLoaded = true;
    }
    for (const auto& entry : m_entries)
        if (entry->GetName() == name) return entry->GetEffect().get();
    return nullptr;
}

EffectPtr EffectManager::LoadEffectFile(const std::string& fileName)
{
    Storage::IStorageFile* file = m_pStorage ? m_pStorage->OpenFile(fileName.c_str()) : nullptr;
    if (!file) return nullptr;
    const uint32_t size = file->GetSize();
    // The extra byte keeps the buffer non-empty for an empty file and ends the text with a NUL.
    // That NUL is part of the size passed on: 10 bytes read are handed over as 11.
    std::string buffer(size + 1, '\0');
    const bool read = size == 0 || file->Read(&buffer[0], size);
    m_pStorage->CloseFile(file);
    if (!read) {
        LogPrintf(&MainLog, "Error: effect file %s could not be read\n", fileName.c_str());
        return nullptr;
    }
    auto effect = std::make_shared<Effect>();
    effect->GetMetaText().SetLuaState(&m_luaState);
    effect->SetFileName(fileName);
    bool ok = true;
    // A text accepted as meta text is not parsed here; otherwise it must hold an Effect element.
    if (!effect->SetMetaText(buffer.data(), buffer.size())) {
        EffectParser parser;
        ok = parser.ParseText(buffer.data(), buffer.size(), effect.get());
        parser.LogMessages("Messages on load effect file %s:\n", fileName);
    }
    return ok ? effect : nullptr;
}

void EffectManager::UpdateChangedFiles()
{
    std::vector<EffectFileEntry*> changed;
    for (const auto& entry : m_entries) {
        if (!entry->IsFileChanged()) continue;
        LogPrintf(&MainLog, "Update effect file: %s\n", entry->GetName().c_str());
        changed.push_back(entry.get());
    }
    // Emptied before the first observer is told, so none of them is handed an effect compiled
    // before the change.
    if (!changed.empty()) m_compiled.clear();
    for (EffectFileEntry* entry : changed) {
        entry->ReadHeader();
        NotifyObservers(entry->GetEffect());
    }
}

Effect* EffectManager::FindCompiledEffect(const std::string& text, const StaticVariableValues& values)
{
    auto found = m_compiled.find(CompiledEffectKey(text, values));
    return found == m_compiled.end() ? nullptr : found->second.get();
}

void EffectManager::AddCompiledEffect(const std::string& text, const StaticVariableValues& values, const Effect& effect)
{
    // Stores a copy; an effect already under the key is destroyed, and with it the target of
    // pointers FindCompiledEffect gave out.
    m_compiled[CompiledEffectKey(text, values)] = std::make_unique<Effect>(effect);
}

#pragma once

// The process-wide owner of the effect description files: lists the ".xml"
// files of a storage once, reads each file's header (name and condition),
// loads an effect on first demand, finds effects by name pattern and map set,
// owns the Lua state of meta effects and caches compiled meta effects.

#include "Engine/Effect/Effect.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Storage {
class IStorage;
class IStorageFile;
} // namespace Storage

namespace pugi {
class xml_document;
}

class EffectUpdateObserver {
public:
    // Registers with the effect manager over the main storage.
    EffectUpdateObserver();
    virtual ~EffectUpdateObserver();
    virtual void OnEffectUpdated(const EffectPtr& effect) = 0;
};

class EffectUpdateManager {
public:
    virtual void AddObserver(EffectUpdateObserver* observer);
    virtual void RemoveObserver(EffectUpdateObserver* observer);
    virtual void NotifyObservers(const EffectPtr& effect);
    virtual ~EffectUpdateManager() = default;

private:
    std::vector<EffectUpdateObserver*> m_observers;
};

class EffectFileEntry {
public:
    EffectFileEntry(Storage::IStorage* storage, EffectLuaState* luaState, const std::string& fileName);
    ~EffectFileEntry();
    EffectFileEntry(const EffectFileEntry&) = delete;
    EffectFileEntry& operator=(const EffectFileEntry&) = delete;

    void ReadHeader();
    EffectPtr GetEffect();
    const std::string& GetName() const { return m_name; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::vector<std::string>& GetCondition() const { return m_condition; }
    bool ConditionsMatch(const std::vector<std::string>& mapNames) const;
    bool IsOnDisk() const { return m_onDisk; }
    // Takes the file status again; true when the modification time changed.
    bool IsFileChanged();

private:
    Storage::IStorage* m_pStorage;
    std::string m_text;
    bool m_readable = false;
    EffectLuaState* m_pLuaState;
    std::string m_fileName;
    std::string m_name;
    std::vector<std::string> m_condition;
    EffectPtr m_effect;
    std::shared_ptr<pugi::xml_document> m_header;
    struct _stat64 m_status = {};
    bool m_onDisk = false;
};

// A compiled meta effect is cached per file name and static-variable values.
using StaticVariableValues = std::map<std::string, int32_t>;
using CompiledEffectKey = std::pair<std::string, StaticVariableValues>;

class EffectManager : public EffectUpdateManager {
public:
    explicit EffectManager(Storage::IStorage* storage);
    ~EffectManager() override;
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // The manager, created over the storage on the first call.
    static EffectManager* GetInstance(Storage::IStorage* storage);
    // The manager when it exists, else null.
    static EffectManager* Existing();
    static void DestroyInstance();

    // The first effect whose name matches the pattern as a whole and whose
    // condition holds exactly the given map names; null when none does or the
    // pattern is not a valid regular expression.
    Effect* FindMetaEffect(const std::vector<std::string>& mapNames, const std::string& pattern);
    Effect* FindEffectByName(const std::string& name);
    // The effect of one file; empty when the file cannot be opened or its text
    // holds no effect. A file that cannot be opened gives an empty pointer, not
    // an effect with nothing in it: a caller must not take a missing file for a
    // loaded one (nothing in the player calls this yet).
    EffectPtr LoadEffectFile(const std::string& fileName);
    void UpdateChangedFiles();
    void LoadFileList();
    EffectLuaState& GetLuaState() { return m_luaState; }

    Effect* FindCompiledEffect(const std::string& text, const StaticVariableValues& values);
    void AddCompiledEffect(const std::string& text, const StaticVariableValues& values, const Effect& effect);

    const std::vector<std::unique_ptr<EffectFileEntry>>& GetEntries() const { return m_entries; }

private:
    std::vector<std::unique_ptr<EffectFileEntry>> m_entries;
    bool m_listLoaded = false;
    Storage::IStorage* m_pStorage;
    EffectLuaState m_luaState;
    std::map<CompiledEffectKey, std::unique_ptr<Effect>> m_compiled;
};

// One effect file of the manager: its header (name and condition, read with
// pugixml), its effect loaded on first demand, and its change test.
#include "Graphics/Effect/EffectManager.h"

#include "Graphics/Effect/EffectParser.h"
#include "Utils/Log.h"
#include "Utils/Storage/IStorage.h"
#include "Utils/WideText.h"

#include <pugixml.hpp>

#include <algorithm>

EffectFileEntry::EffectFileEntry(Storage::IStorage* storage, EffectLuaState* luaState, const std::string& fileName)
    : m_pStorage(storage), m_pLuaState(luaState), m_fileName(fileName)
{
    m_onDisk = _wstat64(WideFromUtf8(fileName).c_str(), &m_status) == 0;
}

EffectFileEntry::~EffectFileEntry() = default;

void EffectFileEntry::ReadHeader()
{
    // The whole text is kept and the file closed at once: the storage that listed it may leave the main storage
    // (and close what it handed out) long before the effect is first asked for.
    m_text.clear();
    m_readable = false;
    m_name.clear();
    m_condition.clear();
    m_effect.reset();
    m_header = std::make_shared<pugi::xml_document>();
    Storage::IStorageFile* file = m_pStorage->OpenFile(m_fileName.c_str());
    if (!file) {
        LogPrintf(&MainLog, "Error: effect file %s could not be opened\n", m_fileName.c_str());
        return;
    }
    m_text.resize(file->GetSize());
    m_readable = m_text.empty() || file->Read(&m_text[0], uint32_t(m_text.size()));
    m_pStorage->CloseFile(file);
    if (!m_readable) {
        LogPrintf(&MainLog, "Error: effect file %s could not be read\n", m_fileName.c_str());
        m_text.clear();
        return;
    }
    if (!m_text.empty()) m_header->load_buffer(m_text.data(), m_text.size());
    const pugi::xml_node root = m_header->document_element();
    m_name = root.child("Name").text().get();
    for (pugi::xml_node texture = root.child("Condition").child("Texture"); texture;
            texture = texture.next_sibling("Texture"))
        m_condition.push_back(texture.text().get());
}

EffectPtr EffectFileEntry::GetEffect()
{
    if (m_effect) return m_effect;
    m_effect = std::make_shared<Effect>();
    m_effect->GetMetaText().SetLuaState(m_pLuaState);
    m_effect->SetFileName(m_fileName);
    if (!m_readable || m_text.empty()) return m_effect;
    if (!m_effect->SetMetaText(m_text.data(), uint32_t(m_text.size()))) {
        EffectParser parser;
        parser.ParseText(m_text.data(), uint32_t(m_text.size()), m_effect.get());
        parser.LogMessages("Messages on load effect file %s:\n", m_fileName);
    }
    return m_effect;
}

bool EffectFileEntry::ConditionsMatch(const std::vector<std::string>& mapNames) const
{
    if (mapNames.size() != m_condition.size()) return false;
    for (const std::string& name : mapNames)
        if (std::find(m_condition.begin(), m_condition.end(), name) == m_condition.end()) return false;
    return true;
}

bool EffectFileEntry::IsFileChanged()
{
    if (!m_onDisk) return false;
    const __time64_t before = m_status.st_mtime;
    if (_wstat64(WideFromUtf8(m_fileName).c_str(), &m_status) != 0) return false;
    return m_status.st_mtime != before;
}

void EffectUpdateManager::AddObserver(EffectUpdateObserver* observer)
{
    m_observers.push_back(observer);
}

void EffectUpdateManager::RemoveObserver(EffectUpdateObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void EffectUpdateManager::NotifyObservers(const EffectPtr& effect)
{
    // An observer may remove itself while it is told.
    const std::vector<EffectUpdateObserver*> observers = m_observers;
    for (EffectUpdateObserver* observer : observers) observer->OnEffectUpdated(effect);
}

// The settings key watched for the contract's live rows: each change read into
// the run's settings and handed to the owners of the rows that changed.
#include "Utils/LiveSettingsWatch.h"

#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// The watch reads the int rows of the settings key by their plain names: a live per-monitor row, text row or
// maker-wide value would be left unread, so none may be live.
#define VELMORA_LIVE_ROW_IS_A_PLAIN_INT(name, framework, product, live, kind)                                          \
    static_assert(!(live) || std::is_same<kind, IntSetting>::value,                                                    \
            #name ": the live settings' watch reads no per-monitor value");
VELMORA_INT_SETTINGS(VELMORA_LIVE_ROW_IS_A_PLAIN_INT)
#undef VELMORA_LIVE_ROW_IS_A_PLAIN_INT
#define VELMORA_TEXT_ROW_IS_NOT_LIVE(name, live)                                                                       \
    static_assert(!(live), #name ": the live settings' watch reads int rows alone");
VELMORA_TEXT_SETTINGS(VELMORA_TEXT_ROW_IS_NOT_LIVE)
VELMORA_MAKER_SETTINGS(VELMORA_TEXT_ROW_IS_NOT_LIVE)
#undef VELMORA_TEXT_ROW_IS_NOT_LIVE

bool Holds(const std::vector<const IntSetting*>& rows, const IntSetting* row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

} // namespace

CLiveSettingsWatch::~CLiveSettingsWatch()
{
    End();
}

bool CLiveSettingsWatch::Watch(const std::string& key, CSettingsTree& settings)
{
    End();
    m_Key = key;
    m_pSettings = &settings;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_NOTIFY | KEY_WOW64_64KEY, &m_hKey) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return false;
    }
    m_hChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!m_hChanged
            || RegNotifyChangeKeyValue(m_hKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hChanged, TRUE) != ERROR_SUCCESS) {
        End();
        return false;
    }
    return true;
}

void CLiveSettingsWatch::End()
{
    if (m_hKey) RegCloseKey(m_hKey);
    if (m_hChanged) CloseHandle(m_hChanged);
    m_hKey = nullptr;
    m_hChanged = nullptr;
}

int CLiveSettingsWatch::Own(const std::vector<const IntSetting*>& rows, Owner owner)
{
    m_Owners.push_back({m_nNextId, rows, std::move(owner)});
    return m_nNextId++;
}

void CLiveSettingsWatch::Disown(int id)
{
    m_Owners.erase(std::remove_if(m_Owners.begin(), m_Owners.end(),
                           [id](const Ownership& ownership) { return ownership.id == id; }),
            m_Owners.end());
}

std::vector<const IntSetting*> CLiveSettingsWatch::Unowned() const
{
    std::vector<const IntSetting*> unowned;
    for (const IntSetting* row : kAllIntSettings) {
        const bool owned = std::any_of(m_Owners.begin(), m_Owners.end(),
                [row](const Ownership& ownership) { return Holds(ownership.rows, row); });
        if (row->live && !owned) unowned.push_back(row);
    }
    return unowned;
}

void CLiveSettingsWatch::OnChanged()
{
    if (!m_hKey) return;
    // Watched again before the read, so that a change made while reading is seen next.
    RegNotifyChangeKeyValue(m_hKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hChanged, TRUE);
    CSettingsTree stored;
    if (!stored.LoadFromRegistry(HKEY_LOCAL_MACHINE, m_Key.c_str())) return;
    // Every live row first, then the owners: an owner of several rows sees all of them as saved.
    std::vector<const IntSetting*> changed;
    for (const IntSetting* row : kAllIntSettings) {
        if (!row->live || !HasSetting(stored, *row)) continue;
        const int value = GetSetting(stored, *row);
        if (HasSetting(*m_pSettings, *row) && GetSetting(*m_pSettings, *row) == value) continue;
        PutSetting(*m_pSettings, *row, value);
        changed.push_back(row);
    }
    const std::vector<Ownership> owners = m_Owners; // an owner may give itself up when told
    for (const Ownership& ownership : owners)
        if (std::any_of(
                    changed.begin(), changed.end(), [&](const IntSetting* row) { return Holds(ownership.rows, row); }))
            ownership.owner();
}

void CLiveSettingsWatch::TakeChange()
{
    if (m_hChanged && WaitForSingleObject(m_hChanged, 0) == WAIT_OBJECT_0) OnChanged();
}

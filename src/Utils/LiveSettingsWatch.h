// The settings a running player takes at once: the settings contract's live
// rows. The watch waits for a change of the settings key, reads every live row
// from the key into the run's settings, and tells the owner of each row whose
// value changed. A live row that no part of the run owns would be taken only
// at the next start: the watch names such rows, so that a test can fail on
// one.
#pragma once

#include "Utils/SettingsContract.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CSettingsTree;

class CLiveSettingsWatch {
public:
    using Owner = std::function<void()>;

    CLiveSettingsWatch() = default;
    ~CLiveSettingsWatch();
    CLiveSettingsWatch(const CLiveSettingsWatch&) = delete;
    CLiveSettingsWatch& operator=(const CLiveSettingsWatch&) = delete;

    // Watches the key under HKEY_LOCAL_MACHINE (64-bit view), where the settings module saves the settings, for the
    // run's settings, which outlive the watch. False when the key can't be watched: the settings then stay as read.
    bool Watch(const std::string& key, CSettingsTree& settings);
    // Stops watching; the owners stay.
    void End();

    // Makes `owner` the owner of the rows (each a live row): told once after every change of the key in which any of
    // them changed value, with the new values in the run's settings. The id gives it up.
    int Own(const std::vector<const IntSetting*>& rows, Owner owner);
    void Disown(int id);
    // The live rows nobody owns.
    std::vector<const IntSetting*> Unowned() const;

    // The key's change event, for a loop that waits on it (null while not watching); OnChanged does what its signal
    // asks, once the wait took it.
    HANDLE ChangedEvent() const { return m_hChanged; }
    void OnChanged();
    // Takes a change that came since the last look, for a loop that does not wait on the event.
    void TakeChange();

private:
    struct Ownership {
        int id;
        std::vector<const IntSetting*> rows;
        Owner owner;
    };

    std::string m_Key;
    CSettingsTree* m_pSettings = nullptr;
    HKEY m_hKey = nullptr;
    HANDLE m_hChanged = nullptr;
    std::vector<Ownership> m_Owners;
    int m_nNextId = 1;
};

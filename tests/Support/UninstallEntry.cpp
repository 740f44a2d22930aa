/*
 * Writes a registry key under HKEY_LOCAL_MACHINE for the lifetime of an object. The constructor
 * records success in a flag instead of throwing, so a test asks Written() before relying on the
 * entry; the destructor deletes the key from the same view.
 */
#include "UninstallEntry.h"

#include "Utils/InstallPathLookup.h"

namespace TestSupport {

UninstallEntry::UninstallEntry(const std::string& appName, const char* suffix, REGSAM view, const std::string& location)
    : m_key(kUninstallKeyPrefix + appName + suffix), m_view(view)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(
                HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | m_view, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value counts the terminating null, hence the + 1.
    m_written = RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                        static_cast<DWORD>(location.size() + 1))
            == ERROR_SUCCESS;
    RegCloseKey(key);
}

UninstallEntry::~UninstallEntry()
{
    // Runs whether or not the value was written, because the key may have been created before the
    // value failed.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), m_view, 0);
}

} // namespace TestSupport

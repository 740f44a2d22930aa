#pragma once

// An installer's uninstall entry with its "InstallLocation", written in one registry view and removed
// again when the test ends.

#include <windows.h>

#include <string>

namespace TestSupport {

class UninstallEntry {
public:
    // The entry "<appName><suffix>" in the view (KEY_WOW64_32KEY or KEY_WOW64_64KEY).
    UninstallEntry(const std::string& appName, const char* suffix, REGSAM view, const std::string& location);
    ~UninstallEntry();
    UninstallEntry(const UninstallEntry&) = delete;
    UninstallEntry& operator=(const UninstallEntry&) = delete;

    bool Written() const { return m_written; }

private:
    std::string m_key;
    REGSAM m_view;
    bool m_written = false;
};

} // namespace TestSupport

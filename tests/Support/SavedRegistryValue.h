#pragma once

// A text value of the registry's 64-bit view as a test found it, put back (or
// deleted again) when the test ends, so that a test may change machine-wide
// switches freely.

#include <windows.h>

#include <string>

namespace TestSupport {

class SavedRegistryValue {
public:
    SavedRegistryValue(HKEY root, const char* key, const char* name);
    ~SavedRegistryValue();
    SavedRegistryValue(const SavedRegistryValue&) = delete;
    SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

private:
    HKEY m_root;
    std::string m_key, m_name, m_text;
    bool m_had = false;
};

} // namespace TestSupport

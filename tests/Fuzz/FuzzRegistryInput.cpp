// Registry values made from a text input, for the readers that load a key.

#include "FuzzRegistryInput.h"

namespace Fuzz {

namespace {

// A registry key holds far fewer values in practice; more only cost time.
const int kMaxValues = 64;

void SetValue(HKEY root, std::string name, const std::string& data, bool terminated)
{
    HKEY key = root;
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        if (RegCreateKeyExA(root, name.substr(0, slash).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                != ERROR_SUCCESS)
            return;
        name.erase(0, slash + 1);
    }
    // Values stored without their terminator exist too.
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
            static_cast<DWORD>(data.size() + (terminated ? 1 : 0)));
    if (key != root) RegCloseKey(key);
}

} // namespace

bool WriteInputValues(HKEY root, const std::string& path, const std::string& input)
{
    DeleteInputValues(root, path);
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    size_t start = 0;
    for (int count = 0; start < input.size() && count < kMaxValues; ++count) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        const size_t tab = line.find('\t');
        SetValue(key, line.substr(0, tab), tab == std::string::npos ? std::string() : line.substr(tab + 1),
                count % 2 == 0);
    }
    RegCloseKey(key);
    return true;
}

void DeleteInputValues(HKEY root, const std::string& path)
{
    RegDeleteTreeA(root, path.c_str());
}

} // namespace Fuzz

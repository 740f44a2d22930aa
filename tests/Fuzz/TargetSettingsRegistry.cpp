// The settings tree's registry load: each input line "name<TAB>data" becomes a
// text value of a scratch key ("A\B\name" in a subkey), then the tree loads it.

#include "FuzzTarget.h"

#include "Utils/SettingsTree.h"

#include <windows.h>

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

void Run(const std::string& input)
{
    const std::string path = "Software\\Velmora Fuzz\\" + std::to_string(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
        return;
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

    CSettingsTree tree;
    tree.Get("Volume") = CSettingsValue(80);
    tree.LoadFromRegistry(HKEY_CURRENT_USER, path.c_str());
    tree.HasValue("Scene/Fog/Density", CSettingsValue::TYPE_FLOAT);
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
}

const Fuzz::Registration Registered({"settings-registry", Fuzz::Format::Text, {}, Run,
        {"\t", "\\", "\n", "1: ", "2: ", "3: ", "\t1: ", "\t2: ", "\t3: ", "Scene\\", "A\\B"}, 16 * 1024});

} // namespace

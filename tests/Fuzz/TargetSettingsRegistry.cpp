// The settings tree's registry load: each input line "name<TAB>data" becomes a
// text value of a scratch key ("A\B\name" in a subkey), then the tree loads it.

#include "FuzzRegistryInput.h"
#include "FuzzTarget.h"

#include "Utils/SettingsTree.h"

namespace TargetSettingsRegistry {

void Run(const std::string& input)
{
    const std::string path = "Software\\Velmora Fuzz\\" + std::to_string(GetCurrentProcessId());
    if (!Fuzz::WriteInputValues(HKEY_CURRENT_USER, path, input)) return;
    CSettingsTree tree;
    tree.Get("Volume") = CSettingsValue(80);
    tree.LoadFromRegistry(HKEY_CURRENT_USER, path.c_str());
    tree.HasValue("Scene/Fog/Density", CSettingsValue::TYPE_FLOAT);
    Fuzz::DeleteInputValues(HKEY_CURRENT_USER, path);
}

const Fuzz::Registration Registered({"settings-registry", Fuzz::Format::Text, {}, Run,
        {"\t", "\\", "\n", "1: ", "2: ", "3: ", "\t1: ", "\t2: ", "\t3: ", "Scene\\", "A\\B"}, 16 * 1024});

} // namespace TargetSettingsRegistry

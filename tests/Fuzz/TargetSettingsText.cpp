// The settings tree's text form: load over a tree, then save it again.

#include "FuzzTarget.h"

#include "Utils/SettingsTree.h"

namespace TargetSettingsText {

void Run(const std::string& input)
{
    CSettingsTree tree;
    tree.Get("Scene/Fog/Density") = CSettingsValue(0.5f);
    tree.Get("Volume") = CSettingsValue(80);
    tree.LoadFromTextFile(Fuzz::WriteInputFile(input, "settings.txt").c_str());
    tree.SaveToTextFile(Fuzz::WriteInputFile(std::string(), "settings-out.txt").c_str());
    tree.HasValue("Scene/Fog/Density", CSettingsValue::TYPE_FLOAT);
}

const Fuzz::Registration Registered({"settings-text", Fuzz::Format::Text, {}, Run,
        {"/", "\n", "0\n", "1\n", "2\n", "3\n", "4\n", "A/", "A/B\n", "Scene\n", "Scene/Fog\n", "\n1\n"}, 64 * 1024});

} // namespace TargetSettingsText

// The shared settings table: the registry names and defaults that existing users' settings, the module, the player
// and Setup rely on, and reading and writing a setting by its typed name.
#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Marks a setting for which a column puts no default. -1 can stand for this because no default in
// the table below is negative.
constexpr int kNone = -1;

// Written out by hand, not taken from the table: a renamed value or a changed default must show here.
const struct {
    // The registry name, matched by its text, so a renamed setting fails even where the code's own
    // identifier stays the same.
    const char* name;
    // What PutFrameworkDefaults must store, or kNone where it must store nothing.
    int framework;
    // What PutProductDefaults must store. It may differ from the framework's:
    // SoundsVolumePercentage is 100 there and 80 here.
    int product;
} kExpectedDefaults[] = {
        {"EnableMultiMonitorMode", 1, 1},
        {"ShowBlackScreens", 1, 1},
        {"ShowFPS", 0, 0},
        {"GammaControl", 50, 50},
        {"DisableOnMouseActivate", 1, 1},
        {"SoundsVolumePercentage", 100, 80},
        {"MusicVolumePercentage", 100, 50},
        {"DisableSound", 0, 0},
        {"DisableMusic", 0, 0},
        {"MonitorAspectRatio", 4, 4},
        {"WidescreenMode", 0, 0},
        {"HighQualityTextures", 1, kNone},
        {"PauseWhenCovered", 1, 1},
        {"PauseOnBattery", 1, 1},
        {"PauseWhenLocked", 1, 1},
        {"CameraRockingPercentage", kNone, 100},
};

// Compares in both directions. The first loop catches an expected row whose name has left
// kAllIntSettings. The second catches a setting that gained a default without a row here: it finds
// no match, both expectations stay kNone, and the stored int fails the test.
TEST(SettingsContract, EachColumnPutsItsDefaultsAndNoOthers)
{
    CSettingsTree framework;
    PutFrameworkDefaults(framework);
    CSettingsTree product;
    PutProductDefaults(product);

    for (const auto& expected : kExpectedDefaults) {
        SCOPED_TRACE(expected.name);
        bool inTable = false;
        for (const IntSetting* setting : kAllIntSettings) inTable = inTable || !strcmp(setting->name, expected.name);
        EXPECT_TRUE(inTable);
    }
    for (const IntSetting* setting : kAllIntSettings) {
        SCOPED_TRACE(setting->name);
        int frameworkDefault = kNone;
        int productDefault = kNone;
        for (const auto& expected : kExpectedDefaults) {
            if (strcmp(setting->name, expected.name)) continue;
            frameworkDefault = expected.framework;
            productDefault = expected.product;
        }
        const struct {
            // Held by reference, so the checks look into the filled trees themselves.
            CSettingsTree& tree;
            int value;
        } columns[] = {{framework, frameworkDefault}, {product, productDefault}};
        for (const auto& column : columns) {
            SCOPED_TRACE(&column == &columns[0] ? "framework" : "product");
            if (column.value == kNone) {
                // HasValue is used because Get would create the very entry whose absence is being
                // tested.
                EXPECT_FALSE(column.tree.HasValue(setting->name, CSettingsValue::TYPE_INT));
                EXPECT_FALSE(column.tree.HasValue(setting->name, CSettingsValue::TYPE_EMPTY));
            } else {
                // Must come before Get, which makes an empty entry for a missing name and reads it
                // as 0. Without this check a missing ShowFPS would pass as its default 0.
                ASSERT_TRUE(column.tree.HasValue(setting->name, CSettingsValue::TYPE_INT));
                EXPECT_EQ(column.value, column.tree.Get(setting->name).GetInt());
            }
        }
    }
}

TEST(SettingsContract, OnlyTheAdaptersSettingsAreLeftToTheMachinesRule)
{
    std::string machine;
    for (const IntSetting* setting : kAllIntSettings)
        if (setting->product.kind == SettingDefault::kMachine) machine += std::string(setting->name) + " ";
    // The names are joined in the order of kAllIntSettings, so reordering these five fails the
    // test as well as adding or dropping one.
    EXPECT_EQ("GraphicsQuality UseDesktopRes ModeWidth ModeHeight ModeFormat ", machine);
}

// The running player watches the settings key for the pause switches alone; any other value is read when it is used.
TEST(SettingsContract, OnlyThePauseSwitchesActAtOnce)
{
    std::string live;
    for (const IntSetting* setting : kAllIntSettings)
        if (setting->live) live += std::string(setting->name) + " ";
    for (const TextSetting* setting : kAllTextSettings)
        if (setting->live) live += std::string(setting->name) + " ";
    for (const TextSetting* setting : kAllMakerSettings)
        if (setting->live) live += std::string(setting->name) + " ";
    // One string covers all three tables, walked as ints, texts, then maker values. A text or
    // maker setting that became live would show up after PauseWhenLocked.
    EXPECT_EQ("PauseWhenCovered PauseOnBattery PauseWhenLocked ", live);
}

// Written out by hand: other products of the maker and existing installs read these names.
TEST(SettingsContract, TheTextAndMakerWideValuesKeepTheirNames)
{
    const struct {
        const char* what;
        // Vectors let two arrays of different lengths share one field. They copy the pointers, not
        // the settings.
        std::vector<const TextSetting*> table;
        const char* names;
    } tables[] = {
            {"settings key", {std::begin(kAllTextSettings), std::end(kAllTextSettings)},
                    "AppPath Language PlayList LastErrorReportTime "},
            {"maker key", {std::begin(kAllMakerSettings), std::end(kAllMakerSettings)},
                    "DisableLogging LogsRootDir EnableShowFPS EnableVSync CustomFPSLimit EnableVideoRecording ClientGuid "
                    "DisableAnalytics AnalyticsHost AnalyticsPropertyId CrashReportMailbox CrashReportMailServer "
                    "CrashReportSenderName CrashReportSenderDomain "},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.what);
        std::string names;
        for (const TextSetting* setting : table.table) names += std::string(setting->name) + " ";
        EXPECT_EQ(table.names, names);
    }
}

TEST(SettingsContract, AnIntSettingReadsAsZeroUnlessStoredAsAnInt)
{
    // One tree goes through three states in turn: no entry, an entry of the wrong type, then an
    // int. The order matters, because the first two checks need GammaControl not to hold an int
    // yet.
    CSettingsTree tree;
    EXPECT_EQ(0, GetSetting(tree, Setting::GammaControl)) << "missing";
    EXPECT_FALSE(tree.HasValue("GammaControl", CSettingsValue::TYPE_EMPTY)) << "a read creates nothing";

    tree.Get("GammaControl") = CSettingsValue(0.75f);
    EXPECT_FALSE(HasSetting(tree, Setting::GammaControl));
    EXPECT_EQ(0, GetSetting(tree, Setting::GammaControl)) << "a float is not an int";

    PutSetting(tree, Setting::GammaControl, 70);
    EXPECT_TRUE(HasSetting(tree, Setting::GammaControl));
    EXPECT_EQ(70, GetSetting(tree, Setting::GammaControl));
    EXPECT_EQ(70, tree.Get("GammaControl").GetInt()) << "stored under its registry name";
}

// The monitor's number is appended to the setting's name, and that entry is tried first. Whether
// the plain value stands in depends on the own entry being empty, not on its being an int.
TEST(SettingsContract, AMonitorsOwnValueComesFirstAndThePlainOneStandsIn)
{
    EXPECT_EQ("ModeWidth1", MonitorSettingName(Setting::ModeWidth, 1));
    EXPECT_EQ("UseDesktopRes0", MonitorSettingName(Setting::UseDesktopRes, 0));

    const struct {
        const char* what;
        bool plain;
        // An empty value here means the monitor has none of its own. The float case is not empty,
        // so it is chosen over the plain 800 and then reads as 0, since getters don't convert.
        CSettingsValue own; // "ModeWidth1"
        int expected;
    } cases[] = {
            {"neither", false, CSettingsValue(), 0},
            {"the plain value alone", true, CSettingsValue(), 800},
            {"the monitor's own", true, CSettingsValue(1280), 1280},
            {"the monitor's own alone", false, CSettingsValue(1280), 1280},
            {"the monitor's own of another type", true, CSettingsValue(2.0f), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingsTree tree;
        if (c.plain) PutSetting(tree, Setting::ModeWidth, 800);
        // Runs in each case, so even "the plain value alone" has an entry named ModeWidth1, of the
        // empty type. That the result is still 800 shows an empty entry counts as no value.
        tree.Get("ModeWidth1") = c.own;
        EXPECT_EQ(c.expected, GetMonitorSetting(tree, Setting::ModeWidth, 1));
        EXPECT_EQ(c.plain ? 800 : 0, GetMonitorSetting(tree, Setting::ModeWidth, 0)) << "monitor 0 has none of its own";
    }
}

} // namespace

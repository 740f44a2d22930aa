// The live settings' watch on a key of the test's own, saved to as the settings module saves while the wallpaper
// runs: every live row is read into the run's settings and its owner told, once a change; a row that is not live is
// left as the run read it; an owner whose rows did not change is not told, and one that gave them up nothing more.
#include "TestRegistryKey.h"
#include "Utils/LiveSettingsWatch.h"
#include "Utils/SettingsTree.h"

#include <gtest/gtest.h>

namespace {

// The key's change notification, waited for within a bound, then what the paused loop does with it.
void TakeTheSave(CLiveSettingsWatch& watch)
{
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watch.ChangedEvent(), 10000))
            << "no change notification of the settings key within 10 s";
    watch.OnChanged();
}

} // namespace

TEST(LiveSettingsWatch, TakesEveryLiveRowAndTellsTheOwnersOfThoseThatChanged)
{
    CTestRegistryKey key("live-settings");
    key.SetText("PauseWhenCovered", "2: 1"); // the key as the run's start found it
    key.SetText("PauseWhenLocked", "2: 1");
    CSettingsTree settings;
    ASSERT_TRUE(settings.LoadFromRegistry(key.Root(), key.Path()));
    CLiveSettingsWatch watch;
    ASSERT_TRUE(watch.Watch(key.Path(), settings));
    int coverTold = 0, othersTold = 0, batteryWhenTold = -1, lockedWhenTold = -1;
    const int cover = watch.Own({&Setting::PauseWhenCovered}, [&] { ++coverTold; });
    watch.Own({&Setting::PauseOnBattery, &Setting::PauseWhenLocked}, [&] {
        ++othersTold;
        batteryWhenTold = GetSetting(settings, Setting::PauseOnBattery);
        lockedWhenTold = GetSetting(settings, Setting::PauseWhenLocked);
    });

    key.SetText("PauseOnBattery", "2: 0");
    key.SetText("ShowFPS", "2: 1"); // read when the player starts
    TakeTheSave(watch);
    EXPECT_EQ(0, GetSetting(settings, Setting::PauseOnBattery));
    EXPECT_EQ(0, batteryWhenTold) << "told with the value saved";
    EXPECT_FALSE(HasSetting(settings, Setting::ShowFPS)) << "a setting read at the start, taken while running";
    EXPECT_EQ(0, coverTold) << "its row did not change";
    EXPECT_EQ(1, othersTold);

    key.SetText("PauseWhenCovered", "2: 0");
    key.SetText("PauseWhenLocked", "2: 0");
    key.SetText("PauseOnBattery", "2: 1");
    TakeTheSave(watch);
    EXPECT_EQ(1, coverTold);
    EXPECT_EQ(2, othersTold) << "told once for two of its rows";
    EXPECT_EQ(1, batteryWhenTold);
    EXPECT_EQ(0, lockedWhenTold) << "told once every row was read";

    watch.Disown(cover);
    key.SetText("PauseWhenCovered", "2: 1");
    TakeTheSave(watch);
    EXPECT_EQ(1, GetSetting(settings, Setting::PauseWhenCovered));
    EXPECT_EQ(1, coverTold) << "an owner that gave its rows up";
    EXPECT_EQ(2, othersTold);
}

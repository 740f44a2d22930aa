// The settings dialog's monitor and mode choices on a two-head adapter group
// (a fake Direct3D 9 stands in for hardware this machine doesn't have).
#include "SettingsDlg.h"

#include "ModuleResources.h"
#include "ModuleTestSupport.h"

#include "FakeDirect3D9.h"

#include <gtest/gtest.h>

namespace {

class TwoHeadSettingsDlg : public CSettingsDlg {
public:
    explicit TwoHeadSettingsDlg(FakeDirect3D9* pFake) : CSettingsDlg(kTestAppName), m_pFake(pFake) { }

protected:
    IDirect3D9* CreateDirect3D() override
    {
        // Direct3DCreate9 hands its caller a reference of its own. The added one plays that part,
        // so a Release by the dialog doesn't use up the fixture's.
        m_pFake->AddRef();
        return m_pFake;
    }

private:
    FakeDirect3D9* m_pFake;
};

using TwoHeadDialog = ScriptedDialog<TwoHeadSettingsDlg>;

class TwoHeadSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteTestSettings();
        for (UINT nHead = 0; nHead < 2; ++nHead) {
            FakeAdapter Head;
            Head.caps = FakeDirect3D9::HardwareCaps();
            // In Direct3D 9 the master head reports the size of its group and the other heads
            // report 0; this is what makes the two adapters one group.
            Head.caps.NumberOfAdaptersInGroup = nHead == 0 ? 2 : 0;
            Head.modes = {FakeDirect3D9::Mode(1920, 1080, D3DFMT_X8R8G8B8),
                    FakeDirect3D9::Mode(1280, 1024, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)};
            // The desktop modes differ on purpose: head 0 runs entry 0 of the mode list and head 1
            // runs entry 1, so a selection tells whose desktop was used.
            Head.current = FakeDirect3D9::Mode(nHead == 0 ? 1920 : 1280, nHead == 0 ? 1080 : 1024, D3DFMT_X8R8G8B8);
            fake.adapters.push_back(Head);
        }
    }
    void TearDown() override { DeleteTestSettings(); }
    void Run(std::function<void(TwoHeadDialog&)> Steps)
    {
        // The steps close the dialog with OK or Cancel as their last act; what they saw is kept in
        // the test's variables and checked after Run().
        TwoHeadDialog Dialog(std::move(Steps), &fake);
        Dialog.Run();
    }
    static std::vector<int> ItemData(TwoHeadDialog& Dialog, int nId)
    {
        std::vector<int> Data;
        const int nCount = int(Dialog.Send(nId, CB_GETCOUNT));
        for (int i = 0; i < nCount; ++i) Data.push_back(int(Dialog.Send(nId, CB_GETITEMDATA, i)));
        return Data;
    }
    static int SelectedData(TwoHeadDialog& Dialog, int nId)
    {
        const int nIndex = int(Dialog.Send(nId, CB_GETCURSEL));
        // CB_GETCURSEL gives -1 when nothing is selected. It is passed on as -1, because 0 is the
        // data of a real entry.
        return nIndex < 0 ? -1 : int(Dialog.Send(nId, CB_GETITEMDATA, nIndex));
    }

    FakeDirect3D9 fake;
};

TEST_F(TwoHeadSettings, OffersEachHeadAloneAndAsMasterAndStoresTheChoice)
{
    // Stored texts begin with a type number: "1: " for a float, "2: " for an integer, "3: " for a
    // string.
    WriteTestSetting("EnableMultiMonitorMode", "2: 1");
    WriteTestSetting("CurMonitor", "2: 1");
    std::vector<int> Entries;
    int nSelected = -1;
    // These start as the opposite of what is expected, so steps that never ran can't pass.
    bool bBlankAtStart = true, bBlankAfterSingle = false;
    Run([&](TwoHeadDialog& Dialog) {
        Entries = ItemData(Dialog, IDC_MONITOR_COMBO);
        nSelected = SelectedData(Dialog, IDC_MONITOR_COMBO);
        bBlankAtStart = Dialog.Enabled(IDC_BLANK_SCREENS);
        Dialog.ChooseEntry(IDC_MONITOR_COMBO, 1);
        bBlankAfterSingle = Dialog.Enabled(IDC_BLANK_SCREENS);
        Dialog.ChooseEntry(IDC_MODE_COMBO, 2);
        Dialog.Click(IDOK);
    });
    // An entry's data is the head's number when it is used alone and 1000 plus that number when it
    // is the master. Multi-monitor mode with CurMonitor 1 therefore selects 1001.
    EXPECT_EQ((std::vector<int> {0, 1, 1000, 1001}), Entries);
    EXPECT_EQ(1001, nSelected);
    EXPECT_FALSE(bBlankAtStart);
    EXPECT_TRUE(bBlankAfterSingle);
    EXPECT_EQ("2: 0", ReadTestSetting("EnableMultiMonitorMode"));
    EXPECT_EQ("2: 1", ReadTestSetting("CurMonitor"));
    // Monitor 1 has its values under names ending in its number. Entry 2 is 1024 x 768, and 22 is
    // the value of D3DFMT_X8R8G8B8, the format of all the fake modes.
    EXPECT_EQ("2: 1024", ReadTestSetting("ModeWidth1"));
    EXPECT_EQ("2: 768", ReadTestSetting("ModeHeight1"));
    EXPECT_EQ("2: 22", ReadTestSetting("ModeFormat1"));
    EXPECT_EQ("2: 800", ReadTestSetting("ModeWidth")) << "monitor 0's mode stays";
}

TEST_F(TwoHeadSettings, AMonitorWithoutItsOwnValuesFollowsThePlainOnes)
{
    // No "UseDesktopRes1" is stored, so monitor 1 has to take the plain "UseDesktopRes".
    WriteTestSetting("CurMonitor", "2: 1");
    WriteTestSetting("UseDesktopRes", "2: 1");
    bool bUseDesktop = false, bComboEnabled = true;
    int nSelectedMode = -1;
    int nSavedModeMissing = -1;
    Run([&](TwoHeadDialog& Dialog) {
        bUseDesktop = Dialog.Checked(IDC_USE_DESKTOP);
        bComboEnabled = Dialog.Enabled(IDC_MODE_COMBO);
        nSelectedMode = int(Dialog.Send(IDC_MODE_COMBO, CB_GETCURSEL));
        // Monitor 0 with a stored mode it doesn't offer: the largest entry.
        Dialog.Settings().Get("ModeWidth") = CSettingsValue(999);
        // With the desktop switch still on, head 0 would show its 1920 x 1080 desktop, which is
        // entry 0 as well, and the check below would prove nothing about the missing mode.
        Dialog.Settings().Get("UseDesktopRes") = CSettingsValue(0);
        Dialog.ChooseEntry(IDC_MONITOR_COMBO, 0);
        nSavedModeMissing = int(Dialog.Send(IDC_MODE_COMBO, CB_GETCURSEL));
        Dialog.Click(IDCANCEL);
    });
    EXPECT_TRUE(bUseDesktop);
    EXPECT_FALSE(bComboEnabled);
    EXPECT_EQ(1, nSelectedMode) << "head 1's desktop is 1280 x 1024";
    EXPECT_EQ(0, nSavedModeMissing);
}

TEST_F(TwoHeadSettings, UncheckingDesktopSettingsShowsTheSavedMode)
{
    WriteTestSetting("CurMonitor", "2: 0");
    WriteTestSetting("UseDesktopRes", "2: 1");
    WriteTestSetting("ModeWidth", "2: 1024");
    WriteTestSetting("ModeHeight", "2: 768");
    WriteTestSetting("ModeFormat", "2: 22");
    int nDesktopMode = -1, nShownMode = -1;
    bool bComboEnabled = false;
    Run([&](TwoHeadDialog& Dialog) {
        nDesktopMode = int(Dialog.Send(IDC_MODE_COMBO, CB_GETCURSEL));
        // The box starts checked, so this click clears it, and the list must move from the
        // desktop's entry 0 to the stored 1024 x 768 at entry 2.
        Dialog.Click(IDC_USE_DESKTOP);
        nShownMode = int(Dialog.Send(IDC_MODE_COMBO, CB_GETCURSEL));
        bComboEnabled = Dialog.Enabled(IDC_MODE_COMBO);
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(0, nDesktopMode) << "head 0's desktop is 1920 x 1080";
    EXPECT_EQ(2, nShownMode) << "the list shows the mode that OK saves";
    EXPECT_TRUE(bComboEnabled);
    EXPECT_EQ("2: 0", ReadTestSetting("UseDesktopRes"));
    EXPECT_EQ("2: 1024", ReadTestSetting("ModeWidth"));
}

} // namespace

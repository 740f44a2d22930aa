// The settings dialog driven with messages as a user drives it, checked
// through the registry values the player reads.
#include "SettingsDlg.h"

#include "ModuleResources.h"
#include "ModuleTestSupport.h"

#include "Utils/LanguageManager.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Settings = ScriptedDialog<CSettingsDlg>;

// A name of the tests' own, so that a real startup entry in the user's Run key is neither read nor
// changed.
const char kTestRunValue[] = "VelmoraModuleTestWallpaper";

// Gives each test an empty settings key and no startup entry. The Run value's name and the
// language are state of the whole process, so TearDown has to put them back for the tests that
// follow.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteTestSettings();
        // Kept before it is replaced on the next line; TearDown needs the old name.
        m_strRunValueName = g_StartupGlobals.RunValueName;
        g_StartupGlobals.RunValueName = kTestRunValue;
        DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kTestRunValue, true);
    }
    void TearDown() override
    {
        DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kTestRunValue, true);
        g_StartupGlobals.RunValueName = m_strRunValueName;
        DeleteTestSettings();
        // A dialog opened with a stored "de" or "ru" switches the shared language manager. Later
        // tests compare English labels, "Graphics quality: Middle" for one.
        GetLanguageManager().SetLanguage("en");
    }
    static void Run(std::function<void(Settings&)> Steps)
    {
        Settings Dialog(std::move(Steps), kTestAppName);
        Dialog.Run();
    }
    static std::string RunValue()
    {
        std::string strText;
        // The result isn't looked at: a missing value is expected to leave the text empty, which
        // is how the tests see that the startup entry is gone.
        ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kTestRunValue, strText, true);
        return strText;
    }
    static std::string ComboText(Settings& Dialog, int nId, int nIndex)
    {
        // CB_GETLBTEXT takes no buffer size, so an entry must stay below 256 characters. An index
        // out of range copies nothing, and the zeroed buffer then gives an empty text.
        char szText[256] = {};
        Dialog.Send(nId, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(szText));
        return szText;
    }

private:
    std::string m_strRunValueName;
};

TEST_F(SettingsDialog, OkStoresTheDefaultsAndEveryChoiceAsIntegers)
{
    std::string strSecondMode;
    std::string strGammaLabel, strQualityLabel, strSoundsLabel, strTitle;
    bool bWidescreenAfter16to9 = true;
    int nModes = 0;
    Run([&](Settings& Dialog) {
        // GetWindowTextA writes into the string's own characters, at most 255 and a NUL; the
        // resize after it cuts the string at that NUL so that it compares equal to the expected
        // title.
        strTitle.resize(256);
        GetWindowTextA(Dialog.GetHwnd(), &strTitle[0], 256);
        strTitle.resize(strlen(strTitle.c_str()));
        Dialog.Slide(IDC_SOUNDS_SLIDER, 30);
        Dialog.Slide(IDC_MUSIC_SLIDER, 40);
        Dialog.Slide(IDC_GAMMA_SLIDER, 0);
        Dialog.Slide(IDC_QUALITY_SLIDER, 2);
        Dialog.Slide(IDC_ROCKING_SLIDER, 70);
        // The labels are read while the dialog is open, since they must follow the sliders at once
        // and not only after OK.
        strGammaLabel = Dialog.Text(IDC_GAMMA_LABEL);
        strQualityLabel = Dialog.Text(IDC_QUALITY_LABEL);
        strSoundsLabel = Dialog.Text(IDC_SOUNDS_LABEL);
        // The clicks flip boxes from their defaults. Sounds go off, which is stored the other way
        // round as "DisableSound" 1, while the user's own music goes on and is stored directly as
        // "UsePlaylist" 1.
        Dialog.Click(IDC_EXIT_ON_MOUSE);
        Dialog.Click(IDC_ENABLE_SOUNDS);
        Dialog.Click(IDC_PLAY_MY_MUSIC);
        Dialog.ChooseEntry(IDC_ASPECT_COMBO, 2);
        bWidescreenAfter16to9 = Dialog.Enabled(IDC_WIDESCREEN);
        nModes = int(Dialog.Send(IDC_MODE_COMBO, CB_GETCOUNT));
        // A mode is chosen only where the machine offers a second one and the desktop switch
        // leaves the list free. Otherwise strSecondMode stays empty and the mode checks below are
        // left out.
        if (nModes > 1 && !Dialog.Checked(IDC_USE_DESKTOP)) {
            Dialog.ChooseEntry(IDC_MODE_COMBO, 1);
            strSecondMode = ComboText(Dialog, IDC_MODE_COMBO, 1);
        }
        Dialog.Click(IDOK);
    });

    EXPECT_EQ(std::string(kTestAppName) + " 1.1 Configuration", strTitle);
    EXPECT_EQ("Gamma control: 0.50", strGammaLabel);
    EXPECT_EQ("Graphics quality: Middle", strQualityLabel);
    EXPECT_EQ("Sounds volume: 30%", strSoundsLabel);
    EXPECT_FALSE(bWidescreenAfter16to9);

    EXPECT_EQ("2: 30", ReadTestSetting("SoundsVolumePercentage"));
    EXPECT_EQ("2: 40", ReadTestSetting("MusicVolumePercentage"));
    EXPECT_EQ("2: 0", ReadTestSetting("GammaControl"));
    EXPECT_EQ("2: 2", ReadTestSetting("GraphicsQuality"));
    EXPECT_EQ("2: 70", ReadTestSetting("CameraRockingPercentage"));
    EXPECT_EQ("2: 0", ReadTestSetting("DisableOnMouseActivate"));
    EXPECT_EQ("2: 1", ReadTestSetting("DisableSound"));
    EXPECT_EQ("2: 1", ReadTestSetting("UsePlaylist"));
    EXPECT_EQ("2: 2", ReadTestSetting("MonitorAspectRatio"));
    // Never touched by the steps: OK also writes the shown defaults that the key lacked.
    EXPECT_EQ("2: 1", ReadTestSetting("ShowBlackScreens"));
    // Only a monitor choice (or a stored one that names no monitor) writes "CurMonitor".
    EXPECT_FALSE(TestSettingExists("CurMonitor"));
    if (!strSecondMode.empty()) {
        // substr(3) takes off the type prefix, so "2: 1024" and "2: 768" become "1024 x 768", the
        // form of the list's entries.
        const std::string strStored
                = ReadTestSetting("ModeWidth").substr(3) + " x " + ReadTestSetting("ModeHeight").substr(3);
        EXPECT_EQ(strSecondMode, strStored);
        EXPECT_EQ("2: 22", ReadTestSetting("ModeFormat"));
    }
    EXPECT_GE(nModes, 1);
}

TEST_F(SettingsDialog, CancelStoresNothingButTheRunAtStartupClickStays)
{
    WriteTestSetting("AppPath", "C:\\Velmora");
    WriteTestSetting("GammaControl", "2: 61");
    WriteTestSetting("PlayerOwnValue", "1: 0.250000");
    Run([](Settings& Dialog) {
        Dialog.Slide(IDC_GAMMA_SLIDER, 10);
        Dialog.Click(IDC_ENABLE_MUSIC);
        // This box acts on the Run key at the click itself, so the Cancel that follows doesn't
        // take it back. The command is built from the "AppPath" stored above.
        Dialog.Click(IDC_RUN_AT_STARTUP);
        Dialog.Click(IDCANCEL);
    });
    EXPECT_EQ("2: 61", ReadTestSetting("GammaControl"));
    EXPECT_FALSE(TestSettingExists("DisableMusic"));
    // Just the three values this test wrote; one more would mean that Cancel had stored something.
    EXPECT_EQ(3u, CountTestSettingValues());
    // The program's path holds spaces, so it stands in quotes with the switch outside them.
    EXPECT_EQ("\"C:\\Velmora\\Velmora 3D Screensaver.exe\" /w", RunValue());
}

TEST_F(SettingsDialog, KeepsValuesItDoesNotKnowAndStoredChoices)
{
    WriteTestSetting("PlayerOwnValue", "1: 0.250000");
    WriteTestSetting("Language", "3: de");
    WriteTestSetting("GraphicsQuality", "2: 3");
    WriteTestSetting("ShowFPS", "1: 2.000000");
    int nQualityPosition = -1;
    Run([&](Settings& Dialog) {
        // Read from the control itself, to show that the stored choice reached the slider and
        // wasn't merely left alone in the registry.
        nQualityPosition = int(Dialog.Send(IDC_QUALITY_SLIDER, TBM_GETPOS));
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(3, nQualityPosition);
    EXPECT_EQ("2: 3", ReadTestSetting("GraphicsQuality"));
    EXPECT_EQ("1: 0.250000", ReadTestSetting("PlayerOwnValue"));
    EXPECT_EQ("3: de", ReadTestSetting("Language"));
    EXPECT_EQ("1: 2.000000", ReadTestSetting("ShowFPS"));
}

// OK writes what the user changed and the shown values the key lacked; every other stored text stays as written,
// whether the dialog reads it otherwise (a newer version's floats, a tab, octal-looking or hexadecimal numbers, one too
// large for an int) or shows it unchanged.
TEST_F(SettingsDialog, OkKeepsEveryValueItDidNotChangeAsWritten)
{
    // Texts that would change if they were read and written again. With six decimals, as floats
    // are written elsewhere in these tests, 1e-07 would become 0.000000 and 0.3333333 would lose a
    // digit; 010 and 050 could be taken as octal; 4294967296 is 2 to the 32nd, one past a 32-bit
    // unsigned number. The last three names are settings used elsewhere in these tests, so knowing
    // a name must not lead to rewriting its text.
    const struct {
        const char* szName;
        const char* szText;
    } Kept[] = {
            {"NewerTiny", "1: 1e-07"},
            {"NewerLarge", "1: 123456789.5"},
            {"NewerOctal", "2: 010"},
            {"NewerHex", "2: 0x20"},
            {"NewerTabbed", "3: first\tsecond"},
            {"NewerWide", "2: 4294967296"},
            {"NewerThird", "1: 0.3333333"},
            {"GammaControl", "2: 050"},
            {"MonitorAspectRatio", "2: 0x2"},
            {"ShowFPS", "2: 4294967296"},
    };
    for (const auto& Value : Kept) WriteTestSetting(Value.szName, Value.szText);
    Run([](Settings& Dialog) {
        // One real change, so that OK has something to save next to the values it must leave
        // alone.
        Dialog.Slide(IDC_SOUNDS_SLIDER, 30);
        Dialog.Click(IDOK);
    });
    for (const auto& Value : Kept) EXPECT_EQ(Value.szText, ReadTestSetting(Value.szName)) << Value.szName;
    EXPECT_EQ("2: 30", ReadTestSetting("SoundsVolumePercentage"));
    EXPECT_EQ("2: 1", ReadTestSetting("ShowBlackScreens")) << "shown and missing: written";
}

TEST_F(SettingsDialog, SpeaksTheStoredLanguage)
{
    WriteTestSetting("Language", "3: de");
    WriteTestSetting("GraphicsQuality", "2: 2");
    std::string strMusic, strQuality, strAspect;
    Run([&](Settings& Dialog) {
        strMusic = Dialog.Text(IDC_ENABLE_MUSIC);
        strQuality = Dialog.Text(IDC_QUALITY_LABEL);
        // Entry 5 is the automatic choice, the same place that the Russian test reads.
        strAspect = ComboText(Dialog, IDC_ASPECT_COMBO, 5);
        Dialog.Click(IDCANCEL);
    });
    EXPECT_EQ("Musik einschalten", strMusic);
    // \xe4 is the a-umlaut in code page 1252, the single-byte form in which the label comes back
    // here.
    EXPECT_EQ("Grafikqualit\xe4t: Mittel", strQuality);
    EXPECT_EQ("Automatisch", strAspect);
}

TEST_F(SettingsDialog, ShowsRussianWhateverTheSystemCodePage)
{
    WriteTestSetting("Language", "3: ru");
    // Filled with NULs, so that c_str() ends where the copied text ends. The sizes passed below
    // count the closing NUL.
    std::wstring strMusic(64, L'\0'), strTitle(128, L'\0'), strAspect(64, L'\0');
    Run([&](Settings& Dialog) {
        // The wide calls keep the Cyrillic letters. Read through the ANSI calls, they would turn
        // into question marks on a system whose code page lacks them.
        GetWindowTextW(Dialog.GetItem(IDC_ENABLE_MUSIC), &strMusic[0], 64);
        GetWindowTextW(Dialog.GetHwnd(), &strTitle[0], 128);
        SendMessageW(Dialog.GetItem(IDC_ASPECT_COMBO), CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(&strAspect[0]));
        Dialog.Click(IDCANCEL);
    });
    EXPECT_STREQ(L"\u0412\u043A\u043B\u044E\u0447\u0438\u0442\u044C \u043C\u0443\u0437\u044B\u043A\u0443",
            strMusic.c_str()); // "Enable music"
    // A search and not a comparison, since the title holds more than this word and the string
    // keeps its unused NULs at the end.
    EXPECT_NE(std::wstring::npos, strTitle.find(L"\u043D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0430"))
            << "the title's \"Configuration\"";
    EXPECT_STREQ(L"\u0410\u0432\u0442\u043E\u043E\u043F\u0440\u0435\u0434\u0435\u043B\u0435\u043D\u0438\u0435",
            strAspect.c_str()); // "Autodetect"
}

TEST_F(SettingsDialog, MusicControlsFollowTheirSwitches)
{
    // The start is music off with the playlist on, which shows that a box can be disabled and
    // still keep its check.
    WriteTestSetting("DisableMusic", "2: 1");
    WriteTestSetting("UsePlaylist", "2: 1");
    bool bPlayChecked = false, bPlayEnabled = true, bEditEnabled = true, bSliderEnabled = true;
    bool bPlayEnabledAfter = false, bEditEnabledAfter = false, bEditAfterPlayOff = true;
    Run([&](Settings& Dialog) {
        bPlayChecked = Dialog.Checked(IDC_PLAY_MY_MUSIC);
        bPlayEnabled = Dialog.Enabled(IDC_PLAY_MY_MUSIC);
        bEditEnabled = Dialog.Enabled(IDC_EDIT_PLAYLIST);
        bSliderEnabled = Dialog.Enabled(IDC_MUSIC_SLIDER);
        // Music goes on, which frees the playlist box; as that was checked all along, the edit
        // button comes free too.
        Dialog.Click(IDC_ENABLE_MUSIC);
        bPlayEnabledAfter = Dialog.Enabled(IDC_PLAY_MY_MUSIC);
        bEditEnabledAfter = Dialog.Enabled(IDC_EDIT_PLAYLIST);
        // Now only the playlist goes off. The edit button must follow, so it needs both switches
        // on, not just the music.
        Dialog.Click(IDC_PLAY_MY_MUSIC);
        bEditAfterPlayOff = Dialog.Enabled(IDC_EDIT_PLAYLIST);
        Dialog.Click(IDOK);
    });
    EXPECT_TRUE(bPlayChecked);
    EXPECT_FALSE(bPlayEnabled);
    EXPECT_FALSE(bEditEnabled);
    EXPECT_FALSE(bSliderEnabled);
    EXPECT_TRUE(bPlayEnabledAfter);
    EXPECT_TRUE(bEditEnabledAfter);
    EXPECT_FALSE(bEditAfterPlayOff);
    EXPECT_EQ("2: 0", ReadTestSetting("DisableMusic"));
    EXPECT_EQ("2: 0", ReadTestSetting("UsePlaylist"));
}

TEST_F(SettingsDialog, ShowsTheWallpapersThreePauseSwitchesOnAndSavesThem)
{
    const int Ids[] = {IDC_PAUSE_COVERED, IDC_PAUSE_ON_BATTERY, IDC_PAUSE_WHEN_LOCKED};
    // The arrays are taken by reference to keep their size of three, and the results go out
    // through the last two.
    const auto Read = [](Settings& Dialog, const int (&Ids)[3], bool (&bShown)[3], bool (&bChecked)[3]) {
        for (int i = 0; i < 3; ++i) {
            // IsWindowVisible also asks for visible parents, so the dialog itself must be on
            // screen for this to be true.
            bShown[i] = IsWindowVisible(Dialog.GetItem(Ids[i])) && Dialog.Enabled(Ids[i]);
            bChecked[i] = Dialog.Checked(Ids[i]);
        }
    };
    bool bShown[3] = {}, bChecked[3] = {};
    Run([&](Settings& Dialog) {
        Read(Dialog, Ids, bShown, bChecked);
        // The battery box is left alone, so the first save covers both cases: two choices turned
        // off and a default that is written as 1.
        Dialog.Click(IDC_PAUSE_COVERED);
        Dialog.Click(IDC_PAUSE_WHEN_LOCKED);
        Dialog.Click(IDOK);
    });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(bShown[i]);
        EXPECT_TRUE(bChecked[i]) << "on by default";
    }
    EXPECT_EQ("2: 0", ReadTestSetting("PauseWhenCovered"));
    EXPECT_EQ("2: 1", ReadTestSetting("PauseOnBattery"));
    EXPECT_EQ("2: 0", ReadTestSetting("PauseWhenLocked"));

    // Stored choices show as they are; the battery switch goes off too.
    Run([&](Settings& Dialog) {
        // A new dialog, which knows the first one's choices only from the registry; the same
        // arrays are filled again.
        Read(Dialog, Ids, bShown, bChecked);
        Dialog.Click(IDC_PAUSE_ON_BATTERY);
        Dialog.Click(IDOK);
    });
    EXPECT_FALSE(bChecked[0]);
    EXPECT_TRUE(bChecked[1]);
    EXPECT_FALSE(bChecked[2]);
    EXPECT_EQ("2: 0", ReadTestSetting("PauseOnBattery"));
}

TEST_F(SettingsDialog, RunAtStartupShowsOnlyTheExactCommand)
{
    WriteTestSetting("AppPath", "C:\\Velmora");
    const std::string strExpected = "\"C:\\Velmora\\Velmora 3D Screensaver.exe\" /w";
    // The second text differs from the command only in the case of the folder's letters and must
    // still count as another command; the third stands for an empty value.
    const std::string Stored[] = {strExpected, "\"c:\\velmora\\Velmora 3D Screensaver.exe\" /w", ""};
    const bool Checked[] = {true, false, false};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(Stored[i]);
        WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kTestRunValue, Stored[i], true);
        // Starts as the wrong answer, so that steps which never ran would fail.
        bool bChecked = !Checked[i];
        Run([&](Settings& Dialog) {
            bChecked = Dialog.Checked(IDC_RUN_AT_STARTUP);
            // The click goes both ways over the three rounds: a checked box removes the command,
            // and an unchecked one replaces whatever text was there with the exact command.
            Dialog.Click(IDC_RUN_AT_STARTUP);
            Dialog.Click(IDCANCEL);
        });
        EXPECT_EQ(Checked[i], bChecked);
        EXPECT_EQ(Checked[i] ? std::string() : strExpected, RunValue());
    }
}

TEST_F(SettingsDialog, DesktopSettingsLockTheModeCombo)
{
    bool bComboEnabled = true;
    int nModes = 0;
    Run([&](Settings& Dialog) {
        nModes = int(Dialog.Send(IDC_MODE_COMBO, CB_GETCOUNT));
        // Whether the box starts checked depends on the settings' default. Clearing it first when
        // it is set means the next click checks it in either case.
        if (Dialog.Checked(IDC_USE_DESKTOP)) Dialog.Click(IDC_USE_DESKTOP);
        Dialog.Click(IDC_USE_DESKTOP);
        bComboEnabled = Dialog.Enabled(IDC_MODE_COMBO);
        Dialog.Click(IDOK);
    });
    // Without display modes the list has nothing to offer, so its state would say nothing about
    // the desktop switch.
    if (nModes == 0) GTEST_SKIP() << "no display modes here";
    EXPECT_FALSE(bComboEnabled);
    EXPECT_EQ("2: 1", ReadTestSetting("UseDesktopRes"));
}

TEST_F(SettingsDialog, OneMonitorLeavesTheMonitorChoiceDisabled)
{
    int nMonitors = -1;
    bool bComboEnabled = true, bBlankEnabled = true;
    Run([&](Settings& Dialog) {
        nMonitors = int(Dialog.Send(IDC_MONITOR_COMBO, CB_GETCOUNT));
        bComboEnabled = Dialog.Enabled(IDC_MONITOR_COMBO);
        bBlankEnabled = Dialog.Enabled(IDC_BLANK_SCREENS);
        Dialog.Click(IDCANCEL);
    });
    // What is here depends on the real machine; with more than one entry the choice has to be
    // usable, and the expectations below don't apply.
    if (nMonitors != 1) GTEST_SKIP() << nMonitors << " monitors here";
    EXPECT_FALSE(bComboEnabled);
    EXPECT_FALSE(bBlankEnabled);
}

// Each label, box and button shows its whole text in every language the dialog speaks: the text, measured with the
// dialog's font, fits its control (a box's beside the box; a label's wrapped lines within its height), so that no
// translation is cut.
TEST_F(SettingsDialog, EveryTextFitsItsControlInEveryLanguage)
{
    // Carries the findings out of the window callback, which captures nothing and gets only one
    // LPARAM.
    struct Cut {
        std::vector<std::string> controls;
    };
    for (const char* szLanguage : {"en", "de", "fr", "ru"}) {
        SCOPED_TRACE(szLanguage);
        // Each round opens a new dialog, which takes its language from this value, for example "3:
        // de".
        WriteTestSetting("Language", std::string("3: ") + szLanguage);
        Cut cut;
        Run([&](Settings& Dialog) {
            EnumChildWindows(
                    Dialog.GetHwnd(),
                    [](HWND hControl, LPARAM lParam) -> BOOL {
                        wchar_t szClass[32] = {}, szText[512] = {};
                        GetClassNameW(hControl, szClass, 32);
                        GetWindowTextW(hControl, szText, 512);
                        const LONG nStyle = GetWindowLongW(hControl, GWL_STYLE);
                        const bool bButton = lstrcmpiW(szClass, L"Button") == 0;
                        const bool bLabel = lstrcmpiW(szClass, L"Static") == 0;
                        // TRUE goes on to the next child; FALSE would end the whole walk here.
                        if ((!bButton && !bLabel) || !szText[0]) return TRUE;
                        RECT Client = {};
                        GetClientRect(hControl, &Client);
                        HDC hDC = GetDC(hControl);
                        HGDIOBJ hOld
                                = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hControl, WM_GETFONT, 0, 0)));
                        const LONG nType = nStyle & BS_TYPEMASK;
                        // A box's text starts after the box and a gap; a button's and a group's keep a margin.
                        LONG nRoom = Client.right;
                        if (bButton
                                && (nType == BS_AUTOCHECKBOX || nType == BS_CHECKBOX || nType == BS_AUTORADIOBUTTON
                                        || nType == BS_RADIOBUTTON))
                            nRoom -= GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2;
                        else if (bButton)
                            nRoom -= GetSystemMetrics(SM_CXEDGE) * 4;
                        RECT Needed = {0, 0, nRoom, 0};
                        bool bFits;
                        if (bLabel) {
                            // DT_CALCRECT draws nothing and sets the rectangle to the size needed.
                            // Wrapping lets the height grow, but one word longer than the room
                            // still widens it, so both width and height are compared.
                            DrawTextW(hDC, szText, -1, &Needed, DT_CALCRECT | DT_WORDBREAK);
                            bFits = Needed.right <= nRoom && Needed.bottom <= Client.bottom;
                        } else {
                            DrawTextW(hDC, szText, -1, &Needed, DT_CALCRECT | DT_SINGLELINE);
                            // A single line can only run out at the side, so the width decides
                            // alone.
                            bFits = Needed.right <= nRoom;
                        }
                        // The control's font is taken out of the DC before the DC is given back.
                        SelectObject(hDC, hOld);
                        ReleaseDC(hControl, hDC);
                        if (!bFits) {
                            char szNarrow[512] = {};
                            // UTF-8 keeps the Russian texts in the failure message, which is a
                            // narrow string.
                            WideCharToMultiByte(CP_UTF8, 0, szText, -1, szNarrow, sizeof(szNarrow), nullptr, nullptr);
                            reinterpret_cast<Cut*>(lParam)->controls.push_back(std::to_string(GetDlgCtrlID(hControl))
                                    + " \"" + szNarrow + "\" needs " + std::to_string(Needed.right) + "x"
                                    + std::to_string(Needed.bottom) + " in " + std::to_string(nRoom) + "x"
                                    + std::to_string(Client.bottom));
                        }
                        // Goes on after a cut text too, so that one run names all the controls
                        // that need a shorter translation.
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&cut));
            Dialog.Click(IDCANCEL);
        });
        // One line for each cut control with its id, its text and the sizes needed and available.
        std::string strCut;
        for (const std::string& strControl : cut.controls) strCut += strControl + "\n";
        EXPECT_TRUE(cut.controls.empty()) << strCut;
    }
}
} // namespace

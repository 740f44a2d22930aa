/*
 * Runs log, registry settings, resource storage and translation in one sequence, each step using
 * what an earlier one produced. The log opens first so that a failed settings load would leave its
 * warning there, and the language read from the settings chooses the translation that is logged.
 * The log is closed before its file is read back. The language manager belongs to the whole
 * process, so its selection is set back at the end.
 */
#include "TestFolder.h"
#include "TestRegistryKey.h"

#include "Utils/LanguageManager.h"
#include "Utils/Log.h"
#include "Utils/MainLogPlacement.h"
#include "Utils/SettingsTree.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

namespace {

// The start of a run in small: the log opened where the maker's switches
// place it, the settings read over their defaults, a file read from the
// program's resources and a text shown in the user's language.
TEST(CoreServicesTogether, StartUpReadsSettingsFilesAndTexts)
{
    CTestFolder LogFolder;
    CTestRegistryKey Maker("Maker");
    CTestRegistryKey Product("Product");
    // The folder path ends with a separator, which is cut off here. The expected log path below
    // shows that the placement code puts one back.
    Maker.SetText("LogsRootDir", LogFolder.Path().substr(0, LogFolder.Path().size() - 1));
    Product.SetText("Language", "3: de");
    // The number before the colon is not part of the value: this setting reads back as 1.
    Product.SetText("GraphicsQuality", "2: 1");
    Product.SetText("PlayList", "C:\\Music\\a.ogg\n");

    // The log where the maker's switches place it.
    const std::string strLogPath
            = MainLogFilePathFromRegistry(HKEY_LOCAL_MACHINE, Maker.Path(), "Velmora 3D Screensaver");
    ASSERT_EQ(strLogPath, LogFolder.Path() + "Velmora 3D Screensaver.log");
    ASSERT_TRUE(OpenMainLogFile(strLogPath.c_str()));

    CSettingsTree Settings;
    // Defaults go in before the load. GraphicsQuality is 2 here and 1 in the registry, so the
    // check below tells them apart, while ShowFPS has no registry value and keeps its default.
    Settings.Get("GraphicsQuality") = CSettingsValue(2);
    Settings.Get("ShowFPS") = CSettingsValue(0);
    Settings.Get("Language") = CSettingsValue("en");
    if (!Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, Product.Path()))
        LogPrintf(&MainLog, "Warning: Can't load m_Settings!\n");
    EXPECT_EQ(Settings.Get("GraphicsQuality").GetInt(), 1);
    EXPECT_EQ(Settings.Get("ShowFPS").GetInt(), 0);
    // The stored PlayList lacks the number and colon of the other values and doesn't arrive as a
    // string setting.
    EXPECT_FALSE(Settings.HasValue("PlayList", CSettingsValue::TYPE_STRING));

    Storage::CMainStorage* pStorage = Storage::GetMainStorage();
    Storage::IStorageFile* pFile = pStorage->OpenFile("values.txt");
    ASSERT_NE(pFile, nullptr);
    const uint32_t nSize = pFile->GetSize();
    // The bytes are copied with their explicit length before FreeBuffer gives the buffer back.
    const std::string strValues(static_cast<const char*>(pFile->ReadToBuffer(nSize)), nSize);
    pFile->FreeBuffer();
    pStorage->CloseFile(pFile);
    EXPECT_EQ(strValues.substr(0, strValues.find('\r')), "Values from the program resources");

    CLanguageManager& Languages = GetLanguageManager();
    ASSERT_TRUE(Languages.SetLanguage(Settings.Get("Language").GetString().c_str()));
    ASSERT_TRUE(Languages.SetTextBlock("Screensaver"));
    const std::string strExit = Translate("Exit");
    EXPECT_EQ(strExit, "Beenden");
    LogPrintf(&MainLog, "Menu item: %s\n", strExit.c_str());

    MainLog.Close();
    // Other tests in the same process may expect the shared manager to be in English.
    Languages.SetLanguage("en");
    Languages.SetTextBlock("Screensaver Settings Dialog");

    const std::string strLog = ReadWholeFile(strLogPath);
    // The log puts a prefix before " - " and writes the line feed as CR LF.
    EXPECT_NE(strLog.find(" - Menu item: Beenden\r\n"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("Can't load"), std::string::npos) << strLog;
}

} // namespace

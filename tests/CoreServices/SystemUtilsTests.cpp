#include "Utils/CpuSpeedAhead.h"
#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <vector>

namespace {
TEST(GetFileLength, ReportsLengthAndExistence)
{
    const std::string strEmpty = TempFilePath("velmora-core-empty.bin");
    const std::string strFull = TempFilePath("velmora-core-full.bin");
    WriteWholeFile(strEmpty, "");
    WriteWholeFile(strFull, std::string(12345, '\n'));

    bool bExists = false;
    EXPECT_EQ(12345u, GetFileLength(strFull.c_str(), &bExists));
    EXPECT_TRUE(bExists);
    EXPECT_EQ(0u, GetFileLength(strEmpty.c_str(), &bExists));
    EXPECT_TRUE(bExists);
    EXPECT_EQ(0u, GetFileLength(TempFilePath("velmora-core-missing.bin").c_str(), &bExists));
    EXPECT_FALSE(bExists);
    EXPECT_EQ(12345u, GetFileLength(strFull.c_str()));

    DeleteFileA(strEmpty.c_str());
    DeleteFileA(strFull.c_str());
}

TEST(UsesCelsius, FahrenheitOnlyInTheUnitedStatesAndBelize)
{
    for (long nGeoId : {244L, 24L}) EXPECT_FALSE(UsesCelsiusInRegion(nGeoId)) << nGeoId;
    for (long nGeoId : {0L, 39L, 94L, 203L, 242L, 245L, -1L}) EXPECT_TRUE(UsesCelsiusInRegion(nGeoId)) << nGeoId;
}

TEST(IsUserAdmin, TheWineUserIsAnAdministrator)
{
    EXPECT_TRUE(IsUserAdmin());
}

TEST(CpuSpeed, MeasuresAPlausibleClock)
{
    const int nMHz = GetCpuSpeedMHz();
    EXPECT_GT(nMHz, 100);
    EXPECT_LT(nMHz, 20000);
}

// Measured on a worker while the caller works: the clock once the measure is done, the same at every ask; an
// object nobody asks waits for its worker as it goes.
TEST(CpuSpeed, MeasuredAheadTheClockIsTheWorkersFinishedMeasure)
{
    CCpuSpeedAhead ahead;
    const int nMHz = ahead.GetMHz();
    EXPECT_GT(nMHz, 100);
    EXPECT_LT(nMHz, 20000);
    EXPECT_EQ(nMHz, ahead.GetMHz());
    {
        CCpuSpeedAhead unasked;
    }
}

// The started child writes the arguments it sees, one a line.
TEST(StartedChild, DISABLED_WritesItsArguments)
{
    int nCount = 0;
    LPWSTR* ppArguments = CommandLineToArgvW(GetCommandLineW(), &nCount);
    ASSERT_NE(nullptr, ppArguments);
    std::string strText;
    for (int i = 0; i < nCount; ++i) {
        char szArgument[1024] = {};
        WideCharToMultiByte(CP_UTF8, 0, ppArguments[i], -1, szArgument, sizeof(szArgument), nullptr, nullptr);
        strText += std::string(szArgument) + "\n";
    }
    LocalFree(ppArguments);
    WriteWholeFile(ChildOutputPath() + ".tmp", strText);
    MoveFileA((ChildOutputPath() + ".tmp").c_str(), ChildOutputPath().c_str());
}

// Sets "ScreenSaverIsSecure" for the test and puts the old state back.
class CSecureScreensaver {
public:
    explicit CSecureScreensaver(const char* szValue)
    {
        m_bHadValue = SUCCEEDED(ReadRegistryString(HKEY_CURRENT_USER, Key, Name, m_strOld, false));
        WriteRegistryString(HKEY_CURRENT_USER, Key, Name, szValue, false);
    }
    ~CSecureScreensaver()
    {
        if (m_bHadValue)
            WriteRegistryString(HKEY_CURRENT_USER, Key, Name, m_strOld, false);
        else
            DeleteRegistryValue(HKEY_CURRENT_USER, Key, Name, false);
    }

private:
    static constexpr const char* Key = "Control Panel\\Desktop";
    static constexpr const char* Name = "ScreenSaverIsSecure";
    bool m_bHadValue = false;
    std::string m_strOld;
};

class StartProcessTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        m_strFolder = TempFilePath("velmora core child");
        CreateDirectoryA(m_strFolder.c_str(), nullptr);
        m_strProgram = m_strFolder + "\\Core Services Child.exe";
        ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), m_strProgram.c_str(), FALSE));
        m_strOutput = m_strFolder + "\\arguments.txt";
        DeleteFileA(m_strOutput.c_str());
    }
    void TearDown() override
    {
        DeleteFileA(m_strOutput.c_str());
        // The child may still be ending; its file can't be deleted (nor the next test's copy made) until it has.
        EXPECT_TRUE(WaitForProcessesToEnd("Core Services Child.exe", 180000));
        DeleteFileA(m_strProgram.c_str());
        RemoveDirectoryA(m_strFolder.c_str());
    }

    // Starts the copy and returns the arguments it saw, one a line.
    std::string StartAndCollect(bool bUseShell)
    {
        SetEnvironmentVariableA(ChildOutputVariable, m_strOutput.c_str());
        const std::string strParameters
                = ChildTestArguments("StartedChild.DISABLED_WritesItsArguments") + " \"two words\" plain";
        const bool bStarted = StartProcess(m_strProgram, strParameters, bUseShell);
        SetEnvironmentVariableA(ChildOutputVariable, nullptr);
        EXPECT_TRUE(bStarted);
        // The child is a whole test program started under Wine, minutes late on a loaded machine.
        if (bStarted) {
            EXPECT_TRUE(WaitForFileToAppear(m_strOutput, 180000)) << "the child wrote nothing";
            // Under Wine the file was once seen before its bytes: read it once the child has ended.
            EXPECT_TRUE(WaitForProcessesToEnd("Core Services Child.exe", 180000));
        }
        return ReadWholeFile(m_strOutput);
    }

    std::string ExpectedArguments() const
    {
        return m_strProgram
                + "\n--gtest_color=no\n--gtest_also_run_disabled_tests\n"
                  "--gtest_filter=StartedChild.DISABLED_WritesItsArguments\ntwo words\nplain\n";
    }

    std::string m_strFolder, m_strProgram, m_strOutput;
};

TEST_P(StartProcessTest, ProgramSeesItsOwnNameAndEveryParameter)
{
    CSecureScreensaver Secure("0");
    EXPECT_EQ(ExpectedArguments(), StartAndCollect(GetParam()));
}

TEST_P(StartProcessTest, ProtectedScreensaverWithoutTheOutsideStarterStartsDirectly)
{
    char szSystem[MAX_PATH] = {};
    GetSystemDirectoryA(szSystem, MAX_PATH);
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((std::string(szSystem) + "\\Kestrun.dll").c_str()));
    CSecureScreensaver Secure("1");
    EXPECT_EQ(ExpectedArguments(), StartAndCollect(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(DirectAndShell, StartProcessTest, testing::Bool(),
        [](const testing::TestParamInfo<bool>& Info) { return Info.param ? "Shell" : "Direct"; });

TEST(StartProcess, MissingProgramFails)
{
    const std::string strMissing = TempFilePath("velmora-core-no-such-program.exe");
    EXPECT_FALSE(StartProcess(strMissing, "", false));
    EXPECT_FALSE(StartProcess(strMissing, "/x", true));
}
} // namespace

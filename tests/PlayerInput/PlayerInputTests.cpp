// The player as a hostile user meets it: damaged files beside a copy of the player and odd command lines. Each
// case runs a short testing run, which must end by itself with exit code 0 (no crash, no hang), log a line that
// names what was wrong, and leave the saved settings and the log-on start as they were.
#include "ScratchFolder.h"

#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

const char kMakerKey[] = "Software\\Quorlin";
const char kSettingsKey[] = "Software\\Quorlin\\Velmora 3D Screensaver";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kPlayer[] = "Velmora 3D Screensaver.exe";
// A loading and one shot take well under a minute here; a hang is found at this bound.
const DWORD kRunBound = 240000;

std::string SourceFile(const std::string& relative)
{
    std::string path = std::string(VELMORA_SOURCE_DIR) + "/" + relative;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Every value of a key, by name: what "nothing the user saved changed" compares.
std::map<std::string, std::string> KeyValues(HKEY root, const char* subKey)
{
    std::map<std::string, std::string> values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameLength = sizeof(name);
        BYTE data[65536];
        DWORD dataLength = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
        values[std::string(name, nameLength)]
                = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), dataLength);
    }
    RegCloseKey(key);
    return values;
}

struct InputCase {
    const char* what;
    const char* fileName;  // the file placed beside the player, or null
    std::string bytes;     // its contents
    std::string arguments; // after the testing switch
    const char* logged;    // a line the run must log
    const char* notLogged; // a text the log must not hold, or null
};

class PlayerInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        hadLogsRoot = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true));
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", logs.Path(), true));
    }
    void TearDown() override
    {
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", true);
        if (hadLogsRoot) WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true);
    }

    // A copy of the player with the case's file beside it, run to its end; the exit code (-1 when it hung).
    int RunCase(const InputCase& c)
    {
        TestSupport::ScratchFolder install("player-input");
        const std::string player = install.File(kPlayer);
        if (!CopyFileA((ProgramFolder() + "..\\Velmora 3D\\" + kPlayer).c_str(), player.c_str(), FALSE)) return -2;
        if (c.fileName && !install.Write(c.fileName, c.bytes)) return -3;
        DeleteFileA((logs.Path() + "Velmora.log").c_str());
        std::string commandLine = "\"" + player + "\" /TESTINGMODE=1,1,1 " + c.arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, logs.Path().c_str(),
                    &startup, &info))
            return -4;
        CloseHandle(info.hThread);
        int code = -1;
        if (WaitForSingleObject(info.hProcess, kRunBound) == WAIT_OBJECT_0) {
            DWORD exitCode = 0;
            GetExitCodeProcess(info.hProcess, &exitCode);
            code = int(exitCode);
        } else {
            TerminateProcess(info.hProcess, 99);
            WaitForSingleObject(info.hProcess, 10000);
        }
        CloseHandle(info.hProcess);
        return code;
    }

    std::string Log() const { return logs.Read("Velmora.log"); }

    TestSupport::ScratchFolder logs {"player-input-logs"};
    std::string savedLogsRoot;
    bool hadLogsRoot = false;
};

} // namespace

TEST_F(PlayerInput, DamagedFilesBesideThePlayerAndOddSwitchesEndInALogLineNotACrashOrAHang)
{
    const std::string corpus = "tests/Fuzz/corpus/";
    std::string manyDistinctPatterns = "[Leaves]\r\n";
    for (int i = 0; i < 100; ++i) manyDistinctPatterns += "(.?){4095}x" + std::to_string(i) + "\r\n";
    const InputCase cases[] = {
            {"key-track times at the ends of the int range", "units.SSS",
                    SourceFile(corpus + "scene/int-range-frame-times.SSS"), "",
                    "Object \"Overflow\": matrix frame times are not usable", nullptr},
            {"key tracks over the step-table budget", "units.SSS",
                    SourceFile(corpus + "scene/step-tables-over-budget.SSS"), "",
                    "Scene file units.SSS refused: its key tracks take", nullptr},
            {"a light name of 5,000 characters", "units.SSS", SourceFile(corpus + "scene/light-name-5000.SSS"), "",
                    "Scene file units.SSS: a light name of 5000 characters refused", nullptr},
            {"a group header of 200,000 dots", "Leaves.txt",
                    SourceFile(corpus + "leaves-groups/header-200000-dots.txt"), "",
                    "of \"Leaves.txt\": the group name is too long", nullptr},
            {"a count that wrapped the pattern guard", "Leaves.txt",
                    SourceFile(corpus + "leaves-groups/count-wraps-guard.txt"), "",
                    "line 2 of \"Leaves.txt\" is not a valid name pattern", nullptr},
            {"a hundred patterns at the count cap", "Leaves.txt", manyDistinctPatterns, "",
                    "\"Leaves.txt\" asks for too much name matching", nullptr},
            {"an empty Leaves.txt", "Leaves.txt", "", "", "Strings file \"Leaves.txt\" is empty.", "Failed to open"},
            {"a cube map that announces more than it holds", "Environment.dds",
                    SourceFile(corpus + "environment-map/announces-65535-cube.dds"), "",
                    "Environment.dds refused: ", nullptr},
            {"a cube map of 0xFFFFFFFF mip levels", "Environment.dds",
                    SourceFile(corpus + "environment-map/mips-ffffffff.dds"), "", "Environment.dds refused: ", nullptr},
            {"a cut cube map header", "Environment.dds", SourceFile(corpus + "environment-map/cut-header.dds"), "",
                    "Environment.dds refused: 90 bytes, shorter than a DDS header", nullptr},
            // Effects come from the program's resources: a stray effect beside the player is never read.
            {"an effect file beside the player", "Evil.xml",
                    "<Effect><Name>Evil</Name><lua>while true do end</lua></Effect>", "", "Loading scene...", "Evil"},
            {"a testing switch of 30,000 digits after the real one", nullptr, "",
                    "/TESTINGMODE=" + std::string(30000, '7') + ",1,1", "Loading scene...", nullptr},
            {"switches that only start with a player switch", nullptr, "", "/watermelon /apple", "Loading scene...",
                    "wallpaper"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> settings = KeyValues(HKEY_LOCAL_MACHINE, kSettingsKey);
        const std::map<std::string, std::string> logOn = KeyValues(HKEY_CURRENT_USER, kRunKey);
        ASSERT_EQ(0, RunCase(c)) << Log().substr(0, 4000);
        const std::string log = Log();
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log.substr(0, 4000);
        if (c.notLogged) {
            EXPECT_EQ(std::string::npos, log.find(c.notLogged)) << log.substr(0, 4000);
        }
        EXPECT_NE(std::string::npos, log.find("FinalCleanup")) << "the run ended as a run ends";
        EXPECT_EQ(settings, KeyValues(HKEY_LOCAL_MACHINE, kSettingsKey)) << "the saved settings are as they were";
        EXPECT_EQ(logOn, KeyValues(HKEY_CURRENT_USER, kRunKey)) << "the log-on start is as it was";
    }
}

// The one walk of the process list: a process's parent found in it, by a table of lists and by a child of this
// program, which must find this process, under this program's name.
#include "ChildProcess.h"
#include "TestFiles.h"

#include "Utils/ProcessSnapshot.h"
#include "Utils/ProgramFolder.h"
#include "Utils/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProcessSnapshot, AParentIsFoundWhereverTheListHasIt)
{
    using P = ProcessListEntry;
    const struct {
        const char* what;
        std::vector<ProcessListEntry> list;
        const char* parent; // null: none
    } cases[] = {
            {"listed before its child", {P {7, 1, "start.exe"}, P {20, 7, "a.exe"}}, "start.exe"},
            {"listed after its child", {P {20, 7, "a.exe"}, P {8, 1, "other.exe"}, P {7, 1, "start.exe"}}, "start.exe"},
            {"gone: its id on no entry", {P {20, 7, "a.exe"}, P {8, 1, "other.exe"}}, nullptr},
            {"none: the idle process's id", {P {0, 0, "[System Process]"}, P {20, 0, "a.exe"}}, nullptr},
            {"the child not listed", {P {7, 1, "start.exe"}}, nullptr},
            {"an empty list", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessListEntry* parent = FindParentEntry(c.list, 20);
        if (!c.parent) {
            EXPECT_EQ(nullptr, parent);
            continue;
        }
        ASSERT_NE(nullptr, parent);
        EXPECT_EQ(c.parent, parent->ExeFile);
    }
}

// The child's side: its parent's id and program name, as the walk finds them.
TEST(ProcessSnapshotChild, DISABLED_FindsItsParent)
{
    const std::vector<ProcessListEntry> processes = ListProcesses();
    const ProcessListEntry* parent = FindParentEntry(processes, GetCurrentProcessId());
    WriteWholeFile(ChildOutputPath(), parent ? std::to_string(parent->Id) + " " + parent->ExeFile : "no parent");
}

TEST(ProcessSnapshot, AChildFindsThisProcessAsItsParent)
{
    const std::string output = TempFilePath("velmora-process-snapshot.txt");
    DeleteFileA(output.c_str());
    ASSERT_EQ(0, RunChildTest("ProcessSnapshotChild.DISABLED_FindsItsParent", output, L"", 60000));
    const std::wstring program = ProgramPathW();
    const std::string name = Utf8FromWide(program.substr(program.find_last_of(L"\\/") + 1));
    EXPECT_EQ(std::to_string(GetCurrentProcessId()) + " " + name, ReadWholeFile(output));
    DeleteFileA(output.c_str());
}

} // namespace

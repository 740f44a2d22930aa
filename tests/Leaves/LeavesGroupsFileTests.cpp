// The leaves groups file under the start's deadline: whichever file the main storage serves under the name (a disk
// file, or bytes a storage holds in memory) is read and split on a worker; a read that never returns holds the start
// only to its deadline, after which the leaves go without the file's groups.
#include "Leaves/LeavesGroupsFile.h"

#include "Utils/CappedFileRead.h"
#include "Utils/StartDeadline.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Storage/ResourceStorage.h"

#include <DeadlineClockStandIn.h>
#include <LateFolderStandIn.h>
#include <LogCapture.h>
#include <MemoryStorage.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

using TestSupport::LogCapture;
using TestSupport::MemoryStorage;

namespace {

const char kGroups[] = "[Leaves]\r\nPine\\d+_Leaves\r\n\r\nBirch\\d+_Leaves\n";
const std::vector<std::string> kGroupsLines = {"[Leaves]", "Pine\\d+_Leaves", "Birch\\d+_Leaves", ""};

// Let go at the end of the test that holds it; the bound only ends a run where the read was not left to a worker.
HANDLE ReleaseReads = nullptr;

// The reads that reached ReadThatNeverReturns.
std::atomic<int> ReadsHeld {0};

CappedRead ReadThatNeverReturns(const std::wstring&, uint64_t, std::vector<unsigned char>&, uint64_t*)
{
    ++ReadsHeld;
    WaitForSingleObject(ReleaseReads, 20000);
    return CappedRead::Missing;
}

// The deadline's clock at 1000 s, moved on by 4 s for each turn of the loading screen once the test's read is held.
class LeavesGroupsFile : public ::testing::Test {
protected:
    void SetUp() override { CStartDeadline::Instance().Begin(); }
    void TearDown() override { CStartDeadline::Instance().End(); }

    TestSupport::DeadlineClockStandIn clock;
};

} // namespace

TEST_F(LeavesGroupsFile, TheFileTheStorageServesIsReadOnAWorkerFromDiskOrFromMemory)
{
    TestSupport::ScratchFolder folder("leaves-groups-file");
    ASSERT_TRUE(folder.Write("Leaves.txt", kGroups));
    ASSERT_TRUE(folder.Write("Empty.txt", ""));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    MemoryStorage memory("Held.txt", kGroups);
    Storage::GetMainStorage()->AddStorage(&disk, false);
    Storage::GetMainStorage()->AddStorage(&memory, false);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* logged;
    };
    const Case cases[] = {
            {"Leaves.txt", kGroupsLines, nullptr},
            {"Held.txt", kGroupsLines, nullptr},
            {"Empty.txt", {}, "Strings file \"Empty.txt\" is empty."},
            {"Missing.txt", {}, "Error: Failed to open strings file name \"Missing.txt\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture log;
        EXPECT_EQ(c.lines, ReadLeavesGroupsBeforeDeadline(c.name));
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Messages();
        else
            EXPECT_TRUE(log.Lines().empty()) << log.Messages();
    }
    Storage::GetMainStorage()->RemoveStorage(&memory);
    Storage::GetMainStorage()->RemoveStorage(&disk);
    EXPECT_LT(clock.now, 1000.0 + CStartDeadline::DefaultSeconds) << "read in time";
}

TEST_F(LeavesGroupsFile, AReadThatNeverReturnsIsGivenUpAtTheStartDeadline)
{
    TestSupport::ScratchFolder folder("leaves-groups-deadline");
    ASSERT_TRUE(folder.Write("Leaves.txt", kGroups));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, false);
    ReleaseReads = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const CappedFileReader previous = SetFirstCappedFileReader(&ReadThatNeverReturns);
    ReadsHeld = 0;
    clock.held = [] { return ReadsHeld > 0; };
    const LogCapture log;
    const std::vector<std::string> lines = ReadLeavesGroupsBeforeDeadline("Leaves.txt");
    SetEvent(ReleaseReads);
    SetFirstCappedFileReader(previous);
    Storage::GetMainStorage()->RemoveStorage(&disk);

    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(1u, log.Count("Leaves.txt abandoned: still loading at the start's deadline of 60 s")) << log.Messages();
    EXPECT_GE(clock.now, 1000.0 + CStartDeadline::DefaultSeconds);
    EXPECT_LE(clock.now, 1000.0 + CStartDeadline::DefaultSeconds + 10.0);
}

// The file beside the player is named by its folder's path and read on the worker alone: a drive that answers late
// holds the worker to the deadline, never the drawing thread with an open to learn where the file is.
TEST_F(LeavesGroupsFile, AFileOnADriveThatAnswersLateIsNeverOpenedOnTheDrawingThread)
{
    TestSupport::ScratchFolder folder("leaves-groups-late");
    ASSERT_TRUE(folder.Write("Leaves.txt", kGroups));
    const TestSupport::LateFolderStandIn drive(folder.Path(), {"Leaves.txt"});
    clock.held = [&drive] { return drive.LateReadsBegun() > 0; };
    const LogCapture log;
    EXPECT_TRUE(ReadLeavesGroupsBeforeDeadline("Leaves.txt").empty());
    EXPECT_EQ(1, drive.LateReadsBegun()) << "read on a worker";
    EXPECT_EQ(std::vector<std::string>(), drive.OpenedOnDrawingThread());
    EXPECT_EQ(1u, log.Count("Leaves.txt abandoned: still loading at the start's deadline of 60 s")) << log.Messages();
    EXPECT_LE(clock.now, 1000.0 + CStartDeadline::DefaultSeconds + 4.0);
}

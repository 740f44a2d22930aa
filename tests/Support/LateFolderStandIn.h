// A folder on a drive that answers late (a sleeping disk, a spinning-up USB drive, a share that went away), mounted at
// the front of the main storage while it lives. It names its files by path (IStorage::GetDiskPathOf) and the workers'
// reads (ReadFirstCappedFile's reader) of the files the test calls late wait until the stand-in goes, then find
// nothing, or until it answers (the drive woke up), then read the files for real; other files are read for real. A
// file opened through the storage, or a late file read, on the drawing thread (the one that made the stand-in) is
// noted and answered at once as not there, so that a read there fails the test instead of hanging it.
#pragma once

#include "Utils/Storage/IStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TestSupport {

class LateFolderStandIn : public Storage::IStorage {
public:
    // folder ends with a backslash; names in late (any case) answer late.
    LateFolderStandIn(const std::string& folder, std::vector<std::string> late);
    ~LateFolderStandIn() override;
    LateFolderStandIn(const LateFolderStandIn&) = delete;
    LateFolderStandIn& operator=(const LateFolderStandIn&) = delete;

    Storage::IStorageFile* OpenFile(const char* name) override;
    void CloseFile(Storage::IStorageFile*) override { }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }
    std::wstring GetDiskPathOf(const char* name) override;

    // The names opened through the storage on the drawing thread, in order.
    std::vector<std::string> OpenedOnDrawingThread() const;
    // The late files' reads begun on a worker.
    int LateReadsBegun() const;
    // Waits up to timeoutMs until count late reads have begun on workers; a failure says how many had.
    ::testing::AssertionResult WaitForLateReads(int count, unsigned long timeoutMs);
    // The late files' reads asked on the drawing thread.
    int LateReadsOnDrawingThread() const;
    // Lets the late reads held go, and those to come pass: each reads its file for real from now on.
    void Answer();
    // Waits up to timeoutMs until count late reads have answered since the stand-in came; a failure says how many had.
    ::testing::AssertionResult WaitForAnswers(int count, unsigned long timeoutMs);
};

} // namespace TestSupport

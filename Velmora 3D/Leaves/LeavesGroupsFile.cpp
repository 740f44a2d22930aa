// The leaves groups file, read and split on a worker under the start's deadline.
#include "Leaves/LeavesGroupsFile.h"

#include "Utils/EngineUtils.h"
#include "Utils/StartDeadline.h"
#include "Utils/Storage/MainStorage.h"

namespace {

LeavesGroupsFileReader CurrentReader = nullptr;

// Where the storage finds the file: a disk path to read, or the bytes it holds in memory.
struct GroupsSource {
    bool found = false;
    std::wstring path;
    std::string bytes;
    uint32_t size = 0;
};

// Asks the storage on the drawing thread: opening a file and asking its path or copying a few megabytes of memory
// costs little, whatever the file holds.
GroupsSource FindGroupsFile(const std::string& fileName)
{
    GroupsSource source;
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(fileName.c_str());
    if (!file) return source;
    source.found = true;
    source.path = file->GetDiskPath();
    if (source.path.empty()) {
        source.size = file->GetSize();
        if (source.size > 0 && source.size <= kMaxStringsFileBytes) {
            source.bytes.resize(source.size);
            if (!file->Read(&source.bytes[0], source.size)) source.found = false;
        }
    }
    storage->CloseFile(file);
    return source;
}

// What the worker made of the file; an abandoned one is dropped with its job.
struct GroupsRead {
    CappedRead read = CappedRead::Missing;
    uint64_t size = 0;
    std::vector<std::string> lines;
};

} // namespace

LeavesGroupsFileReader SetLeavesGroupsFileReader(LeavesGroupsFileReader reader)
{
    const LeavesGroupsFileReader previous = CurrentReader;
    CurrentReader = reader;
    return previous;
}

std::vector<std::string> ReadLeavesGroupsBeforeDeadline(const std::string& fileName)
{
    GroupsSource source = FindGroupsFile(fileName);
    if (!source.found) {
        LogStringsFileFault(fileName, StringsFileFault::Unread);
        return {};
    }
    const LeavesGroupsFileReader reader = CurrentReader ? CurrentReader : &ReadCappedFile;
    // The job owns the path or the bytes: an abandoned read or split runs on after the start has gone without it.
    GroupsRead made;
    const bool ended = CStartDeadline::Instance().Run<GroupsRead>(
            fileName, [reader, path = std::move(source.path), bytes = std::move(source.bytes), size = source.size] {
                GroupsRead result;
                std::vector<unsigned char> read;
                if (path.empty()) {
                    result.size = size;
                    result.read = size <= kMaxStringsFileBytes ? CappedRead::Read : CappedRead::TooLarge;
                } else {
                    result.read = reader(path, kMaxStringsFileBytes, read, &result.size);
                }
                if (result.read != CappedRead::Read || result.size == 0) return result;
                result.lines = SplitStringsFileText(path.empty() ? bytes : std::string(read.begin(), read.end()));
                return result;
            },
            made);
    if (!ended) return {};
    if (made.read == CappedRead::TooLarge)
        LogStringsFileFault(fileName, StringsFileFault::TooLarge, made.size);
    else if (made.read != CappedRead::Read)
        LogStringsFileFault(fileName, StringsFileFault::Unread);
    else if (made.size == 0)
        LogStringsFileFault(fileName, StringsFileFault::Empty);
    return std::move(made.lines);
}

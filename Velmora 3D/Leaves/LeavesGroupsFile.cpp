// The leaves groups file, read and split on a worker under the start's deadline.
#include "Leaves/LeavesGroupsFile.h"

#include "Utils/CappedFileRead.h"
#include "Utils/EngineUtils.h"
#include "Utils/StartDeadline.h"
#include "Utils/Storage/MainStorage.h"

#include <utility>

namespace {

// Where the storage finds the file: a disk path to read, or the bytes it holds in memory.
struct GroupsSource {
    // Tried in order; the first there serves the file, and its storage is told.
    std::vector<std::wstring> paths;
    std::vector<Storage::IStorage*> storages;
    // Behind them, a file a storage holds in memory.
    bool inMemory = false;
    std::string bytes;
    uint32_t size = 0;
};

// Asks the storage on the drawing thread where the file would be, without a look at a disk: the paths its folders
// would serve it from (the player's folder and the name), or a copy of the few megabytes a storage holds in memory.
GroupsSource FindGroupsFile(const std::string& fileName)
{
    GroupsSource source;
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::CMainStorage::Located where = storage->Locate(fileName.c_str());
    for (auto& place : where.disk) {
        source.paths.push_back(std::move(place.path));
        source.storages.push_back(place.storage);
    }
    if (Storage::IStorageFile* file = where.memoryFile) {
        source.inMemory = true;
        source.size = file->GetSize();
        if (source.size > 0 && source.size <= kMaxStringsFileBytes) {
            source.bytes.resize(source.size);
            if (!file->Read(&source.bytes[0], source.size)) source.inMemory = false;
        }
        storage->CloseFile(file);
    }
    return source;
}

// What the worker made of the file; an abandoned one is dropped with its job.
struct GroupsRead {
    CappedRead read = CappedRead::Missing;
    uint64_t size = 0;
    // The path that served it; the paths' count for the bytes in memory.
    size_t which = 0;
    std::vector<std::string> lines;
};

} // namespace

std::vector<std::string> ReadLeavesGroupsBeforeDeadline(const std::string& fileName)
{
    GroupsSource source = FindGroupsFile(fileName);
    if (source.paths.empty() && !source.inMemory) {
        LogStringsFileFault(fileName, StringsFileFault::Unread);
        return {};
    }
    // The job owns the paths and the bytes: an abandoned read or split runs on after the start has gone without it.
    GroupsRead made;
    const bool ended = CStartDeadline::Instance().Run<GroupsRead>(fileName,
            [paths = source.paths, inMemory = source.inMemory, bytes = std::move(source.bytes), size = source.size] {
                GroupsRead result;
                std::vector<unsigned char> read;
                result.read = ReadFirstCappedFile(paths, kMaxStringsFileBytes, read, &result.size, &result.which);
                if (result.read == CappedRead::Missing) result.which = paths.size();
                const bool fromMemory = result.read == CappedRead::Missing && inMemory;
                if (fromMemory) {
                    result.size = size;
                    result.read = size <= kMaxStringsFileBytes ? CappedRead::Read : CappedRead::TooLarge;
                }
                if (result.read != CappedRead::Read || result.size == 0) return result;
                result.lines = SplitStringsFileText(fromMemory ? bytes : std::string(read.begin(), read.end()));
                return result;
            },
            made);
    if (!ended) return {};
    if (made.which < source.storages.size()) source.storages[made.which]->TookDiskFile(fileName.c_str());
    if (made.read == CappedRead::TooLarge)
        LogStringsFileFault(fileName, StringsFileFault::TooLarge, made.size);
    else if (made.read != CappedRead::Read)
        LogStringsFileFault(fileName, StringsFileFault::Unread);
    else if (made.size == 0)
        LogStringsFileFault(fileName, StringsFileFault::Empty);
    return std::move(made.lines);
}

// The registry of fuzz targets and the file helpers their entry points share.

#include "FuzzTarget.h"

#include "ScratchFolder.h"
#include "SourceFolder.h"

#include "Utils/EngineUtils.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include <cstdio>
#include <cstring>

namespace Fuzz {

namespace {
// A local static is built on first use, so a Registration in another source file can add to it
// during static initialization, whatever order the files start in.
std::vector<Target>& MutableTargets()
{
    static std::vector<Target> targets;
    return targets;
}
} // namespace

Registration::Registration(Target target)
{
    MutableTargets().push_back(std::move(target));
}

const std::vector<Target>& Targets()
{
    return MutableTargets();
}

// The match is exact, and null means no such name. The pointer leads into the vector, so a later
// registration may invalidate it.
const Target* FindTarget(const std::string& name)
{
    for (const Target& target : Targets()) {
        if (target.name == name) return &target;
    }
    return nullptr;
}

std::string WriteInputFile(const std::string& input, const char* name)
{
    static const TestSupport::ScratchFolder folder("fuzz");
    folder.Write(name, input);
    return folder.File(name);
}

void WriteInputToStorage(const std::string& input, const char* name)
{
    // Runs on the first call only. The empty file is written just to learn the folder:
    // "C:\tmp\in.txt" less the 6 characters of "in.txt" leaves "C:\tmp\" as the root.
    static Storage::CDiskStorage* folder = [name] {
        auto* disk = new Storage::CDiskStorage;
        const std::string path = WriteInputFile(std::string(), name);
        disk->SetRoot(path.substr(0, path.size() - std::strlen(name)).c_str());
        Storage::GetMainStorage()->AddStorage(disk, false);
        return disk;
    }();
    (void)folder;
    // Done on every call, so the first one replaces the empty file with the real input.
    WriteInputFile(input, name);
}

std::vector<std::string> ReadInputAsStringsFile(const std::string& input, const char* name)
{
    WriteInputToStorage(input, name);
    std::vector<std::string> lines;
    ReadStringsFile(name, lines);
    return lines;
}

void LetStorageOpenAbsolutePaths()
{
    static Storage::CDiskStorage* anywhere = [] {
        auto* storage = new Storage::CDiskStorage;
        Storage::GetMainStorage()->AddStorage(storage, false);
        return storage;
    }();
    (void)anywhere;
}

} // namespace Fuzz

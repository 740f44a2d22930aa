// Indexed packs: the index, then every entry opened and read.

#include "FuzzTarget.h"

#include "Utils/Storage/SSSFileStorage.h"

#include <vector>

namespace TargetPack {

// The input as the one file of a storage.
class InputFile : public Storage::CMemoryFile {
public:
    explicit InputFile(const std::string& bytes)
        : CMemoryFile(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size()))
    { }
};

class InputStorage : public Storage::IStorage {
public:
    explicit InputStorage(const std::string& bytes) : m_Bytes(bytes) { }

    // The name is ignored, so "fuzz.pack" in Run is only a label; each call allocates a new file
    // that CloseFile must delete.
    Storage::IStorageFile* OpenFile(const char*) override { return new InputFile(m_Bytes); }
    void CloseFile(Storage::IStorageFile* file) override { delete file; }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }

private:
    // A reference, not a copy: the string must outlive the storage, as Run's input does.
    const std::string& m_Bytes;
};

void Run(const std::string& input)
{
    // Declared before the pack so that it is destroyed after it.
    InputStorage source(input);
    Storage::CSSSFileStorage pack;
    if (!pack.Open(&source, "fuzz.pack")) return;
    std::vector<std::string> names;
    pack.FindFiles(".*", &names);
    for (const std::string& name : names) {
        Storage::IStorageFile* file = pack.OpenFile(name.c_str());
        if (!file) continue;
        std::vector<char> bytes(file->GetSize());
        // An empty entry skips this read, as data() of an empty vector may be null, but still
        // reaches ReadToBuffer with size 0.
        if (!bytes.empty()) file->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        file->ReadToBuffer(file->GetSize());
        pack.CloseFile(file);
    }
}

// Inputs stop at 1 << 20 = 1,048,576 bytes, well within the uint32_t InputFile casts to.
const Fuzz::Registration Registered({"pack", Fuzz::Format::Binary, {}, Run, {"GO", "Env", "TEX"}, 1 << 20});

} // namespace TargetPack

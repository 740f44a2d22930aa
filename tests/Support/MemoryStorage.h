// A storage of one file held in memory, as the program's resources hold theirs: a file it opens has no disk path.
#pragma once

#include "Utils/Storage/IStorage.h"
#include "Utils/Storage/ResourceStorage.h"

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class MemoryStorage : public Storage::IStorage {
public:
    MemoryStorage(std::string name, std::string bytes) : m_Name(std::move(name)), m_Bytes(std::move(bytes)) { }

    Storage::IStorageFile* OpenFile(const char* name) override
    {
        if (m_Name != name) return nullptr;
        return new File(reinterpret_cast<const unsigned char*>(m_Bytes.data()), uint32_t(m_Bytes.size()));
    }
    void CloseFile(Storage::IStorageFile* file) override { delete file; }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }

private:
    struct File : Storage::CMemoryFile {
        File(const unsigned char* data, uint32_t size) : CMemoryFile(data, size) { }
    };
    const std::string m_Name;
    const std::string m_Bytes;
};

} // namespace TestSupport

// The scene file reader's byte source: a protocol buffer input stream over one
// open storage file, read in chunks through one reusable buffer.
#pragma once

#include <google/protobuf/io/zero_copy_stream.h>

#include <cstdint>

namespace Storage {
class IStorageFile;
}

class StorageFileInputStream : public google::protobuf::io::ZeroCopyInputStream {
public:
    static const uint32_t ChunkSize = 10485760;

    // The file stays open and owned by the caller.
    explicit StorageFileInputStream(Storage::IStorageFile* file);
    ~StorageFileInputStream() override;
    StorageFileInputStream(const StorageFileInputStream&) = delete;
    StorageFileInputStream& operator=(const StorageFileInputStream&) = delete;

    // Hands out the bytes actually read; false at the end or when the file
    // delivers nothing more.
    bool Next(const void** data, int* size) override;
    void BackUp(int count) override;
    // Succeeds when count is at most the bytes remaining.
    bool Skip(int count) override;
    int64_t ByteCount() const override { return m_nConsumed; }

private:
    Storage::IStorageFile* m_pFile;
    char* m_pBuffer;
    uint32_t m_nConsumed = 0;
    uint32_t m_nRemaining;
};

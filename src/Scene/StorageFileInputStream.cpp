// StorageFileInputStream: chunked reads from a storage file.
#include "Scene/StorageFileInputStream.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "Utils/Storage/IStorage.h"

// Serves the file in chunks of up to ChunkSize through one buffer, so a later Next overwrites the
// bytes handed out before. The size is taken once here, and m_nConsumed and m_nRemaining then move
// in opposite directions as Next, BackUp and Skip shift the file position.
StorageFileInputStream::StorageFileInputStream(Storage::IStorageFile* file)
    : m_pFile(file), m_pBuffer(static_cast<char*>(_aligned_malloc(ChunkSize, 32))), m_nRemaining(file->GetSize())
{
    if (!m_pBuffer) throw std::bad_alloc();
    std::memset(m_pBuffer, 0, ChunkSize);
}

StorageFileInputStream::~StorageFileInputStream()
{
    _aligned_free(m_pBuffer);
}

bool StorageFileInputStream::Next(const void** data, int* size)
{
    if (m_nRemaining == 0) return false;
    const uint32_t wanted = std::min(ChunkSize, m_nRemaining);
    const uint32_t start = m_pFile->Tell();
    uint32_t got = wanted;
    if (!m_pFile->Read(m_pBuffer, wanted)) {
        // A short file (its size was a promise the data does not keep): hand
        // out what did arrive, and end when nothing did.
        const uint32_t now = m_pFile->Tell();
        // If 100 bytes were wanted from offset 40 and the position is now 70, 30 are handed out.
        got = now > start ? std::min(now - start, wanted) : 0;
        if (got == 0) {
            m_nRemaining = 0;
            return false;
        }
    }
    *data = m_pBuffer;
    *size = int(got);
    m_nConsumed += got;
    m_nRemaining -= got;
    return true;
}

void StorageFileInputStream::BackUp(int count)
{
    if (count <= 0) return;
    // Limited to what was consumed: after 10 bytes, backing up 15 moves 10. The next read fetches
    // them again.
    const uint32_t n = std::min(uint32_t(count), m_nConsumed);
    m_pFile->Seek(m_pFile->Tell() - n);
    m_nConsumed -= n;
    m_nRemaining += n;
}

bool StorageFileInputStream::Skip(int count)
{
    if (count < 0 || uint32_t(count) > m_nRemaining) return false;
    m_pFile->Seek(m_pFile->Tell() + uint32_t(count));
    m_nConsumed += uint32_t(count);
    m_nRemaining -= uint32_t(count);
    return true;
}

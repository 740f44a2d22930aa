#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Storage {

// An open file of some storage. Readers size their reads from GetSize and
// never ask for more than the bytes left after the cursor.
class IStorageFile {
public:
    virtual uint32_t GetSize() = 0;
    virtual bool Read(void* pDest, uint32_t nCount) = 0;
    virtual uint32_t Tell() = 0;
    virtual void Seek(uint32_t nPos) = 0;
    // The bytes stay readable until FreeBuffer, the next ReadToBuffer or the
    // closing of the file; the cursor does not move.
    virtual const void* ReadToBuffer(uint32_t nCount) = 0;
    virtual void FreeBuffer() = 0;
    // The same for every name that opens this file ("A.DDS", "a.dds. "), and for no other file; empty when the
    // storage cannot tell.
    virtual std::string GetIdentity() { return std::string(); }
    // The path of the disk file it reads, for a reader that reads it apart from the storage (a worker thread: a
    // storage is for one thread); empty for a file held in memory.
    virtual std::wstring GetDiskPath() { return std::wstring(); }
    virtual ~IStorageFile() { }
};

// A place files are opened from by name. A file is closed through the storage
// that handed it out.
class IStorage {
public:
    virtual IStorageFile* OpenFile(const char* szName) = 0;
    virtual void CloseFile(IStorageFile* pFile) = 0;
    // Appends the names the pattern (a case-insensitive regular expression
    // that must cover the whole name) matches; a null vector only asks
    // whether there is a match.
    virtual bool FindFiles(const char* szPattern, std::vector<std::string>* pNames) = 0;
    // Where a storage of disk files would find the name, built from its folder and the name without a look at the
    // disk (a folder on a sleeping drive answers late): the caller reads it on a worker. Empty for a storage that
    // holds its files in memory, or a name it never serves.
    virtual std::wstring GetDiskPathOf(const char* szName)
    {
        (void)szName;
        return std::wstring();
    }
    // The caller read the file GetDiskPathOf named, apart from the storage: said as OpenFile would say it.
    virtual void TookDiskFile(const char* szName) { (void)szName; }
    // Seconds since 1970-01-01 UTC; 0 when no time is known.
    virtual int64_t GetModificationTime(const char* szName)
    {
        (void)szName;
        return 0;
    }
    virtual ~IStorage() { }
};

} // namespace Storage

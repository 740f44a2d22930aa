// Reading a whole file that anyone may put beside the program, with a cap on its size: a huge or sparse file is
// refused by its length before a byte is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CappedRead { Read, Missing, TooLarge, Failed };

// Reads the file whole into bytes when it holds at most maxBytes; size receives its length when it is there.
CappedRead ReadCappedFile(const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
        uint64_t* size = nullptr);

// The first of the paths that is there, read as ReadCappedFile reads it; which receives its index. Missing when none
// is: a storage's folders, searched in order on a worker.
CappedRead ReadFirstCappedFile(const std::vector<std::wstring>& paths, uint64_t maxBytes,
        std::vector<unsigned char>& bytes, uint64_t* size = nullptr, size_t* which = nullptr);

// The read ReadFirstCappedFile makes of each path (ReadCappedFile's shape); tests put in one that answers late, as a
// sleeping drive does. nullptr restores ReadCappedFile; returns the one before.
using CappedFileReader = CappedRead (*)(
        const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes, uint64_t* size);
CappedFileReader SetFirstCappedFileReader(CappedFileReader reader);

// Reads at most count bytes from the start of a file on disk (fewer when it is shorter). A device or a pipe is not
// read (Failed): a read of its first bytes might wait for ever.
CappedRead ReadFileHead(const std::wstring& path, size_t count, std::vector<unsigned char>& bytes);

// Why a file that is there was not read, in the log's words: "its 100 MB are more than 8 MB", "it could not be read".
std::string CappedReadFault(CappedRead result, uint64_t size, uint64_t maxBytes);

/*
 * Measures a file by seeking to its end with 64-bit offsets; a file that can't be opened counts as
 * not existing.
 */
#include "Utils/SystemUtils.h"

#include "Utils/WideText.h"

#include <cstdio>

uint64_t GetFileLength(const char* szPath, bool* pbExists)
{
    FILE* pFile = _wfopen(WideFromUtf8(szPath ? szPath : "").c_str(), L"rb");
    if (!pFile) {
        if (pbExists) *pbExists = false;
        return 0;
    }
    _fseeki64(pFile, 0, SEEK_END);
    const long long nLength = _ftelli64(pFile);
    fclose(pFile);
    if (pbExists) *pbExists = true;
    // A failed tell gives -1, reported as length 0.
    return nLength > 0 ? static_cast<uint64_t>(nLength) : 0;
}

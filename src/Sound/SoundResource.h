// Finds the RT_RCDATA resource a sound names: by the identifier's low 16 bits
// when it is not zero, else by the name; both readers and the music player
// decode the bytes in place.
#pragma once

#include <windows.h>

#include <cstddef>

struct SoundResourceBytes {
    HGLOBAL hGlobal = nullptr;
    const void* pData = nullptr;
    size_t nSize = 0;
};

// True when the program holds such a resource (the data may still fail to lock).
bool FindSoundResource(unsigned resourceId, const char* name, HRSRC* pFound);
// Loads and locks a found resource; false when the handle or the data is null.
bool LockSoundResource(HRSRC hResource, SoundResourceBytes* pBytes);

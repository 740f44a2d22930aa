// RT_RCDATA look-up and locking for the sound readers and the music player.
#include "Sound/SoundResource.h"

// Finds a raw-data resource in the running program and hands out its bytes in place, without a
// copy: FindSoundResource gives the handle that LockSoundResource takes. A nonzero id wins over
// the name.
bool FindSoundResource(unsigned resourceId, const char* name, HRSRC* pFound)
{
    HRSRC found = nullptr;
    if (resourceId != 0)
        found = FindResourceA(nullptr, MAKEINTRESOURCEA(resourceId & 0xFFFF), MAKEINTRESOURCEA(10)); // RT_RCDATA
    else if (name && *name)
        found = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));
    *pFound = found;
    return found != nullptr;
}

bool LockSoundResource(HRSRC hResource, SoundResourceBytes* pBytes)
{
    *pBytes = SoundResourceBytes();
    // Nothing is freed afterwards; the bytes stay mapped as long as the program's module.
    HGLOBAL hGlobal = LoadResource(nullptr, hResource);
    if (!hGlobal) return false;
    const void* data = LockResource(hGlobal);
    if (!data) return false;
    pBytes->hGlobal = hGlobal;
    pBytes->pData = data;
    pBytes->nSize = SizeofResource(nullptr, hResource);
    return true;
}

/*
 * Puts the program's resources into the search list at construction, and reaches the one shared
 * instance through an owning slot in g_StartupGlobals.
 */
#include "Utils/Storage/MainStorage.h"

#include "Utils/StartupGlobals.h"

namespace Storage {

CMainStorage::CMainStorage()
{
    AddStorage(&m_Resources, true);
}

CMainStorage* GetMainStorage()
{
    return g_StartupGlobals.MainStorage.GetOrCreate([] { return new CMainStorage; });
}

void SetMainStorage(CMainStorage* pStorage)
{
    // Set deletes the held object before storing the new one, so passing the current storage again
    // must not reach it.
    if (pStorage != g_StartupGlobals.MainStorage.Get()) g_StartupGlobals.MainStorage.Set(pStorage);
}

CMainStorage* PeekMainStorage()
{
    return g_StartupGlobals.MainStorage.Get();
}

} // namespace Storage

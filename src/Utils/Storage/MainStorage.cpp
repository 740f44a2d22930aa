#include "Utils/Storage/MainStorage.h"

#include "Utils/StartupGlobals.h"

namespace Storage {

CMainStorage::CMainStorage()
{
    AddStorage(&m_Resources, true);
}

CMainStorage* GetMainStorage()
{
    CStartupSingleton<CMainStorage>& Slot = g_StartupGlobals.MainStorage;
    return Slot.Get() ? Slot.Get() : Slot.Set(new CMainStorage);
}

void SetMainStorage(CMainStorage* pStorage)
{
    if (pStorage != g_StartupGlobals.MainStorage.Get()) g_StartupGlobals.MainStorage.Set(pStorage);
}

CMainStorage* PeekMainStorage()
{
    return g_StartupGlobals.MainStorage.Get();
}

} // namespace Storage

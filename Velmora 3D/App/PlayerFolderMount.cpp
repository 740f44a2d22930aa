// The player's folder in the main storage for as long as a mount lives: searched after the embedded resources.
#include "App/PlayerFolderMount.h"

#include "D3DApplication/d3dapp/D3DApp.h"
#include "Utils/Storage/MainStorage.h"

CPlayerFolderMount::CPlayerFolderMount()
{
    char folder[MAX_PATH] = {};
    CD3DApplication::GetModuleFolder(folder, sizeof(folder));
    if (!folder[0]) return;
    m_Folder.SetRoot(folder);
    Storage::GetMainStorage()->AddStorage(&m_Folder, false);
    m_bMounted = true;
}

CPlayerFolderMount::~CPlayerFolderMount()
{
    if (m_bMounted) Storage::GetMainStorage()->RemoveStorage(&m_Folder);
}

#include "Graphics/BufferManager.h"

#include "Utils/StartupGlobals.h"

template class CBufferManager<IDirect3DVertexBuffer9, DWORD, 4294967295u, 5000>;
template class CBufferManager<IDirect3DIndexBuffer9, D3DFORMAT, 1000000, 40000>;

CVertexBufferManager* CVertexBufferManager::Instance()
{
    CVertexBufferManager* manager = g_StartupGlobals.VertexBufferManager.Get();
    return manager ? manager : g_StartupGlobals.VertexBufferManager.Set(new CVertexBufferManager());
}

void CVertexBufferManager::DeleteInstance()
{
    g_StartupGlobals.VertexBufferManager.Reset();
}

CIndexBufferManager* CIndexBufferManager::Instance()
{
    CIndexBufferManager* manager = g_StartupGlobals.IndexBufferManager.Get();
    return manager ? manager : g_StartupGlobals.IndexBufferManager.Set(new CIndexBufferManager());
}

void CIndexBufferManager::DeleteInstance()
{
    g_StartupGlobals.IndexBufferManager.Reset();
}

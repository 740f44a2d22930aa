#include "Graphics/BufferManager.h"

#include "Utils/StartupGlobals.h"

template class CBufferManager<IDirect3DVertexBuffer9, DWORD, 4294967295u, 5000>;
template class CBufferManager<IDirect3DIndexBuffer9, D3DFORMAT, 1000000, 40000>;

CVertexBufferManager* CVertexBufferManager::Instance()
{
    return g_StartupGlobals.VertexBufferManager.GetOrCreate([] { return new CVertexBufferManager(); });
}

void CVertexBufferManager::DeleteInstance()
{
    g_StartupGlobals.VertexBufferManager.Reset();
}

CIndexBufferManager* CIndexBufferManager::Instance()
{
    return g_StartupGlobals.IndexBufferManager.GetOrCreate([] { return new CIndexBufferManager(); });
}

void CIndexBufferManager::DeleteInstance()
{
    g_StartupGlobals.IndexBufferManager.Reset();
}

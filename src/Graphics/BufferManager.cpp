/*
 * Owns the process's one vertex and one index buffer manager and compiles their shared template.
 * The two are independent: deleting one leaves the other's buffers placed.
 */
#include "Graphics/BufferManager.h"

#include "Utils/StartupGlobals.h"

// The arguments must equal those in the header's typedefs and base classes; other values would
// instantiate a different class.
template class CBufferManager<IDirect3DVertexBuffer9, DWORD, 4294967295u, 5000>;
template class CBufferManager<IDirect3DIndexBuffer9, D3DFORMAT, 1000000, 40000>;

namespace {

// The two pools, vertex first; built before the core services' process-wide objects, so deleted after the log.
struct CBufferPools {
    CStartupSingleton<CVertexBufferManager> Vertex;
    CStartupSingleton<CIndexBufferManager> Index;
};
CBufferPools g_BufferPools __attribute__((init_priority(kStartupOrderCore - 4)));

} // namespace

CVertexBufferManager* CVertexBufferManager::Instance()
{
    return g_BufferPools.Vertex.GetOrCreate([] { return new CVertexBufferManager(); });
}

void CVertexBufferManager::DeleteInstance()
{
    g_BufferPools.Vertex.Reset();
}

CIndexBufferManager* CIndexBufferManager::Instance()
{
    return g_BufferPools.Index.GetOrCreate([] { return new CIndexBufferManager(); });
}

void CIndexBufferManager::DeleteInstance()
{
    g_BufferPools.Index.Reset();
}

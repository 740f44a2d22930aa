// The shared depth-stencil surfaces of the render targets.
#include "Graphics/RenderToTexture/DepthStencilCache.h"

#include "Graphics/ResourceManager.h"

#include <vector>

namespace {

// The holder count covers the targets only; the cache's own reference on the surface is not part
// of it.
struct Entry {
    IDirect3DSurface9* surface;
    int holders;
};

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

// Forget tells the manager first, because it needs a live surface to subtract from its counters.
// Existing keeps a release at process exit from creating a manager.
void Forget(IDirect3DSurface9* surface)
{
    if (CResourceManager* manager = CResourceManager::Existing()) manager->OnDepthStencilSurfaceReleased(surface);
    surface->Release();
}

} // namespace

namespace DepthStencilCache {

IDirect3DSurface9* Find(UINT width, UINT height, D3DFORMAT format)
{
    for (Entry& entry : Entries()) {
        D3DSURFACE_DESC desc;
        if (FAILED(entry.surface->GetDesc(&desc))) continue;
        if (desc.Width == width && desc.Height == height && desc.Format == format) {
            entry.surface->AddRef();
            ++entry.holders;
            return entry.surface;
        }
    }
    return nullptr;
}

void Add(IDirect3DSurface9* surface)
{
    surface->AddRef();
    Entries().push_back({surface, 1});
}

// With one holder left there are two references: Forget drops the cache's, the last line the
// caller's. After Clear the surface has no entry, so just the caller's reference goes.
void Release(IDirect3DSurface9* surface)
{
    if (!surface) return;
    std::vector<Entry>& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->surface != surface) continue;
        if (--it->holders == 0) {
            entries.erase(it);
            Forget(surface);
        }
        break;
    }
    surface->Release();
}

void Clear()
{
    // The list is emptied before the surfaces are released, so no entry refers to a surface
    // already given up.
    std::vector<Entry> entries;
    entries.swap(Entries());
    for (const Entry& entry : entries) Forget(entry.surface);
}

size_t Size()
{
    return Entries().size();
}

} // namespace DepthStencilCache

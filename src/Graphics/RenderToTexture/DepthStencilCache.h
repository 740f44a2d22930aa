#pragma once

// The process-wide cache of depth-stencil surfaces that render targets of one
// size and format share. The cache holds a reference of its own to every
// surface and counts the targets that hold it: the last holder's release, or
// emptying the cache before a device reset, gives the surface back, so a
// released surface is never handed out again and none outlives a reset.
// Main thread only.

#include <windows.h>
#include <d3d9.h>

namespace DepthStencilCache {

// A cached surface of the size and format with one reference added for the
// caller, who becomes a holder; null when there is none.
IDirect3DSurface9* Find(UINT width, UINT height, D3DFORMAT format);
// Takes a newly created surface in; the creator becomes its first holder.
void Add(IDirect3DSurface9* surface);
// Releases a holder's reference; the last holder's release frees the surface.
void Release(IDirect3DSurface9* surface);
// Lets go of every cached surface (holders keep their own references).
void Clear();
size_t Size();

} // namespace DepthStencilCache

#pragma once

// Noting the device's render target and depth surface before a pass draws
// elsewhere, so the pass can put them back.

#include <windows.h>
#include <d3d9.h>

// Notes render target 0 in target and the depth surface in depth (null when
// the device has none) without holding a reference: the device holds its own
// while they are set, and the pass sets them back before letting go of its
// targets. When there is no render target, target is left as it was and the
// error returned.
HRESULT NoteCurrentTargets(IDirect3DDevice9* device, IDirect3DSurface9*& target, IDirect3DSurface9*& depth);

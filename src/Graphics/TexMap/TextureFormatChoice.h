// The texture format each map kind asks for: the first format of the kind's
// list (one list for 16-bit displays, one for the others) that the adapter
// offers for textures.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <functional>

enum class TextureFormatUse { Alpha, DiffuseAlpha, Opaque, LightMap };

// Whether adapter 0 offers the format for textures on its current display
// format. The refresh flag re-reads the display mode first.
bool CheckTextureFormat(IDirect3DDevice9* device, D3DFORMAT format, bool refresh);

// The choice itself: `accepts` answers for one format (with the refresh flag
// of its list entry). D3DFMT_UNKNOWN when none is accepted.
D3DFORMAT ChooseTextureFormat(TextureFormatUse use, bool sixteenBitDisplay,
        const std::function<bool(D3DFORMAT format, bool refresh)>& accepts);

// The choice for the device's display. D3DFMT_UNKNOWN when none fits.
D3DFORMAT ChooseAlphaTextureFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseDiffuseAlphaTextureFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseOpaqueTextureFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseLightMapTextureFormat(IDirect3DDevice9* device);

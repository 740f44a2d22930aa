// Texture format choice per map kind and display depth.
#include "Graphics/TexMap/TextureFormatChoice.h"

namespace {
// Picks a texture format by walking a preference list and returning the first entry that a
// predicate accepts. The Choose functions for a device select the list by the display's depth and
// use CheckTextureFormat as the predicate, which asks Direct3D about adapter 0.
// ChooseTextureFormat takes any predicate, so the choice itself needs no device. The display
// format is cached across calls, and an entry's refresh flag makes the check read it again.
struct Candidate {
    D3DFORMAT format;
    bool refresh;
};

const Candidate AlphaFormats16[] = {{D3DFMT_A4R4G4B4, false}, {D3DFMT_A8R3G3B2, false}, {D3DFMT_A8R8G8B8, false}};
const Candidate AlphaFormats[] = {{D3DFMT_A8R8G8B8, false}, {D3DFMT_A8R3G3B2, false}, {D3DFMT_A4R4G4B4, false}};
// Has no 32-bit entry, unlike the Alpha list for the same depth, so the result is D3DFMT_UNKNOWN
// when both formats are refused.
const Candidate DiffuseAlphaFormats16[] = {{D3DFMT_A4R4G4B4, false}, {D3DFMT_A8R3G3B2, false}};
const Candidate DiffuseAlphaFormats[] = {{D3DFMT_A8R8G8B8, false}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_A8R3G3B2, false}};
// Only the first entry refreshes; the entries after it are checked against the display format just
// read.
const Candidate OpaqueFormats16[]
        = {{D3DFMT_X8R8G8B8, true}, {D3DFMT_R5G6B5, false}, {D3DFMT_X1R5G5B5, false}, {D3DFMT_R3G3B2, false}};
const Candidate OpaqueFormats[] = {{D3DFMT_X8R8G8B8, false}, {D3DFMT_R8G8B8, false}, {D3DFMT_R5G6B5, false},
        {D3DFMT_X1R5G5B5, false}, {D3DFMT_R3G3B2, false}};
const Candidate LightMapFormats16[] = {{D3DFMT_A8R8G8B8, true}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_R5G6B5, false},
        {D3DFMT_X1R5G5B5, false}, {D3DFMT_R3G3B2, false}};
const Candidate LightMapFormats[] = {{D3DFMT_A8R8G8B8, false}, {D3DFMT_X8R8G8B8, false}};

// Taking the array by reference lets lists of different lengths share the code. Later entries are
// not asked about once one is accepted.
template <size_t N>
D3DFORMAT FirstAccepted(const Candidate (&list)[N], const std::function<bool(D3DFORMAT format, bool refresh)>& accepts)
{
    for (const Candidate& candidate : list)
        if (accepts(candidate.format, candidate.refresh)) return candidate.format;
    return D3DFMT_UNKNOWN;
}

// Only R5G6B5 counts as sixteen bits. A null device or a failed query gives false and so leads to
// the other lists.
bool IsSixteenBitDisplay(IDirect3DDevice9* device)
{
    D3DDISPLAYMODE mode = {};
    return device && SUCCEEDED(device->GetDisplayMode(0, &mode)) && mode.Format == D3DFMT_R5G6B5;
}

// With a null device CheckTextureFormat refuses each entry, so the result is D3DFMT_UNKNOWN.
D3DFORMAT ChooseForDevice(TextureFormatUse use, IDirect3DDevice9* device)
{
    return ChooseTextureFormat(use, IsSixteenBitDisplay(device),
            [device](D3DFORMAT format, bool refresh) { return CheckTextureFormat(device, format, refresh); });
}
} // namespace

bool CheckTextureFormat(IDirect3DDevice9* device, D3DFORMAT format, bool refresh)
{
    // The display format is read once and again on request; the Direct3D
    // object is asked for every check and never kept, so no stale object
    // outlives a device.
    static D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
    static bool haveDisplayFormat = false;
    if (!device) return false;
    IDirect3D9* d3d = nullptr;
    if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return false;
    if (!haveDisplayFormat || refresh) {
        D3DDISPLAYMODE mode = {};
        // A failed read leaves the flag false, so this call reports the format as not offered and
        // the next call reads the mode again, even without refresh.
        haveDisplayFormat = SUCCEEDED(d3d->GetAdapterDisplayMode(0, &mode));
        displayFormat = mode.Format;
    }
    const bool offered = haveDisplayFormat
            && SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, displayFormat, 0, D3DRTYPE_TEXTURE, format));
    // GetDirect3D added a reference, which has to be given back on each call.
    d3d->Release();
    return offered;
}

D3DFORMAT ChooseTextureFormat(TextureFormatUse use, bool sixteenBitDisplay,
        const std::function<bool(D3DFORMAT format, bool refresh)>& accepts)
{
    switch (use) {
    case TextureFormatUse::Alpha:
        return sixteenBitDisplay ? FirstAccepted(AlphaFormats16, accepts) : FirstAccepted(AlphaFormats, accepts);
    case TextureFormatUse::DiffuseAlpha:
        return sixteenBitDisplay ? FirstAccepted(DiffuseAlphaFormats16, accepts)
                                 : FirstAccepted(DiffuseAlphaFormats, accepts);
    case TextureFormatUse::Opaque:
        return sixteenBitDisplay ? FirstAccepted(OpaqueFormats16, accepts) : FirstAccepted(OpaqueFormats, accepts);
    case TextureFormatUse::LightMap:
        return sixteenBitDisplay ? FirstAccepted(LightMapFormats16, accepts) : FirstAccepted(LightMapFormats, accepts);
    }
    return D3DFMT_UNKNOWN;
}

D3DFORMAT ChooseAlphaTextureFormat(IDirect3DDevice9* device)
{
    return ChooseForDevice(TextureFormatUse::Alpha, device);
}

D3DFORMAT ChooseDiffuseAlphaTextureFormat(IDirect3DDevice9* device)
{
    return ChooseForDevice(TextureFormatUse::DiffuseAlpha, device);
}

D3DFORMAT ChooseOpaqueTextureFormat(IDirect3DDevice9* device)
{
    return ChooseForDevice(TextureFormatUse::Opaque, device);
}

D3DFORMAT ChooseLightMapTextureFormat(IDirect3DDevice9* device)
{
    return ChooseForDevice(TextureFormatUse::LightMap, device);
}

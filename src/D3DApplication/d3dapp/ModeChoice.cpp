// The framework's choices over Direct3D and its device list.
#include "D3DApplication/d3dapp/ModeChoice.h"

// Tries the candidates in table order and stops at the first that passes every test, so the order
// of the table is the order of preference. The output is written only on success; after false it
// still holds what the caller put there.
bool ChooseDepthStencilFormat(IDirect3D9* pD3D, UINT ordinal, D3DDEVTYPE deviceType, D3DFORMAT targetFormat,
        DWORD minDepthBits, DWORD minStencilBits, D3DFORMAT* pDepthStencilFormat)
{
    struct Candidate {
        D3DFORMAT format;
        DWORD maxDepthBits;   // usable when the wanted depth is at most this
        DWORD maxStencilBits; // and the wanted stencil at most this
    };
    static const Candidate kCandidates[] = {
            {D3DFMT_D32, 32, 0},
            {D3DFMT_D24X8, 24, 0},
            {D3DFMT_D24S8, 24, 8},
            {D3DFMT_D24X4S4, 24, 4},
            {D3DFMT_D16, 16, 0},
            {D3DFMT_D15S1, 15, 1},
    };
    for (const Candidate& candidate : kCandidates) {
        // A request for 24 depth and 8 stencil bits passes over D32 and D24X8, which hold no
        // stencil, and first asks Direct3D about D24S8. A request for 16 and 0 starts with D32.
        if (minDepthBits > candidate.maxDepthBits || minStencilBits > candidate.maxStencilBits) continue;
        if (FAILED(pD3D->CheckDeviceFormat(
                    ordinal, deviceType, targetFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate.format)))
            continue;
        // A format the device supports may still not work together with this render target, hence
        // the second question. The target format stands in for the adapter format in both calls.
        if (FAILED(pD3D->CheckDepthStencilMatch(ordinal, deviceType, targetFormat, targetFormat, candidate.format)))
            continue;
        *pDepthStencilFormat = candidate.format;
        return true;
    }
    return false;
}

// The index counts within the list of the device where the match was found, and the first device
// with a match wins. A result of 0 means either the first mode or no match.
DWORD FindModeInAdapter(const D3DAdapterInfo& info, DWORD width, DWORD height, D3DFORMAT format)
{
    for (DWORD d = 0; d < info.dwNumDevices; ++d) {
        const D3DDeviceInfo& device = info.devices[d];
        for (DWORD m = 0; m < device.dwNumModes; ++m) {
            const D3DModeInfo& mode = device.modes[m];
            if (mode.Width == width && mode.Height == height && mode.Format == format) return m;
        }
    }
    return 0;
}

DWORD FindLargestModeInAdapter(const D3DAdapterInfo& info)
{
    DWORD best = 0;
    DWORD bestWidth = 0;
    DWORD bestHeight = 0;
    for (DWORD d = 0; d < info.dwNumDevices; ++d) {
        const D3DDeviceInfo& device = info.devices[d];
        for (DWORD m = 0; m < device.dwNumModes; ++m) {
            const D3DModeInfo& mode = device.modes[m];
            // The best size carries over from one device to the next. After 800 x 600, a mode of
            // 1024 x 768 takes its place, while a second 1024 x 768 does not, so the earliest of
            // equal modes is kept.
            if (mode.Width > bestWidth && mode.Height > bestHeight) {
                best = m;
                bestWidth = mode.Width;
                bestHeight = mode.Height;
            }
        }
    }
    return best;
}

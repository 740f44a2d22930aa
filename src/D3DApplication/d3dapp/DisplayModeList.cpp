/*
 * Gathers the full-screen modes an adapter offers into the caller's lists and, as a separate step,
 * puts such a mode list into a fixed order; until that second step runs, the modes stand in
 * enumeration order.
 */
#include "D3DApplication/d3dapp/DisplayModeList.h"

#include "D3DApplication/d3dapp/D3DAppTables.h"

#include <algorithm>

void CollectDisplayModes(IDirect3D9* pD3D, UINT ordinal, D3DFORMAT desktopFormat, std::vector<DisplayModeEntry>& modes,
        std::vector<D3DFORMAT>& formats)
{
    modes.clear();
    // The desktop format is listed even when no mode collected below has it.
    formats.assign(1, desktopFormat);
    static const D3DFORMAT kBackBufferFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    for (D3DFORMAT format : kBackBufferFormats) {
        const UINT count = pD3D->GetAdapterModeCount(ordinal, format);
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode = {};
            if (FAILED(pD3D->EnumAdapterModes(ordinal, format, i, &mode))) continue;
            if (mode.Width < 640 || mode.Height < 480) continue;
            const bool known = std::any_of(modes.begin(), modes.end(), [&](const DisplayModeEntry& m) {
                return m.Width == mode.Width && m.Height == mode.Height && m.Format == mode.Format;
            });
            if (known) continue;
            // Once the list is full the enumeration runs on without adding to either list, so a
            // format first met after that point is missing from formats too.
            if (modes.size() >= kMaxCollectedModes) continue;
            modes.push_back({mode.Width, mode.Height, mode.Format});
            if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end()) formats.push_back(mode.Format);
        }
    }
}

void SortDisplayModes(std::vector<DisplayModeEntry>& modes)
{
    std::stable_sort(modes.begin(), modes.end(), [](const DisplayModeEntry& a, const DisplayModeEntry& b) {
        if (a.Width != b.Width) return a.Width < b.Width;
        if (a.Height != b.Height) return a.Height < b.Height;
        // At equal size D3DFMT_R5G6B5 (23) therefore comes before D3DFMT_X8R8G8B8 (22).
        return a.Format > b.Format;
    });
}

// The full-screen modes an adapter offers, as the device list keeps them.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <vector>

struct DisplayModeEntry {
    DWORD Width;
    DWORD Height;
    D3DFORMAT Format;
};

// Enumerates the adapter's modes in D3DFMT_R5G6B5, then D3DFMT_X8R8G8B8: modes below 640 x 480 are
// skipped, one entry per distinct size and format (refresh rates ignored), at most kMaxCollectedModes.
// `formats` receives the distinct formats met, starting with the desktop format.
void CollectDisplayModes(IDirect3D9* pD3D, UINT ordinal, D3DFORMAT desktopFormat, std::vector<DisplayModeEntry>& modes,
        std::vector<D3DFORMAT>& formats);

// Width ascending, then height ascending, then format value descending.
void SortDisplayModes(std::vector<DisplayModeEntry>& modes);

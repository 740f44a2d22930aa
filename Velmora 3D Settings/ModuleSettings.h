#pragma once
// The module's settings values: the defaults (partly chosen from the graphics
// adapter) put into the dialog's settings tree, and the save of the tree.
#include <windows.h>
#include <d3d9.h>

#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"

// What the defaults depend on.
struct AdapterFacts {
    unsigned nVideoMemoryMB = 0;
    // Pixel shader version as major * 10 + minor: 14, 20, 30 ...
    unsigned nPixelShaderLevel = 0;
    unsigned nVendorId = 0;
};

AdapterFacts MakeAdapterFacts(const D3DCAPS9& Caps, const D3DADAPTER_IDENTIFIER9& Identifier, DWORD nVideoMemoryBytes);

// Puts every default into the tree, replacing values of the same names: the
// product's of the shared table, then the adapter's choice of the others.
void PutModuleDefaults(CSettingsTree& Tree, const AdapterFacts& Facts);

// Shows the registry write-failure box owned by the window.
void ShowRegistryWriteError(HWND hOwner);

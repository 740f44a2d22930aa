#pragma once
// The module's settings values: the defaults (partly chosen from the graphics
// adapter) put into the dialog's settings tree, and the save of what changed.
#include <windows.h>
#include <d3d9.h>

#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"

#include <map>
#include <string>
#include <vector>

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

// The dialog's OK: writes under the key the values of the tree whose text is not what it was when loaded (Loaded,
// CSettingsTree::ValueTexts then), and those of Shown (the names the dialog shows) that the key lacks, so that the
// player runs on what the dialog showed. Every other value of the key, a newer version's, an administrator's or one
// the dialog does not show, stays byte for byte. False when a write failed.
bool SaveChangedSettings(const CSettingsTree& Tree, const std::map<std::string, std::string>& Loaded,
        const std::vector<std::string>& Shown, const std::string& strKey);

// Shows the registry write-failure box owned by the window.
void ShowRegistryWriteError(HWND hOwner);

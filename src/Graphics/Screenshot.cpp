/*
 * Copies the front buffer into a scratch surface and lets D3DX write it as a JPEG. Screenshot
 * settles the file name first, asking GetScreenshotFileName for one only when the caller gave
 * none, then sizes the surface from the adapter's display mode. Paths are UTF-8 strings here and
 * are widened just before each file call.
 */
#include "Graphics/Screenshot.h"
#include "Utils/SafeRelease.h"
#include "Utils/WideText.h"

#include <d3dx9.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>

namespace {

bool FileExists(const std::string& path)
{
    // A folder of that name counts as existing too, and so does a name whose file cannot be
    // opened, because only the directory entry is looked up.
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(WideFromUtf8(path).c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE) return false;
    FindClose(hFind);
    return true;
}

} // namespace

std::string GetScreenshotFileName(const char* namePrefix)
{
    // The user's own folder, whatever script the profile's name is in.
    PWSTR pictures = nullptr;
    std::string folder = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures))
            ? Utf8FromWide(pictures) + "\\"
            : std::string("C:\\");
    // Freed on both outcomes: the shell requires it even after a failed call, and CoTaskMemFree
    // accepts null.
    CoTaskMemFree(pictures);
    const std::string base = folder + (namePrefix ? namePrefix : "");
    std::string candidate;
    for (int number = 1; number <= 999; ++number) {
        char suffix[32];
        // The number is padded to two digits and widens by itself: 1 gives "01", 100 gives "100".
        std::snprintf(suffix, sizeof(suffix), " Screenshot %02i.jpg", number);
        candidate = base + suffix;
        if (!FileExists(candidate)) break;
    }
    return candidate;
}

void ThrowScreenshotWriteError(const char* path)
{
    throw std::runtime_error(
            std::string("Function \"Screenshot\": Could not write all data to file \"") + path + "\".");
}

int Screenshot(UINT adapterOrdinal, bool useSwapChainIndex, IDirect3DDevice9* pDevice, const char* namePrefix,
        const char* fileName)
{
    if (!pDevice) throw std::invalid_argument("Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.");
    const std::string path = fileName ? std::string(fileName) : GetScreenshotFileName(namePrefix);

    // GetFrontBufferData delivers the whole screen in A8R8G8B8 even for a windowed device, so the
    // surface takes the display mode's size and not the back buffer's.
    D3DDISPLAYMODE mode = {};
    IDirect3D9* pD3D = nullptr;
    if (SUCCEEDED(pDevice->GetDirect3D(&pD3D)) && pD3D) {
        pD3D->GetAdapterDisplayMode(adapterOrdinal, &mode);
        SafeRelease(pD3D);
    }

    IDirect3DSurface9* pSurface = nullptr;
    if (FAILED(pDevice->CreateOffscreenPlainSurface(
                mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &pSurface, nullptr)))
        throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::CreateOffscreenPlainSurface failed.");
    if (FAILED(pDevice->GetFrontBufferData(useSwapChainIndex ? adapterOrdinal : 0, pSurface))) {
        // Each throw after the surface exists must release it first, since no destructor does.
        SafeRelease(pSurface);
        throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.");
    }
    if (FAILED(D3DXSaveSurfaceToFileW(WideFromUtf8(path).c_str(), D3DXIFF_JPG, pSurface, nullptr, nullptr))) {
        SafeRelease(pSurface);
        throw std::runtime_error("Function \"Screenshot\": The file \"" + path + "\" could not be created.");
    }
    SafeRelease(pSurface);
    return 0;
}

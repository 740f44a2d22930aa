// The environment cube map beside the player ("Environment.dds"): read through the main storage by its own path,
// checked against its size, and what passes decoded by Direct3D into a cube texture on a device made once.

#include "FuzzTarget.h"

#include "App/EnvironmentMapFile.h"

#include <windows.h>

namespace TargetEnvironmentMap {

IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* device = [] {
        IDirect3DDevice9* made = nullptr;
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d) return made;
        HWND window = CreateWindowA("STATIC", "fuzz environment map", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                GetModuleHandleA(nullptr), nullptr);
        D3DPRESENT_PARAMETERS params = {};
        params.Windowed = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.hDeviceWindow = window;
        if (FAILED(d3d->CreateDevice(
                    D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &made)))
            made = nullptr;
        return made;
    }();
    return device;
}

void Run(const std::string& input)
{
    Fuzz::WriteInputToStorage(input, PlayerDataFiles::kEnvironmentMapFile);
    const std::vector<unsigned char> data = ReadEnvironmentMapFile();
    if (data.empty()) return;
    if (IDirect3DCubeTexture9* texture = CreateEnvironmentMap(Device(), data)) texture->Release();
}

const Fuzz::Registration Registered({"environment-map", Fuzz::Format::Binary, {}, Run,
        {"DDS ", "DXT1", "DXT5", "DX10", std::string("\x00\xFE\x00\x00", 4), std::string("\xFF\xFF\xFF\xFF", 4)},
        256 * 1024});

} // namespace TargetEnvironmentMap

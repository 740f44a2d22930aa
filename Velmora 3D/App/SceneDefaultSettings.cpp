/*
 * Sorts a machine by shader version, vendor and video memory into a quality level and display
 * mode, starting from 1024x768 in 32-bit colour.
 */
#include "App/SceneDefaultSettings.h"

#include <d3d9.h>

namespace {

constexpr DWORD kVendorNvidia = 0x10DE;
constexpr DWORD kVendorAti = 0x1002;

} // namespace

SceneDefaults ChooseSceneDefaults(const MachineMeasures& machine)
{
    SceneDefaults defaults = {0, 0, 1024, 768, D3DFMT_X8R8G8B8};
    const unsigned memory = machine.videoMemoryMiB;
    const bool capable = machine.pixelShader >= 30
            || ((machine.vendorId == kVendorNvidia || machine.vendorId == kVendorAti) && machine.pixelShader >= 20);
    if (!capable) {
        if (machine.pixelShader >= 14 && memory > 64) defaults.graphicsQuality = 1;
        defaults.modeWidth = 800;
        defaults.modeHeight = 600;
    } else if (memory > 256) {
        // The memory bounds are exclusive: 512 MiB with 8192-wide textures gives 4, while exactly
        // 256 MiB falls to the next branch and gives 3.
        defaults.graphicsQuality = machine.maxTextureWidth >= 8192 ? 4 : 3;
        defaults.useDesktopRes = 1;
    } else if (memory > 128) {
        defaults.graphicsQuality = 3;
        defaults.useDesktopRes = 1;
    } else if (memory > 64) {
        defaults.graphicsQuality = 2;
    } else {
        defaults.graphicsQuality = 1;
    }
    // Independent of the branches above; unmeasured memory counts as 0, so it also selects the
    // 16-bit format.
    if (memory < 16) defaults.modeFormat = D3DFMT_R5G6B5;
    return defaults;
}

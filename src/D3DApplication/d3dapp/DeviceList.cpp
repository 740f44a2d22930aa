// The adapter table over the Direct3D seam.
#include "D3DApplication/d3dapp/DeviceList.h"

#include "D3DApplication/d3dapp/DisplayModeList.h"
#include "D3DApplication/d3dapp/ModeChoice.h"

#include <cstring>
#include <vector>

namespace {

// What a back-buffer format needs to run on the device: the behaviour the application confirmed and, when a depth
// buffer is wanted, a depth-stencil format.
struct FormatSupport {
    // Stays false until every check has passed, so each early return of CheckFormat hands back an
    // unusable format.
    bool usable = false;
    DWORD behaviour = 0;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
};

// Tests one format in order: Direct3D's own answer, the application's consent to a
// vertex-processing behaviour, then the depth format. The first failure ends the test.
FormatSupport CheckFormat(
        IDirect3D9* pD3D, UINT ordinal, D3DDeviceInfo& device, D3DFORMAT format, const DeviceRequirements& requirements)
{
    FormatSupport support;
    // The same format serves as display and back buffer, and FALSE asks about full-screen use.
    if (FAILED(pD3D->CheckDeviceType(ordinal, device.DeviceType, format, format, FALSE))) return support;
    DWORD behaviour = 0;
    bool confirmed = false;
    const bool hardwareTnL = (device.d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    // Hardware processing is put to the application only if the device has it and, where required,
    // vertex shaders too: with hwVpNeedsVertexShaders set, a vertex shader version of 0.0 goes
    // straight to software.
    if (hardwareTnL
            && (!requirements.hwVpNeedsVertexShaders
                    || D3DSHADER_VERSION_MAJOR(device.d3dCaps.VertexShaderVersion) > 0)) {
        behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        confirmed = SUCCEEDED(requirements.confirmDevice(&device.d3dCaps, behaviour, format));
    }
    // Reached both when hardware was not offered and when the application refused it, so
    // confirmDevice can be called twice for one format.
    if (!confirmed) {
        behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        confirmed = SUCCEEDED(requirements.confirmDevice(&device.d3dCaps, behaviour, format));
    }
    if (!confirmed) return support;
    if (requirements.useDepthBuffer
            && !ChooseDepthStencilFormat(pD3D, ordinal, device.DeviceType, format, requirements.minDepthBits,
                    requirements.minStencilBits, &support.depthFormat))
        return support;
    support.usable = true;
    support.behaviour = behaviour;
    return support;
}

// Fills the adapter's one HAL device; true when it runs at least one mode.
bool FillAdapter(IDirect3D9* pD3D, UINT ordinal, const DeviceRequirements& requirements, D3DAdapterInfo& adapter,
        std::vector<DisplayModeEntry>& modes, std::vector<D3DFORMAT>& formats)
{
    // The slot may hold the remains of an adapter that was turned down before; clearing it also
    // starts dwNumModes at 0 for the appending below.
    std::memset(&adapter, 0, sizeof(adapter));
    adapter.nOrdinal = ordinal;
    pD3D->GetAdapterIdentifier(ordinal, 0, &adapter.d3dAdapterIdentifier);
    pD3D->GetAdapterDisplayMode(ordinal, &adapter.d3ddmDesktop);

    CollectDisplayModes(pD3D, ordinal, adapter.d3ddmDesktop.Format, modes, formats);
    SortDisplayModes(modes);

    D3DDeviceInfo& device = adapter.devices[0];
    device.DeviceType = D3DDEVTYPE_HAL;
    device.strDesc = "HAL";
    pD3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &device.d3dCaps);
    // Brings the version to the scale of the requirement: 2.0 becomes 20, so a minimum of 30
    // rejects it.
    const DWORD pixelShaderVersion = D3DSHADER_VERSION_MAJOR(device.d3dCaps.PixelShaderVersion) * 10
            + D3DSHADER_VERSION_MINOR(device.d3dCaps.PixelShaderVersion);
    if (pixelShaderVersion < requirements.minPixelShaderVersion) return false;

    // Runs parallel to formats, index for index. The checks are made once per format, not once for
    // each mode that uses it.
    std::vector<FormatSupport> support;
    support.reserve(formats.size());
    for (D3DFORMAT format : formats) support.push_back(CheckFormat(pD3D, ordinal, device, format, requirements));

    for (const DisplayModeEntry& mode : modes) {
        for (size_t f = 0; f < formats.size(); ++f) {
            if (!support[f].usable || formats[f] != mode.Format) continue;
            // Leaves only the inner loop; with the table full, the remaining modes pass through
            // without being added.
            if (device.dwNumModes >= kMaxModesPerDevice) break;
            D3DModeInfo& entry = device.modes[device.dwNumModes++];
            entry.Width = mode.Width;
            entry.Height = mode.Height;
            entry.Format = mode.Format;
            entry.dwBehavior = support[f].behaviour;
            entry.DepthStencilFormat = support[f].depthFormat;
        }
    }

    // The desktop format comes first in the list: the device can run in a window only in that format.
    if (support[0].usable) {
        device.bCanDoWindowed = true;
        device.bWindowed = true;
    }
    if (device.dwNumModes > 0) adapter.dwNumDevices = 1;
    return adapter.dwNumDevices > 0;
}

} // namespace

// Accepted adapters are packed without gaps: if ordinal 0 is rejected and ordinal 1 accepted,
// adapters[0] has nOrdinal 1. Entries from the returned count onwards must not be used, as a
// rejected adapter may have left data there.
DWORD BuildAdapterTable(
        IDirect3D9* pD3D, const DeviceRequirements& requirements, D3DAdapterInfo (&adapters)[kMaxAdapters])
{
    DWORD count = 0;
    const UINT adapterCount = pD3D->GetAdapterCount();
    std::vector<DisplayModeEntry> modes;
    std::vector<D3DFORMAT> formats;
    for (UINT ordinal = 0; ordinal < adapterCount && count < kMaxAdapters; ++ordinal) {
        if (FillAdapter(pD3D, ordinal, requirements, adapters[count], modes, formats)) ++count;
    }
    if (count == 0) return 0;

    D3DDISPLAYMODE current = {};
    // Direct3D wants the stored ordinal here, since table index 0 need not be adapter 0.
    pD3D->GetAdapterDisplayMode(adapters[0].nOrdinal, &current);
    adapters[0].dwCurrentDevice = 0;
    D3DDeviceInfo& device = adapters[0].devices[0];
    device.dwCurrentMode = FindModeInAdapter(adapters[0], current.Width, current.Height, current.Format);
    // An index outside the list means that the current mode is not in it. Mode 0 exists, because
    // only adapters with at least one mode are counted.
    if (device.dwCurrentMode >= device.dwNumModes) device.dwCurrentMode = 0;
    return count;
}

// The name must match exactly, including case, and the first match wins.
int FindAdapterInTable(const D3DAdapterInfo* adapters, DWORD numAdapters, const char* deviceName)
{
    for (DWORD a = 0; a < numAdapters; ++a) {
        if (std::strcmp(adapters[a].d3dAdapterIdentifier.DeviceName, deviceName) == 0) return static_cast<int>(a);
    }
    return -1;
}

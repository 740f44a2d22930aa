// The adapter's part of the start-up log.
#include "D3DApplication/d3dapp/AdapterLog.h"

#include "D3DApplication/d3dapp/SystemInfo.h"
#include "Utils/Log.h"

// Unpacks the driver's 64-bit version, which holds four 16-bit numbers, two in each half. A
// HighPart of 0x0009000F with a LowPart of 0x000B0ABC gives product 9, version 15.11 and build
// 2748.
void LogAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& identifier, UINT64 videoMemoryBytes)
{
    const DWORD high = static_cast<DWORD>(identifier.DriverVersion.HighPart);
    const DWORD low = identifier.DriverVersion.LowPart;
    LogPrintf(&MainLog, "Adapter description: %s\n", identifier.Description);
    // The shift divides by 1048576 and drops the remainder, so one byte short of 1536 MB is logged
    // as 1535MB.
    LogPrintf(&MainLog, "Free video memory: %uMB\n", static_cast<unsigned>(videoMemoryBytes >> 20));
    // Each identifier is written in decimal and then in hexadecimal, so 0x1234 reads 4660(1234).
    LogPrintf(&MainLog, "Chipset VendorId: %u(%x)\n", static_cast<unsigned>(identifier.VendorId),
            static_cast<unsigned>(identifier.VendorId));
    LogPrintf(&MainLog, "Chipset DeviceId: %u(%x)\n", static_cast<unsigned>(identifier.DeviceId),
            static_cast<unsigned>(identifier.DeviceId));
    LogPrintf(&MainLog, "Chipset SubSysId: %u(%x)\n", static_cast<unsigned>(identifier.SubSysId),
            static_cast<unsigned>(identifier.SubSysId));
    LogPrintf(&MainLog, "Chipset Revision: %u(%x)\n", static_cast<unsigned>(identifier.Revision),
            static_cast<unsigned>(identifier.Revision));
    LogPrintf(&MainLog, "Driver description: %s\n", identifier.Driver);
    LogPrintf(&MainLog, "Driver WHQLLevel: %u\n", static_cast<unsigned>(identifier.WHQLLevel));
    LogPrintf(&MainLog, "Product ID: %u\n", static_cast<unsigned>(HIWORD(high)));
    LogPrintf(&MainLog, "Version: %u.%u\n", static_cast<unsigned>(LOWORD(high)), static_cast<unsigned>(HIWORD(low)));
    LogPrintf(&MainLog, "Build: %u\n", static_cast<unsigned>(LOWORD(low)));
}

// Asks the runtime about each listed format in turn, for ordinal 0 only, and logs those it
// accepts. The return value is 0 when none is accepted, and pD3D must not be null.
DWORD LogSupportedTextureFormats(IDirect3D9* pD3D, D3DFORMAT adapterFormat, DWORD usage)
{
    // The order here is the order of the lines in the log. A format missing from this table is
    // never asked about, even if the device supports it.
    static const D3DFORMAT kTextureFormats[] = {
            D3DFMT_R8G8B8,
            D3DFMT_A8R8G8B8,
            D3DFMT_X8R8G8B8,
            D3DFMT_R5G6B5,
            D3DFMT_X1R5G5B5,
            D3DFMT_A1R5G5B5,
            D3DFMT_A4R4G4B4,
            D3DFMT_R3G3B2,
            D3DFMT_A8,
            D3DFMT_A8R3G3B2,
            D3DFMT_X4R4G4B4,
            D3DFMT_A8P8,
            D3DFMT_P8,
            D3DFMT_L8,
            D3DFMT_A8L8,
            D3DFMT_A4L4,
            D3DFMT_V8U8,
            D3DFMT_L6V5U5,
            D3DFMT_X8L8V8U8,
            D3DFMT_Q8W8V8U8,
            D3DFMT_V16U16,
            D3DFMT_UYVY,
            D3DFMT_YUY2,
            D3DFMT_DXT1,
            D3DFMT_DXT2,
            D3DFMT_DXT3,
            D3DFMT_DXT4,
            D3DFMT_DXT5,
    };
    DWORD count = 0;
    for (D3DFORMAT format : kTextureFormats) {
        // The usage goes through unchanged: 0 asks about plain textures, D3DUSAGE_RENDERTARGET
        // about textures that can be drawn to. A refusal is an expected answer and only leaves the
        // format out.
        if (SUCCEEDED(pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage, D3DRTYPE_TEXTURE, format))) {
            LogPrintf(&MainLog, "%s\n", GetFormatName(format));
            ++count;
        }
    }
    return count;
}

// Works as LogSupportedTextureFormats does, but with the usage fixed to depth-stencil and the
// resource type a surface. Acceptance here covers the display format only; whether a depth format
// goes with a given render target is a separate Direct3D check.
DWORD LogSupportedDepthFormats(IDirect3D9* pD3D, D3DFORMAT adapterFormat)
{
    static const D3DFORMAT kDepthFormats[] = {
            D3DFMT_D16_LOCKABLE,
            D3DFMT_D32,
            D3DFMT_D15S1,
            D3DFMT_D24S8,
            D3DFMT_D16,
            D3DFMT_D24X8,
            D3DFMT_D24X4S4,
            D3DFMT_D32F_LOCKABLE,
            D3DFMT_D24FS8,
    };
    // Counts accepted formats, not the table's entries.
    DWORD count = 0;
    for (D3DFORMAT format : kDepthFormats) {
        if (SUCCEEDED(pD3D->CheckDeviceFormat(
                    0, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format))) {
            LogPrintf(&MainLog, "%s\n", GetFormatName(format));
            ++count;
        }
    }
    return count;
}

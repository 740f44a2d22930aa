// The description of the machine that the start-up log carries.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/d3dapp/PowerProfile.h"
#include "D3DApplication/d3dapp/AdapterLog.h"
#include "D3DApplication/d3dapp/SystemInfo.h"
#include "Utils/Log.h"
#include "Utils/SystemUtils.h"
#include "Utils/Timer.h"

#include <cpuid.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The record CallNtPowerInformation(ProcessorInformation) fills per logical processor.
struct ProcessorPowerInformation {
    // The system call writes straight into an array of these, so the order, the types and the size
    // (six ULONGs, 24 bytes) must stay as they are, even for the members that are not read here.
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

// Logs the CPU's names on one line and its features on the next, all taken from the CPUID
// instruction. A leaf is read only when the processor reports it, and what can't be read stays
// empty or zero, so both lines are written in any case.
void LogProcessor()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    char vendor[13] = {};
    // Leaf 0 returns the twelve vendor letters in the register order EBX, EDX, ECX: "Genu",
    // "ineI", "ntel" gives "GenuineIntel". The thirteenth byte stays zero and ends the string.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        std::memcpy(vendor + 0, &ebx, 4);
        std::memcpy(vendor + 4, &edx, 4);
        std::memcpy(vendor + 8, &ecx, 4);
    }

    std::string brand;
    // Extended leaves have a range of their own, and this gives its upper end, or 0 without CPUID
    // support. The brand text needs the leaves 0x80000002 to 0x80000004, so the last of them must
    // be in range.
    const unsigned highestExtended = __get_cpuid_max(0x80000000u, nullptr);
    if (highestExtended >= 0x80000004u) {
        // Three leaves of four registers give 3 x 16 = 48 characters; the extra byte keeps the
        // text terminated even if the processor fills all 48.
        char text[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned regs[4] = {};
            __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
            std::memcpy(text + leaf * 16, regs, 16);
        }
        // The assignment stops at the first zero byte, so only padding by spaces is left to trim.
        brand = text;
        while (!brand.empty() && brand.back() == ' ') brand.pop_back();
    }
    if (!brand.empty())
        LogPrintf(&MainLog, "CPU: %s (%s)\n", brand.c_str(), vendor);
    else
        LogPrintf(&MainLog, "CPU: %s\n", vendor);

    // The masks stay zero when their leaf is missing, so no feature bit is then passed on as set.
    unsigned leaf1Ecx = 0, leaf1Edx = 0, extendedEdx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        leaf1Ecx = ecx;
        leaf1Edx = edx;
    }
    // The range check comes first, and only a successful read reaches the mask; the shared
    // registers may still hold values from an earlier leaf.
    if (highestExtended >= 0x80000001u && __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) extendedEdx = edx;
    LogPrintf(&MainLog, " features: %s\n", DescribeCpuFeatures(vendor, leaf1Ecx, leaf1Edx, extendedEdx).c_str());
}

// Logs the current and the maximum clock of each logical processor as the power manager reports
// them; a failed call leaves one error line instead.
void LogProcessorClocks()
{
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    // The call needs room for one record per logical processor and fails on a shorter buffer: 8
    // processors take 8 x 24 = 192 bytes. At least one element keeps the buffer pointer usable.
    std::vector<ProcessorPowerInformation> processors(info.dwNumberOfProcessors ? info.dwNumberOfProcessors : 1);
    const ULONG bytes = static_cast<ULONG>(processors.size() * sizeof(ProcessorPowerInformation));
    const LONG status = CallNtPowerInformation(ProcessorInformation, nullptr, 0, processors.data(), bytes);
    // The result is an NTSTATUS, where zero is success, and not a Win32 error code; hence the
    // hexadecimal output and no GetLastError.
    if (status != 0) {
        LogPrintf(&MainLog, "CallNtPowerInformation call failed (error: %x).\n", static_cast<unsigned>(status));
        return;
    }
    for (size_t i = 0; i < processors.size(); ++i) {
        LogPrintf(&MainLog, " core %i frequency: current %u Mhz, maximum %u Mhz\n", static_cast<int>(i),
                static_cast<unsigned>(processors[i].CurrentMhz), static_cast<unsigned>(processors[i].MaxMhz));
    }
}

} // namespace

// Obtains the CPU speed itself, then hands over to the overload that writes the whole description.
void CD3DApplication::LogSystemInfo()
{
    LogSystemInfo(GetCpuSpeedMHz());
}

// Takes the speed from the caller, so a value already at hand can be logged without another call
// to GetCpuSpeedMHz.
void CD3DApplication::LogSystemInfo(int cpuMHz)
{
    SYSTEMTIME now = {};
    Clock::GetLocalTime(&now);
    // The number between the year and the hour is the day of the week, counted from 0 for Sunday.
    LogPrintf(&MainLog, "Local date/time: %02u.%02u.%02u %02u %02u:%02u:%02u\n", now.wDay, now.wMonth, now.wYear,
            now.wDayOfWeek, now.wHour, now.wMinute, now.wSecond);

    LogProcessor();
    LogProcessorClocks();
    LogPrintf(&MainLog, "CPU ~ %i Mhz.\n", cpuMHz);
    LogPrintf(&MainLog, "%s\n", GetOSDescription().c_str());
    LogPrintf(&MainLog, "User has administrative rights: %s\n", IsUserAdmin() ? "yes" : "no");

    // Each setting is logged only if its query succeeds, so a missing line means that the value is
    // unknown, not that it is off or zero. The timeout is in seconds.
    BOOL active = FALSE;
    if (SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0))
        LogPrintf(&MainLog, "Screensaver active: %s\n", active ? "yes" : "no");
    int timeout = 0;
    if (SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0))
        LogPrintf(&MainLog, "Screensaver timeout: %i\n", timeout);
}

// The memory figure is not part of the Direct3D identifier, so it is fetched separately and passed
// along.
void CD3DApplication::LogAdapterInfo(const D3DADAPTER_IDENTIFIER9& identifier)
{
    LogAdapterIdentifier(identifier, GetTotalVideoMemory());
}

// Writes the caps held in m_d3dCaps and does not query the device, so they must have been filled
// before the call.
void CD3DApplication::LogDeviceCaps()
{
    const D3DCAPS9& c = m_d3dCaps;
// The macros turn the member's name into the log label, so label and value can't drift apart; a
// nested member such as VS20Caps.Caps keeps its full path. The casts match each value to its
// printf format.
#define LOG_UNSIGNED(field) LogPrintf(&MainLog, #field " = %u\n", static_cast<unsigned>(c.field))
#define LOG_SIGNED(field) LogPrintf(&MainLog, #field " = %i\n", static_cast<int>(c.field))
#define LOG_FLOAT(field) LogPrintf(&MainLog, #field " = %f\n", static_cast<double>(c.field))
    LOG_UNSIGNED(Caps);
    LOG_UNSIGNED(Caps2);
    LOG_UNSIGNED(Caps3);
    LOG_UNSIGNED(CursorCaps);
    LOG_UNSIGNED(DevCaps);
    LOG_UNSIGNED(PrimitiveMiscCaps);
    LOG_UNSIGNED(RasterCaps);
    LOG_UNSIGNED(ZCmpCaps);
    LOG_UNSIGNED(SrcBlendCaps);
    LOG_UNSIGNED(DestBlendCaps);
    LOG_UNSIGNED(AlphaCmpCaps);
    LOG_UNSIGNED(ShadeCaps);
    LOG_UNSIGNED(TextureCaps);
    LOG_UNSIGNED(TextureFilterCaps);
    LOG_UNSIGNED(CubeTextureFilterCaps);
    LOG_UNSIGNED(VolumeTextureFilterCaps);
    LOG_UNSIGNED(TextureAddressCaps);
    LOG_UNSIGNED(VolumeTextureAddressCaps);
    LOG_UNSIGNED(LineCaps);
    LOG_UNSIGNED(MaxTextureWidth);
    LOG_UNSIGNED(MaxTextureHeight);
    LOG_UNSIGNED(MaxVolumeExtent);
    LOG_UNSIGNED(MaxTextureRepeat);
    LOG_UNSIGNED(MaxTextureAspectRatio);
    LOG_UNSIGNED(MaxAnisotropy);
    LOG_FLOAT(MaxVertexW);
    LogPrintf(&MainLog, "GuardBand Left,Top,Right,Botton = %f,%f,%f,%f\n", static_cast<double>(c.GuardBandLeft),
            static_cast<double>(c.GuardBandTop), static_cast<double>(c.GuardBandRight),
            static_cast<double>(c.GuardBandBottom));
    LOG_FLOAT(ExtentsAdjust);
    LOG_UNSIGNED(StencilCaps);
    LOG_UNSIGNED(FVFCaps);
    LOG_UNSIGNED(TextureOpCaps);
    LOG_UNSIGNED(MaxTextureBlendStages);
    LOG_UNSIGNED(MaxSimultaneousTextures);
    LOG_UNSIGNED(VertexProcessingCaps);
    LOG_UNSIGNED(MaxActiveLights);
    LOG_UNSIGNED(MaxUserClipPlanes);
    LOG_UNSIGNED(MaxVertexBlendMatrices);
    LOG_UNSIGNED(MaxVertexBlendMatrixIndex);
    LOG_UNSIGNED(MaxPointSize);
    LOG_UNSIGNED(MaxPrimitiveCount);
    LOG_UNSIGNED(MaxVertexIndex);
    LOG_UNSIGNED(MaxStreams);
    LOG_UNSIGNED(MaxStreamStride);
    // The version packs the major number in the second-lowest byte and the minor in the lowest:
    // 0xFFFE0300 is logged as 3.0.
    LogPrintf(&MainLog, "VertexShaderVersion = %u.%u\n",
            static_cast<unsigned>(D3DSHADER_VERSION_MAJOR(c.VertexShaderVersion)),
            static_cast<unsigned>(D3DSHADER_VERSION_MINOR(c.VertexShaderVersion)));
    LOG_UNSIGNED(MaxVertexShaderConst);
    LogPrintf(&MainLog, "PixelShaderVersion = %u.%u\n",
            static_cast<unsigned>(D3DSHADER_VERSION_MAJOR(c.PixelShaderVersion)),
            static_cast<unsigned>(D3DSHADER_VERSION_MINOR(c.PixelShaderVersion)));
    LOG_FLOAT(PixelShader1xMaxValue);
    LOG_UNSIGNED(DevCaps2);
    LOG_UNSIGNED(MasterAdapterOrdinal);
    LOG_UNSIGNED(AdapterOrdinalInGroup);
    LOG_UNSIGNED(NumberOfAdaptersInGroup);
    LOG_UNSIGNED(DeclTypes);
    LOG_UNSIGNED(NumSimultaneousRTs);
    LOG_UNSIGNED(StretchRectFilterCaps);
    LOG_UNSIGNED(VS20Caps.Caps);
    LOG_SIGNED(VS20Caps.DynamicFlowControlDepth);
    LOG_SIGNED(VS20Caps.NumTemps);
    LOG_SIGNED(VS20Caps.StaticFlowControlDepth);
    LOG_UNSIGNED(PS20Caps.Caps);
    LOG_SIGNED(PS20Caps.DynamicFlowControlDepth);
    LOG_SIGNED(PS20Caps.NumTemps);
    LOG_SIGNED(PS20Caps.StaticFlowControlDepth);
    LOG_SIGNED(PS20Caps.NumInstructionSlots);
    LOG_UNSIGNED(VertexTextureFilterCaps);
    LOG_UNSIGNED(MaxVShaderInstructionsExecuted);
    LOG_UNSIGNED(MaxPShaderInstructionsExecuted);
    LOG_UNSIGNED(MaxVertexShader30InstructionSlots);
    LOG_UNSIGNED(MaxPixelShader30InstructionSlots);
#undef LOG_UNSIGNED
#undef LOG_SIGNED
#undef LOG_FLOAT
    LogPrintf(&MainLog, "\n");
}

// Without a Direct3D object nothing is logged and the result is 0.
DWORD CD3DApplication::LogTextureFormats(D3DFORMAT adapterFormat, DWORD usage)
{
    return m_pD3D ? LogSupportedTextureFormats(m_pD3D, adapterFormat, usage) : 0;
}

DWORD CD3DApplication::LogDepthFormats(D3DFORMAT adapterFormat)
{
    return m_pD3D ? LogSupportedDepthFormats(m_pD3D, adapterFormat) : 0;
}

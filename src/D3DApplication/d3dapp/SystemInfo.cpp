/*
 * Turns version, processor and format numbers into text by table look-ups and bit tests.
 * GetOSDescription gathers the running system's facts and hands them to DescribeWindows, which
 * asks the system nothing itself, so the same facts give the same text on any machine. From major
 * version 6 on the edition comes from the product type; version 5 goes by the suite mask and the
 * architecture instead. The yes-or-no questions call the same two private helpers afresh each
 * time, as nothing is cached here.
 */
#include "D3DApplication/d3dapp/SystemInfo.h"

#include <cstdio>
#include <cstring>

namespace {

// One row of an edition table. The tables are kept apart by major version because a product type
// may read differently in each: 48 is "Pro" in the first and "Professional" in the second.
struct EditionName {
    DWORD productType;
    const char* name;
};

// Editions of Windows 10 and Windows Server 2016 by GetProductInfo type.
const EditionName kWindows10Editions[] = {
        {4, "Enterprise"},
        {27, "Enterprise N"},
        {48, "Pro"},
        {49, "Pro N"},
        {70, "Enterprise E"},
        {72, "Enterprise Evaluation "},
        {84, "Enterprise N Evaluation "},
        {98, "Home N"},
        {99, "Home China"},
        {100, "Home Single Language"},
        {101, "Home"},
        {121, "Education"},
        {122, "Education N"},
        {123, "IoT Core"},
        {125, "Enterprise 2015 LTSB "},
        {126, "Enterprise 2015 LTSB N"},
        {129, "Enterprise 2015 LTSB Evaluation"},
        {130, "nterprise 2015 LTSB N Evaluation"},
        {161, "Pro for Workstations"},
        {162, "Pro for Workstations N"},
};

// Editions of Windows Vista to 8 and their servers.
const EditionName kWindows6Editions[] = {
        {1, "Ultimate Edition"},
        {2, "Home Basic Edition"},
        {3, "Home Premium Edition"},
        {4, "Enterprise Edition"},
        {6, "Business Edition"},
        {7, "Standard Edition"},
        {8, "Datacenter Edition"},
        {9, "Small Business Server"},
        {10, "Enterprise Edition"},
        {11, "Starter Edition"},
        {12, "Datacenter Edition (core installation)"},
        {13, "Standard Edition (core installation)"},
        {14, "Enterprise Edition (core installation)"},
        {15, "Enterprise Edition for Itanium-based Systems"},
        {17, "Web Server Edition"},
        {18, "Cluster Server Edition"},
        {25, "Small Business Server Premium Edition"},
        {48, "Professional"},
};

// Returns the name of the first row that matches. N is deduced from the array, so a row can be
// added without a count to update. An unknown type gives an empty string and not null, which the
// callers append as it is.
template <size_t N> const char* FindEdition(const EditionName (&table)[N], DWORD productType)
{
    for (const EditionName& entry : table) {
        if (entry.productType == productType) return entry.name;
    }
    return "";
}

// Appends the product name, and for servers the edition, of major version 5; a minor version other
// than 0, 1 or 2 adds nothing. The tests run in order and the first that holds decides, so the R2
// metric wins over the suite bits.
void DescribeWindows5(const WindowsVersionFacts& facts, std::string& text)
{
    const OSVERSIONINFOEXA& v = facts.version;
    const bool workstation = v.wProductType == VER_NT_WORKSTATION;
    const WORD suite = v.wSuiteMask;
    if (v.dwMinorVersion == 2) {
        if (facts.serverR2)
            text += "Windows Server 2003 R2, ";
        else if (suite & VER_SUITE_STORAGE_SERVER)
            text += "Windows Storage Server 2003";
        else if (suite & VER_SUITE_WH_SERVER)
            text += "Windows Home Server";
        else if (workstation && facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            text += "Windows XP Professional x64 Edition";
        else
            text += "Windows Server 2003, ";
        if (!workstation) {
            // With neither suite bit set an Itanium server gets no edition, while the other two
            // branches fall back to Standard.
            if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_IA64) {
                if (suite & VER_SUITE_DATACENTER)
                    text += "Datacenter Edition for Itanium-based Systems";
                else if (suite & VER_SUITE_ENTERPRISE)
                    text += "Enterprise Edition for Itanium-based Systems";
            } else if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
                // Datacenter is asked before Enterprise here and below, so a mask that holds both
                // bits reads as Datacenter.
                if (suite & VER_SUITE_DATACENTER)
                    text += "Datacenter x64 Edition";
                else if (suite & VER_SUITE_ENTERPRISE)
                    text += "Enterprise x64 Edition";
                else
                    text += "Standard x64 Edition";
            } else {
                if (suite & VER_SUITE_COMPUTE_SERVER)
                    text += "Compute Cluster Edition";
                else if (suite & VER_SUITE_DATACENTER)
                    text += "Datacenter Edition";
                else if (suite & VER_SUITE_ENTERPRISE)
                    text += "Enterprise Edition";
                else if (suite & VER_SUITE_BLADE)
                    text += "Web Edition";
                else
                    text += "Standard Edition";
            }
        }
    } else if (v.dwMinorVersion == 1) {
        text += "Windows XP ";
        text += (suite & VER_SUITE_PERSONAL) ? "Home Edition" : "Professional";
    } else if (v.dwMinorVersion == 0) {
        text += "Windows 2000 ";
        if (workstation)
            text += "Professional";
        else if (suite & VER_SUITE_DATACENTER)
            text += "Datacenter Server";
        else if (suite & VER_SUITE_ENTERPRISE)
            text += "Advanced Server";
        else
            text += "Server";
    }
}

} // namespace

std::string DescribeWindows(const WindowsVersionFacts& facts)
{
    const OSVERSIONINFOEXA& v = facts.version;
    if (v.dwPlatformId != VER_PLATFORM_WIN32_NT || v.dwMajorVersion < 5) return std::string();
    // The line above refuses what is older than 5 or not NT; this one refuses the gap from 7 to 9
    // and what is above 10. GetOSDescription puts its own words in place of the empty text.
    if (v.dwMajorVersion != 5 && v.dwMajorVersion != 6 && v.dwMajorVersion != 10) return std::string();

    const bool workstation = v.wProductType == VER_NT_WORKSTATION;
    std::string text = "Microsoft ";
    if (v.dwMajorVersion == 10) {
        if (v.dwMinorVersion == 0) text += workstation ? "Windows 10 " : "Windows Server 2016 ";
        text += FindEdition(kWindows10Editions, facts.productType);
    } else if (v.dwMajorVersion == 6) {
        if (v.dwMinorVersion == 0)
            text += workstation ? "Windows Vista " : "Windows Server 2008 ";
        else if (v.dwMinorVersion == 1)
            text += workstation ? "Windows 7 " : "Windows Server 2008 R2 ";
        else if (v.dwMinorVersion == 2)
            text += workstation ? "Windows 8 " : "Windows Server 2008 R2 ";
        text += FindEdition(kWindows6Editions, facts.productType);
    } else {
        DescribeWindows5(facts, text);
    }

    // The field is empty when no service pack is installed; the test keeps a stray space out of
    // the text.
    if (v.szCSDVersion[0] != '\0') {
        text += " ";
        text += v.szCSDVersion;
    }
    // Room enough for any number: 8 characters before it, at most 11 for an int with its sign, the
    // bracket and the terminator make 21.
    char build[32];
    std::snprintf(build, sizeof(build), " (build %d)", static_cast<int>(v.dwBuildNumber));
    text += build;

    // Version 5 names x64 and Itanium within its product or edition, so the suffix starts with 6.
    // Other architectures get none.
    if (v.dwMajorVersion >= 6) {
        if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
            text += ", 64-bit";
        else if (facts.processorArchitecture == PROCESSOR_ARCHITECTURE_INTEL)
            text += ", 32-bit";
    }
    return text;
}

namespace {

// Reports the real processor even to a 32-bit process on 64-bit Windows, where GetSystemInfo
// describes the emulated one. The function is looked up at run time, so a kernel32 without it
// leads to the fallback and not to a failed start.
SYSTEM_INFO GetNativeSystemInformation()
{
    SYSTEM_INFO info = {};
    using GetNativeSystemInfoFn = void(WINAPI*)(SYSTEM_INFO*);
    // The step through void* avoids GCC's warning about a cast between unlike function types.
    auto pfnNative = reinterpret_cast<GetNativeSystemInfoFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo")));
    if (pfnNative)
        pfnNative(&info);
    else
        GetSystemInfo(&info);
    return info;
}

bool GetWindowsVersion(OSVERSIONINFOEXA& version)
{
    version = {};
    // The size must be set before the call: it tells GetVersionExA that the extended structure is
    // passed, the one with the product type and the suite mask.
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version)) != FALSE;
#pragma GCC diagnostic pop
}

} // namespace

// Empty when the version cannot be read at all; the "Unsupported" text stands for a version that
// was read but that DescribeWindows refused.
std::string GetOSDescription()
{
    WindowsVersionFacts facts = {};
    if (!GetWindowsVersion(facts.version)) return std::string();
    facts.processorArchitecture = GetNativeSystemInformation().wProcessorArchitecture;
    // GetProductInfo came with version 6. When it fails the product type stays 0, which is in
    // neither table, so the edition is simply left out.
    if (facts.version.dwMajorVersion >= 6) {
        DWORD productType = 0;
        if (GetProductInfo(facts.version.dwMajorVersion, facts.version.dwMinorVersion, 0, 0, &productType))
            facts.productType = productType;
    }
    facts.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    const std::string description = DescribeWindows(facts);
    return description.empty() ? std::string("Unsupported Windows version") : description;
}

bool IsWindows7OrLater()
{
    OSVERSIONINFOEXA version;
    if (!GetWindowsVersion(version)) return false;
    // Major and minor make one number: 6.1 gives 601 and passes, 6.0 gives 600 and does not, 10.0
    // gives 1000. This holds as long as the minor version stays below 100.
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion * 100 + version.dwMinorVersion > 600;
}

// Asks about the system and not about this process, so a 32-bit build on x64 Windows gets true.
// Only AMD64 counts: Itanium and ARM64 give false.
bool Is64BitWindows()
{
    return GetNativeSystemInformation().wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

// Tests the bits it is given and runs no CPUID itself. Each word brings its own trailing space, so
// a result that is not empty ends with one. The vendor must match exactly; another vendor gets the
// common words only.
std::string DescribeCpuFeatures(const std::string& vendor, DWORD leaf1Ecx, DWORD leaf1Edx, DWORD extendedEdx)
{
    const bool intel = vendor == "GenuineIntel";
    const bool amd = vendor == "AuthenticAMD";
    std::string features;
    if (leaf1Edx & (1u << 0)) features += "FPU ";
    if (leaf1Edx & (1u << 23)) features += "MMX ";
    if (leaf1Edx & (1u << 25)) features += "SSE ";
    if (leaf1Edx & (1u << 26)) features += "SSE2 ";
    if (leaf1Ecx & (1u << 0)) features += "SSE3 ";
    if (intel) {
        if (leaf1Ecx & (1u << 9)) features += "SSSE3 ";
        if (leaf1Ecx & (1u << 7)) features += "EST ";
    }
    if (leaf1Edx & (1u << 28)) features += "HTT ";
    // The extended register is looked at for this vendor only, and a 0 in it adds no words.
    if (amd) {
        if (extendedEdx & (1u << 31)) features += "3DNow! ";
        if (extendedEdx & (1u << 30)) features += "Ex3DNow! ";
        if (extendedEdx & (1u << 22)) features += "MmxExt ";
    }
    return features;
}

// The macro makes the case label and the text from one token, so the two cannot differ, and a
// format listed twice does not compile. The result is a string literal: it stays valid for the
// whole run and must not be freed.
const char* GetFormatName(D3DFORMAT format)
{
    switch (format) {
#define FORMAT_NAME(f)                                                                                                 \
    case f: return #f;
        FORMAT_NAME(D3DFMT_UNKNOWN)
        FORMAT_NAME(D3DFMT_R8G8B8)
        FORMAT_NAME(D3DFMT_A8R8G8B8)
        FORMAT_NAME(D3DFMT_X8R8G8B8)
        FORMAT_NAME(D3DFMT_R5G6B5)
        FORMAT_NAME(D3DFMT_X1R5G5B5)
        FORMAT_NAME(D3DFMT_A1R5G5B5)
        FORMAT_NAME(D3DFMT_A4R4G4B4)
        FORMAT_NAME(D3DFMT_R3G3B2)
        FORMAT_NAME(D3DFMT_A8)
        FORMAT_NAME(D3DFMT_A8R3G3B2)
        FORMAT_NAME(D3DFMT_X4R4G4B4)
        FORMAT_NAME(D3DFMT_A8P8)
        FORMAT_NAME(D3DFMT_P8)
        FORMAT_NAME(D3DFMT_L8)
        FORMAT_NAME(D3DFMT_A8L8)
        FORMAT_NAME(D3DFMT_A4L4)
        FORMAT_NAME(D3DFMT_V8U8)
        FORMAT_NAME(D3DFMT_L6V5U5)
        FORMAT_NAME(D3DFMT_X8L8V8U8)
        FORMAT_NAME(D3DFMT_Q8W8V8U8)
        FORMAT_NAME(D3DFMT_V16U16)
        FORMAT_NAME(D3DFMT_UYVY)
        FORMAT_NAME(D3DFMT_YUY2)
        FORMAT_NAME(D3DFMT_DXT1)
        FORMAT_NAME(D3DFMT_DXT2)
        FORMAT_NAME(D3DFMT_DXT3)
        FORMAT_NAME(D3DFMT_DXT4)
        FORMAT_NAME(D3DFMT_DXT5)
        FORMAT_NAME(D3DFMT_D16_LOCKABLE)
        FORMAT_NAME(D3DFMT_D32)
        FORMAT_NAME(D3DFMT_D15S1)
        FORMAT_NAME(D3DFMT_D24S8)
        FORMAT_NAME(D3DFMT_D16)
        FORMAT_NAME(D3DFMT_D24X8)
        FORMAT_NAME(D3DFMT_D24X4S4)
        FORMAT_NAME(D3DFMT_VERTEXDATA)
        FORMAT_NAME(D3DFMT_INDEX16)
        FORMAT_NAME(D3DFMT_INDEX32)
        FORMAT_NAME(D3DFMT_D32_LOCKABLE)
        FORMAT_NAME(D3DFMT_S8_LOCKABLE)
        FORMAT_NAME(D3DFMT_L16)
        FORMAT_NAME(D3DFMT_Q16W16V16U16)
        FORMAT_NAME(D3DFMT_MULTI2_ARGB8)
        FORMAT_NAME(D3DFMT_R16F)
        FORMAT_NAME(D3DFMT_G16R16F)
        FORMAT_NAME(D3DFMT_A16B16G16R16F)
        FORMAT_NAME(D3DFMT_R32F)
        FORMAT_NAME(D3DFMT_G32R32F)
        FORMAT_NAME(D3DFMT_A32B32G32R32F)
        FORMAT_NAME(D3DFMT_CxV8U8)
        // The two depth formats of the depth-format list, so that it logs their names too.
        FORMAT_NAME(D3DFMT_D32F_LOCKABLE)
        FORMAT_NAME(D3DFMT_D24FS8)
#undef FORMAT_NAME
    default: return "UNKNOWN FORMAT";
    }
}

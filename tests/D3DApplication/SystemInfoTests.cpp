// The description of the machine in the start-up log.
#include "D3DApplication/d3dapp/AdapterLog.h"
#include "D3DApplication/d3dapp/SystemInfo.h"
#include "FakeDirect3D9.h"
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds the facts DescribeWindows works from, without asking the running system. What is not
// passed stays zero; editionType and serverR2 have defaults because most of the 5.x rows and the
// unknown versions do not set them. The service pack text is copied without a length check and
// must fit szCSDVersion.
WindowsVersionFacts Version(DWORD major, DWORD minor, BYTE productType, WORD suite, DWORD build,
        const char* servicePack, WORD architecture, DWORD editionType = 0, bool serverR2 = false)
{
    WindowsVersionFacts facts = {};
    facts.version.dwOSVersionInfoSize = sizeof(facts.version);
    facts.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    facts.version.dwMajorVersion = major;
    facts.version.dwMinorVersion = minor;
    facts.version.dwBuildNumber = build;
    facts.version.wProductType = productType;
    facts.version.wSuiteMask = suite;
    std::strcpy(facts.version.szCSDVersion, servicePack);
    facts.processorArchitecture = architecture;
    facts.productType = editionType;
    facts.serverR2 = serverR2;
    return facts;
}

TEST(SystemInfo, DescribesTheWindowsVersionsItKnows)
{
    constexpr WORD x64 = PROCESSOR_ARCHITECTURE_AMD64;
    constexpr WORD x86 = PROCESSOR_ARCHITECTURE_INTEL;
    struct Case {
        WindowsVersionFacts facts;
        const char* expected;
    };
    // Each row pairs one set of facts with the whole expected text. The 6.x and 10.0 rows end in
    // the word size, while the 5.x rows stop after the build number. An empty service pack leaves
    // no double space before the build. Versions on either side of the known ones, 4.0 and 7.0,
    // give an empty string, not a guess.
    const Case cases[] = {
            {Version(6, 1, VER_NT_WORKSTATION, 0, 7601, "Service Pack 1", x64, 1),
                    "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"},
            {Version(10, 0, VER_NT_WORKSTATION, 0, 19045, "", x64, 48),
                    "Microsoft Windows 10 Pro (build 19045), 64-bit"},
            {Version(10, 0, VER_NT_SERVER, 0, 14393, "", x64, 130),
                    "Microsoft Windows Server 2016 nterprise 2015 LTSB N Evaluation (build 14393), 64-bit"},
            {Version(6, 0, VER_NT_WORKSTATION, 0, 6002, "Service Pack 2", x86, 3),
                    "Microsoft Windows Vista Home Premium Edition Service Pack 2 (build 6002), 32-bit"},
            {Version(6, 2, VER_NT_SERVER, 0, 9200, "", x64, 12),
                    "Microsoft Windows Server 2008 R2 Datacenter Edition (core installation) (build 9200), 64-bit"},
            {Version(5, 1, VER_NT_WORKSTATION, VER_SUITE_PERSONAL, 2600, "Service Pack 3", x86),
                    "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
            {Version(5, 2, VER_NT_SERVER, VER_SUITE_ENTERPRISE, 3790, "", x64, 0, true),
                    "Microsoft Windows Server 2003 R2, Enterprise x64 Edition (build 3790)"},
            {Version(5, 2, VER_NT_WORKSTATION, 0, 3790, "", x64),
                    "Microsoft Windows XP Professional x64 Edition (build 3790)"},
            {Version(5, 0, VER_NT_SERVER, VER_SUITE_DATACENTER, 2195, "", x86),
                    "Microsoft Windows 2000 Datacenter Server (build 2195)"},
            {Version(4, 0, VER_NT_WORKSTATION, 0, 1381, "", x86), ""},
            {Version(7, 0, VER_NT_WORKSTATION, 0, 1, "", x64), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeWindows(c.facts), c.expected);

    // Version 5.0 is described as Windows 2000 in the table above; here only the platform id
    // differs, which shows that the id is checked and not just the numbers.
    WindowsVersionFacts nineX = Version(5, 0, VER_NT_WORKSTATION, 0, 1, "", x86);
    nineX.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    EXPECT_EQ(DescribeWindows(nineX), "");
}

TEST(SystemInfo, TheRunningSystemIsDescribed)
{
    const std::string description = GetOSDescription();
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // check. The exact version depends on the machine and is left open.
    EXPECT_EQ(description.rfind("Microsoft Windows", 0), 0u) << description;
    EXPECT_NE(description.find(" (build "), std::string::npos) << description;
    // Holds only on a 64-bit system, so the test needs one to pass.
    EXPECT_TRUE(Is64BitWindows());
}

TEST(SystemInfo, VendorSpecificFeatureWordsOnlyForTheirVendor)
{
    // With every bit set, a word missing from the result was held back because of the vendor and
    // not because its bit was clear. SSSE3 and EST then appear for GenuineIntel alone, the 3DNow!
    // words and MmxExt for AuthenticAMD alone, and a third vendor gets just the common words.
    const DWORD allEcx = 0xFFFFFFFFu;
    const DWORD allEdx = 0xFFFFFFFFu;
    EXPECT_EQ(DescribeCpuFeatures("GenuineIntel", allEcx, allEdx, allEdx), "FPU MMX SSE SSE2 SSE3 SSSE3 EST HTT ");
    EXPECT_EQ(DescribeCpuFeatures("AuthenticAMD", allEcx, allEdx, allEdx),
            "FPU MMX SSE SSE2 SSE3 HTT 3DNow! Ex3DNow! MmxExt ");
    EXPECT_EQ(DescribeCpuFeatures("CentaurHauls", allEcx, allEdx, allEdx), "FPU MMX SSE SSE2 SSE3 HTT ");
    // The opposite case: only bits 0 and 26 of the first EDX word are set, giving FPU and SSE2 and
    // nothing else. Each word brings its own trailing space, which is part of the expected text.
    EXPECT_EQ(DescribeCpuFeatures("GenuineIntel", 0, (1u << 0) | (1u << 26), 0), "FPU SSE2 ");
}

TEST(SystemInfo, FormatNames)
{
    EXPECT_STREQ(GetFormatName(D3DFMT_X8R8G8B8), "D3DFMT_X8R8G8B8");
    EXPECT_STREQ(GetFormatName(D3DFMT_DXT5), "D3DFMT_DXT5");
    EXPECT_STREQ(GetFormatName(D3DFMT_D24S8), "D3DFMT_D24S8");
    EXPECT_STREQ(GetFormatName(D3DFMT_CxV8U8), "D3DFMT_CxV8U8");
    EXPECT_STREQ(GetFormatName(D3DFMT_UNKNOWN), "D3DFMT_UNKNOWN");
    // A genuine Direct3D format can still be without a name here; it gets the same fallback text
    // as the made-up value 12345, never a null pointer.
    EXPECT_STREQ(GetFormatName(D3DFMT_A2R10G10B10), "UNKNOWN FORMAT");
    EXPECT_STREQ(GetFormatName(static_cast<D3DFORMAT>(12345)), "UNKNOWN FORMAT");
}

TEST(SystemInfo, AdapterBlockSplitsTheDriverVersion)
{
    D3DADAPTER_IDENTIFIER9 identifier = {};
    std::strcpy(identifier.Description, "Test adapter");
    std::strcpy(identifier.Driver, "test.dll");
    identifier.VendorId = 0x10DE;
    identifier.DeviceId = 0x6CD;
    // Each half of the driver version packs two 16-bit numbers. The high part 8 and 17 gives
    // "Product ID: 8" and the first half of "Version: 17.16"; the low part 16 and 3000 gives the
    // second half and "Build: 3000".
    identifier.DriverVersion.HighPart = (8 << 16) | 17;
    identifier.DriverVersion.LowPart = (16u << 16) | 3000u;
    const TestSupport::LogCapture mark;
    // The memory is passed in bytes: 512 shifted left by 20 is 536870912, logged as 512MB. The ids
    // are logged in decimal with the hexadecimal form in brackets, so 0x10DE becomes 4318(10de);
    // the fields left at zero show as 0(0).
    LogAdapterIdentifier(identifier, 512ull << 20);
    EXPECT_EQ(mark.Messages(),
            "Adapter description: Test adapter\n"
            "Free video memory: 512MB\n"
            "Chipset VendorId: 4318(10de)\n"
            "Chipset DeviceId: 1741(6cd)\n"
            "Chipset SubSysId: 0(0)\n"
            "Chipset Revision: 0(0)\n"
            "Driver description: test.dll\n"
            "Driver WHQLLevel: 0\n"
            "Product ID: 8\n"
            "Version: 17.16\n"
            "Build: 3000\n");
}

TEST(SystemInfo, MachineLinesInTheirOrder)
{
    FakeFrameworkPlatform platform;
    FrameworkTestApp app(platform);
    const TestSupport::LogCapture mark;
    CD3DApplicationTestAccess::LogSystemInfo(app);
    const std::string log = mark.Messages();
    const char* const inOrder[] = {"Local date/time: ", "CPU: ", " features: ", "CPU ~ ", "Microsoft Windows",
            "User has administrative rights: "};
    size_t position = 0;
    // Each search starts where the previous text was found, so a line that comes too early in the
    // log is not found and fails the test. Other lines may stand in between.
    for (const char* line : inOrder) {
        const size_t found = log.find(line, position);
        // Has to end the test at once, since npos would otherwise become the start of the next
        // search.
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        position = found;
    }
}

TEST(SystemInfo, SupportedFormatsAreLoggedByNameInListOrder)
{
    FakeDirect3D9 d3d;
    FakeAdapter adapter;
    // The adapter lists D16 first, but the log is expected to begin with D24S8: the order comes
    // from the list inside the logging function, not from the adapter. The return value is the
    // number of formats logged, here 3.
    adapter.depthFormats = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24FS8};
    d3d.adapters = {adapter};
    const TestSupport::LogCapture mark;
    EXPECT_EQ(LogSupportedDepthFormats(&d3d, D3DFMT_X8R8G8B8), 3u);
    EXPECT_EQ(mark.Messages(), "D3DFMT_D24S8\nD3DFMT_D16\nD3DFMT_D24FS8\n");
    EXPECT_EQ(LogSupportedTextureFormats(&d3d, D3DFMT_X8R8G8B8, 0), 28u); // the fake takes every texture format
}

} // namespace

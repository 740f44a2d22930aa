// Facts about the machine for the start-up log: the Windows version, the
// processor's features and the names of Direct3D formats.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <string>

// What the Windows description is built from.
struct WindowsVersionFacts {
    OSVERSIONINFOEXA version;
    WORD processorArchitecture; // of the native system
    DWORD productType;          // GetProductInfo, from Windows Vista on
    bool serverR2;              // GetSystemMetrics(SM_SERVERR2)
};

// "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit" and the like;
// empty for a version this program does not know.
std::string DescribeWindows(const WindowsVersionFacts& facts);

// The description of the running system, or "Unsupported Windows version".
std::string GetOSDescription();

bool IsWindows7OrLater();
bool Is64BitWindows();

// The feature words of the start-up log ("FPU MMX SSE ... ") from the CPUID registers:
// leaf 1 ECX and EDX, and leaf 0x80000001 EDX (0 when that leaf does not exist).
std::string DescribeCpuFeatures(const std::string& vendor, DWORD leaf1Ecx, DWORD leaf1Edx, DWORD extendedEdx);

// The Direct3D 9 constant name of a format, or "UNKNOWN FORMAT".
const char* GetFormatName(D3DFORMAT format);

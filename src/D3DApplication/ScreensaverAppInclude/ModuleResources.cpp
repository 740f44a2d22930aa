/*
 * Reads the version and the build identifier stored in a program file. The version is read by path
 * from the file, the identifier through a module handle.
 */
#include "D3DApplication/ScreensaverAppInclude/ModuleResources.h"

#include "Utils/ProductIdentity.h"

#include <vector>

bool ReadFileVersionText(const std::wstring& path, std::string& version)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return false;
    std::vector<char> block(size + 1, 0);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    // On success info points into block, so its numbers must be used before block goes.
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) || !info
            || infoSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    // The high word is the major number, the low word the minor: 0x00030002 gives 3 and 2.
    version = VersionShownOf(HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS));
    return true;
}

std::string ReadBuildHashResource(HMODULE module)
{
    HRSRC resource = FindResourceA(module, "BUILDHASH", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!resource) return std::string();
    HGLOBAL loaded = LoadResource(module, resource);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) return std::string();
    const DWORD size = SizeofResource(module, resource);
    // A resource need not end with a zero, so its size bounds the copy, which is then cut at the
    // first zero.
    std::string text(bytes, size);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

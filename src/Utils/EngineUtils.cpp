// The shared helpers that need neither the renderer nor the scene.
#include "Utils/EngineUtils.h"

#include "Utils/Log.h"
#include "Utils/Storage/MainStorage.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <lua.hpp>

#include <cmath>

// The size is used for TooLarge alone; the other faults can leave it at its default.
void LogStringsFileFault(const std::string& fileName, StringsFileFault fault, uint64_t size)
{
    switch (fault) {
    case StringsFileFault::Unread:
        LogPrintf(&MainLog, "Error: Failed to open strings file name \"%s\".\n", fileName.c_str());
        break;
    case StringsFileFault::Empty:
        // There, but with no lines: not a file that failed to open.
        LogPrintf(&MainLog, "Strings file \"%s\" is empty.\n", fileName.c_str());
        break;
    case StringsFileFault::TooLarge:
        // The size is rounded up to whole megabytes: a file one byte over the 4 MB limit is
        // reported as 5 MB, where rounding down would claim that 4 is more than 4.
        LogPrintf(&MainLog, "Strings file \"%s\" refused: its %u MB are more than %u MB\n", fileName.c_str(),
                unsigned((size + (1u << 20) - 1) >> 20), unsigned(kMaxStringsFileBytes >> 20));
        break;
    }
}

std::vector<std::string> SplitStringsFileText(const std::string& text)
{
    std::vector<std::string> parts;
    // Compression joins neighbouring separators, so blank lines vanish: "a\r\n\r\nb" gives two
    // parts. A break at the very end still leaves an empty last part, as "a\r\n" gives "a" and "".
    boost::algorithm::split(parts, text, boost::algorithm::is_any_of("\n\r"), boost::algorithm::token_compress_on);
    return parts;
}

void ReadStringsFile(const std::string& strFileName, std::vector<std::string>& Lines)
{
    Storage::CMainStorage* pStorage = Storage::GetMainStorage();
    Storage::IStorageFile* pFile = pStorage->OpenFile(strFileName.c_str());
    if (!pFile) {
        LogStringsFileFault(strFileName, StringsFileFault::Unread);
        return;
    }
    const uint32_t nSize = pFile->GetSize();
    // Checked before the buffer is allocated, so an oversized file costs no memory. The file is
    // closed on this path too, ahead of the logging.
    if (nSize == 0 || nSize > kMaxStringsFileBytes) {
        pStorage->CloseFile(pFile);
        LogStringsFileFault(strFileName, nSize == 0 ? StringsFileFault::Empty : StringsFileFault::TooLarge, nSize);
        return;
    }
    std::string text(nSize, '\0');
    const bool bRead = pFile->Read(&text[0], nSize);
    pStorage->CloseFile(pFile);
    if (!bRead) {
        LogStringsFileFault(strFileName, StringsFileFault::Unread);
        return;
    }
    // The list is assigned only after a full read; every earlier return leaves it untouched.
    Lines = SplitStringsFileText(text);
}

D3DXVECTOR3 MakeVector3(float x, float y, float z)
{
    return D3DXVECTOR3(x, y, z);
}

D3DXVECTOR4 MakeVector4(float x, float y, float z, float w)
{
    return D3DXVECTOR4(x, y, z, w);
}

D3DXCOLOR MakeColor(float r, float g, float b, float a)
{
    return D3DXCOLOR(r, g, b, a);
}

float WrapAngle(float fAngle)
{
    const float fTwoPi = 6.2831855f;
    float fWrapped = std::fmod(fAngle, fTwoPi);
    // fmod keeps the sign of its argument, so a negative rest is moved up by one turn: -1 becomes
    // about 5.283.
    if (fWrapped < 0.0f) fWrapped += fTwoPi;
    return fWrapped;
}

void InitMaterial(D3DMATERIAL9& Material, float r, float g, float b, float a)
{
    // Leaves specular, emissive and power at zero.
    ZeroMemory(&Material, sizeof(Material));
    Material.Diffuse.r = Material.Ambient.r = r;
    Material.Diffuse.g = Material.Ambient.g = g;
    Material.Diffuse.b = Material.Ambient.b = b;
    Material.Diffuse.a = Material.Ambient.a = a;
}

void LuaGetGlobal(lua_State* L, const char* szName)
{
    // Leaves one more value on the stack, nil for an unknown name, which the caller has to pop.
    lua_getfield(L, LUA_GLOBALSINDEX, szName);
}

void LuaSetGlobal(lua_State* L, const char* szName)
{
    lua_setfield(L, LUA_GLOBALSINDEX, szName);
}

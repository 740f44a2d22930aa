// The shared helpers that need neither the renderer nor the scene.
#include "Utils/EngineUtils.h"

#include "Utils/Log.h"
#include "Utils/Storage/MainStorage.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <lua.hpp>

#include <cmath>

void ReadStringsFile(const std::string& strFileName, std::vector<std::string>& Lines)
{
    Storage::CMainStorage* pStorage = Storage::GetMainStorage();
    Storage::IStorageFile* pFile = pStorage->OpenFile(strFileName.c_str());
    if (!pFile) {
        LogPrintf(&MainLog, "Error: Failed to open strings file name \"%s\".\n", strFileName.c_str());
        return;
    }
    if (pFile->GetSize() == 0) {
        // There, but with no lines: not a file that failed to open.
        pStorage->CloseFile(pFile);
        LogPrintf(&MainLog, "Strings file \"%s\" is empty.\n", strFileName.c_str());
        return;
    }
    if (pFile->GetSize() > kMaxStringsFileBytes) {
        LogPrintf(&MainLog, "Strings file \"%s\" refused: its %u MB are more than %u MB\n", strFileName.c_str(),
                unsigned((uint64_t(pFile->GetSize()) + (1u << 20) - 1) >> 20), unsigned(kMaxStringsFileBytes >> 20));
        pStorage->CloseFile(pFile);
        return;
    }
    std::string text(pFile->GetSize(), '\0');
    const bool bRead = pFile->Read(&text[0], static_cast<uint32_t>(text.size()));
    pStorage->CloseFile(pFile);
    if (!bRead) {
        LogPrintf(&MainLog, "Error: Failed to open strings file name \"%s\".\n", strFileName.c_str());
        return;
    }
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, boost::algorithm::is_any_of("\n\r"), boost::algorithm::token_compress_on);
    Lines.swap(parts);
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
    if (fWrapped < 0.0f) fWrapped += fTwoPi;
    return fWrapped;
}

void InitMaterial(D3DMATERIAL9& Material, float r, float g, float b, float a)
{
    ZeroMemory(&Material, sizeof(Material));
    Material.Diffuse.r = Material.Ambient.r = r;
    Material.Diffuse.g = Material.Ambient.g = g;
    Material.Diffuse.b = Material.Ambient.b = b;
    Material.Diffuse.a = Material.Ambient.a = a;
}

void LuaGetGlobal(lua_State* L, const char* szName)
{
    lua_getfield(L, LUA_GLOBALSINDEX, szName);
}

void LuaSetGlobal(lua_State* L, const char* szName)
{
    lua_setfield(L, LUA_GLOBALSINDEX, szName);
}

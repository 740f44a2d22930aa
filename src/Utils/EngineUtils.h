// Small stateless helpers the player's subsystems share: a text file from the
// storage as lines, vector and colour factories for tuning-value setters, an
// angle wrap, a plain material block and Lua global access.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

// A strings file larger than this is refused unread: our lists take a few hundred bytes, and a sparse file of
// gigabytes cost gigabytes to read and split.
constexpr uint32_t kMaxStringsFileBytes = 4u << 20;

// Replaces the list with the file's lines (a run of CR and LF separates two
// lines). A missing, empty or too large file is logged and leaves the list as it was.
void ReadStringsFile(const std::string& strFileName, std::vector<std::string>& Lines);

// The pieces of ReadStringsFile, for a reader that reads the file elsewhere (on a worker). Why a strings file gave no
// lines, logged in ReadStringsFile's words: a missing or unreadable file, an empty one, one larger than
// kMaxStringsFileBytes (size is its length).
enum class StringsFileFault { Unread, Empty, TooLarge };
void LogStringsFileFault(const std::string& fileName, StringsFileFault fault, uint64_t size = 0);
// The file's lines: a run of CR and LF separates two lines.
std::vector<std::string> SplitStringsFileText(const std::string& text);

D3DXVECTOR3 MakeVector3(float x, float y, float z);
D3DXVECTOR4 MakeVector4(float x, float y, float z, float w);
D3DXCOLOR MakeColor(float r, float g, float b, float a);

// The angle brought into [0, 2 pi).
float WrapAngle(float fAngle);

// A cleared material whose diffuse and ambient colours are the given colour.
void InitMaterial(D3DMATERIAL9& Material, float r, float g, float b, float a);

// Pushes the named global; pops the top value into the named global.
void LuaGetGlobal(lua_State* L, const char* szName);
void LuaSetGlobal(lua_State* L, const char* szName);

#pragma once

// A snapshot of the fixed-function device state for debugging one draw call:
// render and texture-stage states with readable values, the cached
// transforms, every level of the bound textures as BMP files, the material
// and the bound shaders, written into a folder of text files.

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <string>

// The render states the dump writes, in the order it writes them; any other
// state's name reads "Undefined: N".
inline constexpr DWORD kDumpedRenderStates[] = {7, 8, 9, 14, 15, 16, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 34, 35, 36,
        37, 38, 195, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139, 140,
        141, 142, 143, 145, 146, 147, 148, 151, 152, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 165, 166, 167, 168,
        170, 171};

// Writes every file into the folder (made when missing, files replaced).
// Reports nothing: a file that cannot be written is skipped.
void DumpDeviceState(const std::string& folder);

// A folder name for the dump of one mesh pass that stays inside the current
// folder whatever the object is called (see SafeFileNamePart).
std::string DumpFolderName(const std::string& objectName, unsigned mesh, unsigned pass);

// The steps, each given its file's path (the folder for the textures).
void WriteRenderStates(const std::string& path);
void WriteTextureStageStates(const std::string& path);
void WriteMatrices(const std::string& path);
void WriteTextures(const std::string& folder);
void WriteMaterial(const std::string& path);
void WriteShaders(const std::string& path);

// Readable names and value texts; a value its state does not list gives "".
std::string DumpRenderStateName(DWORD state);
std::string DumpRenderStateValue(DWORD state, DWORD value);
std::string DumpTextureStageStateName(DWORD type);
std::string DumpTextureStageStateValue(DWORD type, DWORD value);
std::string DumpSamplerStateName(DWORD type);
std::string DumpSamplerStateValue(DWORD type, DWORD value);
std::string DumpTransformName(DWORD type);
// Sixteen "%f" values, ", " between them and a line feed after every fourth.
std::string DumpMatrixText(const D3DXMATRIX& matrix);

// The device's current value of one state, raw and as text.
DWORD ReadRenderState(D3DRENDERSTATETYPE state);
std::string ReadRenderStateText(D3DRENDERSTATETYPE state);
DWORD ReadTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type);
std::string ReadTextureStageStateText(DWORD stage, D3DTEXTURESTAGESTATETYPE type);

HRESULT SaveSurfaceToBmp(const std::string& path, IDirect3DSurface9* surface);

// The leaf vertex programs: vs.1.1 assembly from the main storage, assembled and created with the one vertex
// layout every leaf mesh feeds them (position, normal, two texture coordinates; 40 bytes).
#include "Leaves/LeafController.h"

#include "Graphics/ResourceManager.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"
#include "Utils/Storage/MainStorage.h"

#include <d3dx9shader.h>

#include <vector>

namespace {

// The offsets must match the vertices the leaf meshes stream: position fills bytes 0 to 11, normal
// 12 to 23, the first texture pair 24 to 31 and the second 32 to 39. D3DDECL_END closes the list,
// because the device gets no element count.
const D3DVERTEXELEMENT9 kLeafVertexLayout[]
        = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                {0, 32, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1}, D3DDECL_END()};

// Writes both outputs together, and only once both objects exist, so after a false return the
// caller's pointers are untouched. On success the caller holds the reference to each and has to
// release it.
bool LoadProgram(IDirect3DVertexShader9** shaderOut, IDirect3DVertexDeclaration9** declarationOut,
        const std::string& fileName, const char* missingText, const char* createText)
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    const D3DCAPS9* caps = device ? cache->GetDeviceCaps() : nullptr;
    // Without a device or vertex shader 1.1 support it gives up here without a log line, before
    // the storage is opened.
    if (!caps || caps->VertexShaderVersion < D3DVS_VERSION(1, 1)) return false;

    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(fileName.c_str());
    if (!file) {
        LogPrintf(&MainLog, "%s", missingText);
        return false;
    }
    std::vector<char> text(file->GetSize());
    // An empty file skips the read and counts as read, which lets the message below tell "empty"
    // from "cannot be read".
    const bool read = text.empty() || file->Read(text.data(), static_cast<uint32_t>(text.size()));
    storage->CloseFile(file);

    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // An empty or unread file becomes E_FAIL here, so it shares one failure branch with a program
    // that does not assemble.
    const HRESULT assembled = read && !text.empty()
            ? D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &errors)
            : E_FAIL;
    if (FAILED(assembled) || !code) {
        const char* why = errors ? static_cast<const char*>(errors->GetBufferPointer())
                                 : (read ? "the file is empty" : "the file cannot be read");
        // The reason may point into the error buffer, so it has to be logged before that buffer is
        // released.
        LogPrintf(&MainLog, "Error while initializing leafs. Failed to assemble shader from file '%s': %s.\n",
                fileName.c_str(), why);
        SafeRelease(errors);
        SafeRelease(code);
        return false;
    }
    SafeRelease(errors);

    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    // The shader is tried only if the declaration was made. On failure either pointer may
    // therefore still be null, and a declaration without its shader is released below.
    const bool made = SUCCEEDED(device->CreateVertexDeclaration(kLeafVertexLayout, &declaration))
            && SUCCEEDED(device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader));
    SafeRelease(code);
    if (!made) {
        LogPrintf(&MainLog, "%s", createText);
        SafeRelease(declaration);
        SafeRelease(shader);
        return false;
    }
    *shaderOut = shader;
    *declarationOut = declaration;
    return true;
}

} // namespace

// Differs from the projected shadows loader only in its log texts; layout, checks and ownership
// are the same.
bool LoadLeavesShader(
        IDirect3DVertexShader9** shader, IDirect3DVertexDeclaration9** declaration, const std::string& fileName)
{
    return LoadProgram(shader, declaration, fileName, "Error while initializing leafs. No file with shader.\n",
            "Error while initializing leafs. Failed to create vertex shader.\n");
}

bool LoadLeavesProjShadowsShader(
        IDirect3DVertexShader9** shader, IDirect3DVertexDeclaration9** declaration, const std::string& fileName)
{
    return LoadProgram(shader, declaration, fileName,
            "Error while initializing leafs. No file with shader LeavesProjShadows.vsh.\n",
            "Error while initializing leafs. Failed to create vertex shader with projection shadows.\n");
}

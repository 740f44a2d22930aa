// DumpDeviceState: the files of one snapshot, read from the device and the
// render-state cache.
#include "Graphics/DeviceStateDump.h"

#include "Graphics/ResourceManager.h"
#include "Utils/FormatString.h"

#include <cstdio>

namespace {

// Texture-stage state numbers in the order they are written. Each has an entry in the name table
// and a branch in DumpTextureStageStateValue; a number added here without them would print as
// "Undefined: N".
const DWORD kDumpedStageStates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28};
// Indexed by D3DCUBEMAP_FACES, so the order must stay +X, -X, +Y, -Y, +Z, -Z.
const char* const kCubeFaceNames[6] = {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"};

// May be null. The callers here test for that and do not release the pointer.
IDirect3DDevice9* Device()
{
    return CResourceManager::Instance()->GetDevice();
}

// A text file ("wt": line feeds become CR LF), closed on scope exit.
class TextFile {
public:
    // A failed open leaves the file null, which is what the bool conversion reports.
    explicit TextFile(const std::string& path) : m_file(std::fopen(path.c_str(), "wt")) { }
    ~TextFile()
    {
        if (m_file) std::fclose(m_file);
    }
    // Two copies would both close the same FILE.
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    explicit operator bool() const { return m_file != nullptr; }
    // Needs an open file, so test the object first. fputs takes the text as it is, so a percent
    // sign in it is not read as a format.
    void Write(const std::string& text) { std::fputs(text.c_str(), m_file); }

private:
    FILE* m_file;
};

void WriteMatrix(TextFile& file, const D3DXMATRIX& matrix)
{
    // The sixteen floats of a D3DXMATRIX lie row after row, so row 3 starts at m[12], which is
    // _41.
    const float* m = &matrix._11;
    for (int row = 0; row < 4; ++row)
        file.Write(FormatString("%f %f %f %f \n", m[row * 4], m[row * 4 + 1], m[row * 4 + 2], m[row * 4 + 3]));
}

std::string ColourLine(const char* name, const D3DCOLORVALUE& c)
{
    return FormatString("%s: R:%f G:%f B:%f A:%f\n", name, c.r, c.g, c.b, c.a);
}

} // namespace

DWORD ReadRenderState(D3DRENDERSTATETYPE state)
{
    // Without a device the 0 is returned, and the dump shows it like a real value.
    DWORD value = 0;
    if (IDirect3DDevice9* device = Device()) device->GetRenderState(state, &value);
    return value;
}

std::string ReadRenderStateText(D3DRENDERSTATETYPE state)
{
    return DumpRenderStateValue(state, ReadRenderState(state));
}

DWORD ReadTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    DWORD value = 0;
    if (IDirect3DDevice9* device = Device()) device->GetTextureStageState(stage, type, &value);
    return value;
}

std::string ReadTextureStageStateText(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    return DumpTextureStageStateValue(type, ReadTextureStageState(stage, type));
}

HRESULT SaveSurfaceToBmp(const std::string& path, IDirect3DSurface9* surface)
{
    // The two nulls stand for no palette and no source rectangle, so the whole surface is saved.
    return D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr);
}

void WriteRenderStates(const std::string& path)
{
    TextFile file(path);
    if (!file) return;
    for (DWORD state : kDumpedRenderStates)
        file.Write(DumpRenderStateName(state) + " = " + ReadRenderStateText(D3DRENDERSTATETYPE(state)) + "\n");
}

void WriteTextureStageStates(const std::string& path)
{
    TextFile file(path);
    if (!file) return;
    for (DWORD stage = 0; stage < 8; ++stage) {
        file.Write(FormatString("Stage: %u\n", unsigned(stage)));
        for (DWORD type : kDumpedStageStates)
            file.Write("\t" + DumpTextureStageStateName(type) + " = "
                    + ReadTextureStageStateText(stage, D3DTEXTURESTAGESTATETYPE(type)) + "\n");
    }
}

void WriteMatrices(const std::string& path)
{
    TextFile file(path);
    if (!file) return;
    // The matrices come from the cache, not from the device, so they are written even when there
    // is no device to ask.
    const CResourceManager* cache = CResourceManager::Instance();
    file.Write("World:\n");
    WriteMatrix(file, *cache->GetTransform(D3DTS_WORLD));
    file.Write("View:\n");
    WriteMatrix(file, *cache->GetTransform(D3DTS_VIEW));
    file.Write("Projections:\n");
    WriteMatrix(file, *cache->GetTransform(D3DTS_PROJECTION));
    for (int stage = 0; stage < 8; ++stage) {
        file.Write(FormatString("Texture%02i:\n", stage));
        // The texture transforms are numbered in a row from D3DTS_TEXTURE0 (16): stage 3 asks for
        // 19, D3DTS_TEXTURE3.
        WriteMatrix(file, *cache->GetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage)));
    }
}

void WriteTextures(const std::string& folder)
{
    IDirect3DDevice9* device = Device();
    if (!device) return;
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        IDirect3DBaseTexture9* texture = nullptr;
        // Stops at the first sampler with no texture: with samplers 0, 1 and 3 in use, only 0 and
        // 1 are written. A texture that is returned carries a new reference.
        if (FAILED(device->GetTexture(sampler, &texture)) || !texture) break;
        const DWORD levels = texture->GetLevelCount();
        if (texture->GetType() == D3DRTYPE_TEXTURE) {
            // The type test above is what makes this downcast valid.
            IDirect3DTexture9* texture2d = static_cast<IDirect3DTexture9*>(texture);
            for (DWORD level = 0; level < levels; ++level) {
                IDirect3DSurface9* surface = nullptr;
                // A level that cannot be fetched is skipped and the later ones are still tried.
                if (FAILED(texture2d->GetSurfaceLevel(level, &surface))) continue;
                SaveSurfaceToBmp(
                        folder + FormatString("\\Texture_%u_%u.bmp", unsigned(sampler), unsigned(level)), surface);
                // GetSurfaceLevel added a reference. Keeping it would hold the texture alive, and
                // a default-pool resource still held makes a device reset fail.
                surface->Release();
            }
        } else if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
            IDirect3DCubeTexture9* cube = static_cast<IDirect3DCubeTexture9*>(texture);
            for (DWORD level = 0; level < levels; ++level)
                for (int face = 0; face < 6; ++face) {
                    // Level 2 of the first face on sampler 0 becomes Texture_0_PosX_2.bmp.
                    IDirect3DSurface9* surface = nullptr;
                    if (FAILED(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, &surface))) continue;
                    SaveSurfaceToBmp(folder
                                    + FormatString("\\Texture_%u_%s_%u.bmp", unsigned(sampler), kCubeFaceNames[face],
                                            unsigned(level)),
                            surface);
                    surface->Release();
                }
        }
        // Gives back the reference from GetTexture. Volume textures come here too, without a file,
        // as neither branch takes them.
        texture->Release();
    }
}

void WriteMaterial(const std::string& path)
{
    TextFile file(path);
    if (!file) return;
    // Zeroed so that the lines below print zeros when there is no device.
    D3DMATERIAL9 material = {};
    if (IDirect3DDevice9* device = Device()) device->GetMaterial(&material);
    file.Write(ColourLine("Ambient", material.Ambient));
    file.Write(ColourLine("Diffuse", material.Diffuse));
    file.Write(ColourLine("Emissive", material.Emissive));
    file.Write(ColourLine("Specular", material.Specular));
    file.Write(FormatString("Power: %f\n", material.Power));
}

void WriteShaders(const std::string& path)
{
    TextFile file(path);
    if (!file) return;
    // Both stay null when no shader is bound, as in fixed-function drawing, and the releases below
    // are then skipped.
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    if (IDirect3DDevice9* device = Device()) {
        device->GetVertexShader(&vertexShader);
        device->GetPixelShader(&pixelShader);
    }
    // The pointers are printed as identities only.
    file.Write(FormatString("VertexShader: 0x%p\n", static_cast<void*>(vertexShader)));
    file.Write(FormatString("PixelShader: 0x%p\n", static_cast<void*>(pixelShader)));
    // The Get calls added a reference to each shader.
    if (vertexShader) vertexShader->Release();
    if (pixelShader) pixelShader->Release();
}

void DumpDeviceState(const std::string& folder)
{
    // The states the next draw will have.
    CResourceManager::Instance()->ApplyStates();
    // Has to come before the writers, since fopen does not create folders. Only the last folder of
    // the path is made, so its parent must exist. An existing folder makes the call fail, which
    // does no harm as the result is not used.
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteRenderStates(folder + "\\RenderStates.txt");
    WriteTextureStageStates(folder + "\\TextureStageStates.txt");
    WriteMatrices(folder + "\\Matrices.txt");
    WriteTextures(folder);
    WriteMaterial(folder + "\\Material.txt");
    WriteShaders(folder + "\\Shaders.txt");
}

// Reading and checking the environment cube map file.
#include "App/EnvironmentMapFile.h"

#include "Graphics/TexMap/ImageCheck.h"
#include "Utils/Log.h"
#include "Utils/Storage/MainStorage.h"

#include <d3dx9tex.h>

#include <string>

const char kEnvironmentMapFile[] = "Environment.dds";

std::vector<unsigned char> ReadEnvironmentMapFile()
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(kEnvironmentMapFile);
    if (!file) return {};
    const uint32_t size = file->GetSize();
    std::vector<unsigned char> data;
    std::string fault;
    if (size > kMaxEnvironmentMapBytes) {
        fault = "its " + std::to_string(size >> 20) + " MB are more than " + std::to_string(kMaxEnvironmentMapBytes >> 20)
                + " MB";
    } else {
        data.resize(size);
        if (size && !file->Read(data.data(), size)) fault = "it could not be read";
    }
    storage->CloseFile(file);
    if (fault.empty()) fault = DdsCubeMapFault(data.data(), data.size());
    if (fault.empty()) return data;
    LogPrintf(&MainLog, "%s refused: %s\n", kEnvironmentMapFile, fault.c_str());
    return {};
}

IDirect3DCubeTexture9* CreateEnvironmentMap(IDirect3DDevice9* device, const std::vector<unsigned char>& data)
{
    if (!device || data.empty()) return nullptr;
    IDirect3DCubeTexture9* texture = nullptr;
    const HRESULT hr
            = D3DXCreateCubeTextureFromFileInMemory(device, data.data(), static_cast<UINT>(data.size()), &texture);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "%s refused: Direct3D could not make a cube texture of it (%08lX)\n", kEnvironmentMapFile,
                static_cast<unsigned long>(hr));
        return nullptr;
    }
    return texture;
}

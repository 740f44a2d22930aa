// Reading and checking the environment cube map file.
#include "App/EnvironmentMapFile.h"

#include "Graphics/TexMap/ImageCheck.h"
#include "Utils/CappedFileRead.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"
#include "Utils/Storage/MainStorage.h"

#include <d3dx9tex.h>

#include <string>

namespace {

using PlayerDataFiles::kEnvironmentMapFile;
// Loads the environment cube map in two stages: a reader fetches and checks the bytes, then a
// texture is made from them. One reader goes through the main storage, the other reads from the
// program folder under the start deadline. Both apply this shared check, where an empty text means
// no fault, and both return an empty vector for a missing or refused file. Texture creation
// accepts that empty vector and gives null.
EnvironmentMapCheck CurrentCheck = DdsCubeMapFault;

std::vector<unsigned char> Refused(const char* fileName, const std::string& fault)
{
    LogPrintf(&MainLog, "%s refused: %s\n", fileName, fault.c_str());
    return {};
}
} // namespace

// Returns the former check so that a caller can put it back. Null selects the default, so the
// readers can call CurrentCheck without a test.
EnvironmentMapCheck SetEnvironmentMapCheck(EnvironmentMapCheck check)
{
    const EnvironmentMapCheck previous = CurrentCheck;
    CurrentCheck = check ? check : DdsCubeMapFault;
    return previous;
}

std::vector<unsigned char> ReadEnvironmentMapFile()
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(kEnvironmentMapFile);
    if (!file) return {};
    const uint32_t size = file->GetSize();
    std::vector<unsigned char> data;
    std::string fault;
    // Tested before the buffer is sized, so an oversized file costs no memory.
    if (size > kMaxEnvironmentMapBytes) {
        fault = "its " + std::to_string(size >> 20) + " MB are more than " + std::to_string(kMaxEnvironmentMapBytes >> 20)
                + " MB";
    } else {
        data.resize(size);
        if (size && !file->Read(data.data(), size)) fault = "it could not be read";
    }
    // Closed on success and failure alike, before the fault is judged.
    storage->CloseFile(file);
    if (fault.empty()) fault = CurrentCheck(data.data(), data.size());
    if (fault.empty()) return data;
    return Refused(kEnvironmentMapFile, fault);
}

std::vector<unsigned char> ReadEnvironmentMapBeforeDeadline(const char* fileName)
{
    const std::wstring path = ProgramFolderPathW(fileName);
    if (path.empty()) return {};
    struct Made {
        CappedRead read = CappedRead::Missing;
        uint64_t size = 0;
        std::vector<unsigned char> data;
        std::string fault;
    };
    Made made;
    // Copied here so that a job still running later doesn't read the shared variable while it is
    // being changed.
    const EnvironmentMapCheck check = CurrentCheck;
    // The job owns its bytes: an abandoned read or check runs on after the start has gone without it.
    const bool ended = CStartDeadline::Instance().Run<Made>(fileName, [path, check] {
        Made result;
        result.read = ReadCappedFile(path, kMaxEnvironmentMapBytes, result.data, &result.size);
        // The check runs inside the job and so counts against the deadline as well.
        if (result.read == CappedRead::Read) result.fault = check(result.data.data(), result.data.size());
        return result;
    }, made);
    if (!ended) return {};
    // A missing file is passed over without a log line, while other read failures are logged.
    if (made.read == CappedRead::Missing) return {};
    if (made.read != CappedRead::Read)
        return Refused(fileName, CappedReadFault(made.read, made.size, kMaxEnvironmentMapBytes));
    if (!made.fault.empty()) return Refused(fileName, made.fault);
    // The move is explicit because a member of a local isn't moved automatically on return.
    return std::move(made.data);
}

// The caller owns the texture and has to release it.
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

// Filling a map from a scene file's texture-map record: image bytes from the
// scene file or the main storage, the size modifier, the scene's texture
// cache, environment cubes from the cube cache, and the diffuse-into-alpha
// merge.
#include "Graphics/TexMap/Map.h"

#include "Graphics/TexMap/CubeTextureCache.h"
#include "Graphics/TexMap/EnvironmentMap.h"
#include "Graphics/TexMap/ImageCheck.h"
#include "Graphics/TexMap/ImageDecode.h"
#include "Graphics/TexMap/SceneTextureCache.h"
#include "Graphics/TexMap/TexelAccess.h"
#include "Graphics/TexMap/TextureLoading.h"
#include "Utils/CappedFileRead.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/StartDeadline.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include <d3dx9tex.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
Map::CTextureSizeModifier* SizeModifier = nullptr;

// Mip levels to drop so a DDS image arrives near the requested width:
// log2 of (record width / requested width), rounded down.
int32_t LevelsToSkip(uint32_t recordWidth, uint32_t requestedWidth)
{
    if (requestedWidth == 0) return 0;
    uint32_t quotient = recordWidth / requestedWidth;
    int32_t levels = 0;
    while (quotient > 1) {
        quotient >>= 1;
        ++levels;
    }
    return levels;
}

// A record's width or height held to its image's (when the header gave it) and to kMaxTextureEdge. 0 asks for the
// image's own size, and stays 0 unless the image is larger than the edge.
unsigned ClampedEdge(unsigned requested, unsigned image)
{
    unsigned edge = requested;
    if (image && edge > image) edge = image;
    if (edge == 0 && image > kMaxTextureEdge) edge = kMaxTextureEdge;
    return std::min(edge, kMaxTextureEdge);
}

// What a worker made of one picture on disk; an abandoned one is dropped with its job.
struct DiskImage {
    CappedRead read = CappedRead::Missing;
    uint64_t size = 0;
    size_t which = 0;
    std::string identity;
    bool failedBefore = false;
    std::string headFault;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> decoded;
};

// The first of the paths that is there, known by its identity (a file refused before under another spelling, "A.DDS"
// or "a.dds.", is not read again), its size and head checked, read whole and decoded: one job on a worker.
DiskImage ReadDiskImage(const std::vector<std::wstring>& paths, const std::shared_ptr<const FailedImages>& failed)
{
    DiskImage made;
    for (; made.which < paths.size(); ++made.which) {
        const std::wstring& path = paths[made.which];
        made.identity = Storage::DiskFileIdentity(path);
        if (!made.identity.empty()) made.identity.insert(0, "|"); // never a plain file name
        if (!made.identity.empty() && failed->Has(made.identity)) {
            made.read = CappedRead::Read;
            made.failedBefore = true;
            return made;
        }
        made.read = ReadFirstCappedFile({path}, kMaxImageFileBytes, made.bytes, &made.size);
        if (made.read != CappedRead::Missing) break;
    }
    if (made.read != CappedRead::Read) return made;
    if (made.bytes.size() > kImageHeadBytes) {
        made.headFault = ImageHeadFault(made.bytes.data(), kImageHeadBytes, made.bytes.size());
        if (!made.headFault.empty()) return made;
    }
    if (!made.bytes.empty()) DecodeOnThisThread(made.bytes.data(), made.bytes.size(), made.decoded);
    return made;
}

// An image file of the main storage. One on disk is found, checked, read and decoded on a worker under the start's
// deadline (the drawing thread neither opens it nor asks its identity); one a storage holds in memory is checked and
// read here, and decoded later as an embedded picture is.
class StorageImage {
public:
    StorageImage(const std::string& name, const SceneTextureCache& scene)
    {
        if (!IsPlainFileName(name)) {
            CLogMessageBudget::Log("Texture name refused, it is not a plain file name: %s\n", name.c_str());
            return;
        }
        m_pStorage = Storage::GetMainStorage();
        Storage::CMainStorage::Located where = m_pStorage->Locate(name.c_str());
        m_pFile = where.memoryFile;
        if (!where.disk.empty() && !ReadFromDisk(name, where, scene)) return;
        if (!m_pFile) {
            if (!m_bGivenUp) CLogMessageBudget::Log("FAILED to find and load texture: %s\n", name.c_str());
            return;
        }
        ReadFromMemory(name, scene);
    }
    ~StorageImage()
    {
        if (!m_pFile) return;
        m_pFile->FreeBuffer();
        m_pStorage->CloseFile(m_pFile);
    }
    StorageImage(const StorageImage&) = delete;
    StorageImage& operator=(const StorageImage&) = delete;

    const ImageBlob& Image() const { return m_image; }
    // Empty when the storage does not tell.
    const std::string& Identity() const { return m_identity; }
    // The picture decoded with the read, moved out: the bytes to create the texture from, or empty when the image's
    // own serve. False when it is still to decode.
    bool TakeDecoded(std::vector<unsigned char>& decoded)
    {
        if (!m_bDecoded) return false;
        decoded = std::move(m_disk.decoded);
        return true;
    }

private:
    // False when the disk's answer is final (read, refused, given up); true to go on to the file in memory.
    bool ReadFromDisk(const std::string& name, const Storage::CMainStorage::Located& where,
            const SceneTextureCache& scene)
    {
        std::vector<std::wstring> paths;
        for (const auto& place : where.disk) paths.push_back(place.path);
        const std::shared_ptr<const FailedImages> failed = scene.GetFailedImages();
        if (!CStartDeadline::Instance().Run<DiskImage>(
                    name, [paths, failed] { return ReadDiskImage(paths, failed); }, m_disk)) {
            m_bGivenUp = true;
            return false; // said by the deadline
        }
        if (m_disk.read == CappedRead::Missing) return true;
        where.disk[m_disk.which].storage->TookDiskFile(name.c_str());
        m_identity = m_disk.identity;
        if (m_disk.failedBefore) return false; // said once already
        if (m_disk.read == CappedRead::TooLarge) {
            CLogMessageBudget::Log("Texture %s refused unread: its %llu bytes are more than any image of at most %u x "
                                   "%u pixels takes\n",
                    name.c_str(), (unsigned long long)m_disk.size, kMaxImageEdge, kMaxImageEdge);
        } else if (!m_disk.headFault.empty()) {
            CLogMessageBudget::Log("Texture %s refused: %s\n", name.c_str(), m_disk.headFault.c_str());
        } else if (m_disk.read != CappedRead::Read || m_disk.bytes.empty()) {
            CLogMessageBudget::Log("Error loading texture %s: the file is empty or can't be read\n", name.c_str());
        } else {
            m_image.data = m_disk.bytes.data();
            m_image.size = uint32_t(m_disk.bytes.size());
            m_bDecoded = true;
        }
        return false;
    }

    // Its head checked first, then read whole while it is open.
    void ReadFromMemory(const std::string& name, const SceneTextureCache& scene)
    {
        m_identity = m_pFile->GetIdentity();
        if (!m_identity.empty()) m_identity.insert(0, "|"); // never a plain file name
        if (!m_identity.empty() && scene.HasImageFailed(m_identity)) return; // said once already
        const uint32_t size = m_pFile->GetSize();
        if (size > kMaxImageFileBytes) {
            CLogMessageBudget::Log("Texture %s refused unread: its %u bytes are more than any image of at most %u x %u "
                                   "pixels takes\n",
                    name.c_str(), unsigned(size), kMaxImageEdge, kMaxImageEdge);
            return;
        }
        std::vector<unsigned char> head(size > kImageHeadBytes ? kImageHeadBytes : 0);
        if (!head.empty() && m_pFile->Read(head.data(), uint32_t(head.size()))) {
            m_pFile->Seek(0);
            const std::string fault = ImageHeadFault(head.data(), head.size(), size);
            if (!fault.empty()) {
                CLogMessageBudget::Log("Texture %s refused: %s\n", name.c_str(), fault.c_str());
                return;
            }
        }
        const void* data = size ? m_pFile->ReadToBuffer(size) : nullptr;
        if (!data) {
            CLogMessageBudget::Log("Error loading texture %s: the file is empty or can't be read\n", name.c_str());
            return;
        }
        m_image.data = data;
        m_image.size = size;
    }

    Storage::CMainStorage* m_pStorage = nullptr;
    Storage::IStorageFile* m_pFile = nullptr;
    ImageBlob m_image;
    std::string m_identity;
    DiskImage m_disk;
    bool m_bDecoded = false;
    bool m_bGivenUp = false;
};
} // namespace

void Map::SetTextureSizeModifier(CTextureSizeModifier* modifier)
{
    SizeModifier = modifier;
}

Map::CTextureSizeModifier* Map::GetTextureSizeModifier()
{
    return SizeModifier;
}

DWORD Map::SetTextureLoadFilter(DWORD filter)
{
    const DWORD previous = TextureLoadFilter;
    TextureLoadFilter = filter;
    return previous;
}

void Map::Load(const TextureMapRecord& record, const TextureImageMap& images, SceneTextureCache& scene, Map* companion)
{
    if (!companion) {
        LoadTextures(record, images, scene, std::string());
        return;
    }
    LoadTextures(record, images, scene, companion->GetName());
    if (m_bNewlyLoaded) CombineWithAlpha(companion);
}

void Map::LoadTextures(const TextureMapRecord& record, const TextureImageMap& images, SceneTextureCache& scene,
        const std::string& keyPrefix)
{
    m_bChanged = true;
    const int32_t count = static_cast<int32_t>(record.textures.size());
    m_name = count < 1 ? "Unloaded" : keyPrefix + record.textures[0];
    const int id = GetType();
    m_addressModes = static_cast<uint16_t>(record.addressModes);
    m_addressU = static_cast<D3DTEXTUREADDRESS>(((m_addressModes >> 2) & 3) + 1);
    m_addressV = static_cast<D3DTEXTUREADDRESS>(((m_addressModes >> 4) & 3) + 1);
    m_texCoordIndex = static_cast<uint16_t>(record.texCoordChannel);

    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = record.textures[i];
        const std::string key = keyPrefix + name;

        IDirect3DBaseTexture9* texture = scene.Find(key, id);
        if (texture) {
            m_bNewlyLoaded = false;
        } else if (scene.HasImageFailed(name)) {
            // Said once already: a file naming one bad image a million times reads it once.
            m_bNewlyLoaded = true;
        } else {
            const auto embedded = images.find(name);
            std::unique_ptr<StorageImage> file;
            ImageBlob image;
            if (embedded == images.end()) {
                file.reset(new StorageImage(name, scene));
                image = file->Image();
            } else if (embedded->second.data && embedded->second.size) {
                image = embedded->second;
            } else {
                CLogMessageBudget::Log("Error loading texture %s: the embedded image is empty\n", name.c_str());
            }
            TextureLoadInfo info;
            bool prepared = image.size && PrepareLoad(record, image, name, scene, &info);
            // Decoded on a worker under the start's deadline; the texture is made from the decoded copy.
            std::vector<unsigned char> decoded;
            if (prepared && file && file->TakeDecoded(decoded)) {
                // Read and decoded in one job with the file.
            } else if (prepared)
                prepared = DecodeBeforeDeadline(name, static_cast<const unsigned char*>(image.data), image.size, decoded);
            if (prepared && !decoded.empty()) {
                image.data = decoded.data();
                image.size = uint32_t(decoded.size());
                info.skipLevels = 0; // a decoded picture has one level
            }
            if (prepared) {
                info.frameCount = count;
                info.frameIndex = i;
                texture = LoadTexture(scene.GetDevice(), image, info);
            }
            // An environment map's face goes into its cube and gives no texture of its own.
            if (texture)
                texture = scene.Insert(key, id, texture);
            else if (!prepared || id != Environment) {
                scene.RememberFailedImage(name);
                if (file && !file->Identity().empty()) scene.RememberFailedImage(file->Identity());
            }
            m_bNewlyLoaded = true;
        }
        if (texture) m_frames.push_back(texture);

        if (i == 0 && id == Environment) {
            IDirect3DCubeTexture9* cube = FindCubeTexture(key);
            EnvironmentMap* environment = dynamic_cast<EnvironmentMap*>(this);
            if (cube && environment) {
                environment->SetCubeTexture(cube);
                break;
            }
        }
    }
}

bool Map::PrepareLoad(const TextureMapRecord& record, const ImageBlob& image, const std::string& name,
        SceneTextureCache& scene, TextureLoadInfo* info)
{
    // The header first: D3DX trusts it, and it gives the size the record is held to.
    ImageFacts facts;
    const std::string fault = ImageFault(static_cast<const unsigned char*>(image.data), image.size, &facts);
    if (!fault.empty()) {
        CLogMessageBudget::Log("Texture %s refused: %s\n", name.c_str(), fault.c_str());
        return false;
    }
    // A record asks for no more than its image holds, nor than any scene of ours draws (0 takes the image's size).
    unsigned width = ClampedEdge(record.width, facts.width);
    unsigned height = ClampedEdge(record.height, facts.height);
    if (width != record.width || height != record.height)
        CLogMessageBudget::Log("Material %s, map %s: texture %s asks for %u x %u, %u x %u used\n",
                record.material.c_str(), record.mapName.c_str(), name.c_str(), record.width, record.height, width,
                height);
    const unsigned recordWidth = width;
    if (SizeModifier) SizeModifier->ModifyTextureSize(name.c_str(), width, height);

    // What the texture will take with its mip levels (a third more), at the image's own size when that is larger:
    // D3DX decodes the whole image before it scales it down, so images far larger than their maps ask cost their
    // decoding. Each face of a cube and layer of a volume is charged as an image, at its decoded pixel size.
    const unsigned chargedWidth = std::max<unsigned>(width, facts.width);
    const unsigned chargedHeight = std::max<unsigned>(height, facts.height);
    const uint64_t bytes = uint64_t(chargedWidth) * chargedHeight * facts.pixelBytes * facts.faces * 4 / 3;
    if (!scene.ChargeTextureBytes(bytes)) {
        CLogMessageBudget::Log(
                "Material %s, map %s: texture %s (%u x %u) is past the %u MB the scene file's textures may take; "
                "not loaded\n",
                record.material.c_str(), record.mapName.c_str(), name.c_str(), chargedWidth, chargedHeight,
                unsigned(kMaxFileTextureBytes >> 20));
        return false;
    }
    info->width = width;
    info->height = height;
    info->name = name;
    info->skipLevels = LevelsToSkip(recordWidth, width);
    return true;
}

void Map::CombineWithAlpha(Map* companion)
{
    if (!companion || companion->m_frames.size() != m_frames.size() || m_frames.empty()) return;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        IDirect3DBaseTexture9* own = m_frames[i];
        IDirect3DBaseTexture9* other = companion->m_frames[i];
        if (own->GetType() != D3DRTYPE_TEXTURE || other->GetType() != D3DRTYPE_TEXTURE) continue;
        IDirect3DTexture9* destination = static_cast<IDirect3DTexture9*>(own);
        IDirect3DTexture9* source = static_cast<IDirect3DTexture9*>(other);
        if (CopyTexture(destination, source)) continue;

        LogPrintf(&MainLog, "Can't combine two textures: '%s' and '%s'. ", m_name.c_str(), companion->m_name.c_str());
        const DWORD ownLevels = destination->GetLevelCount();
        const DWORD otherLevels = source->GetLevelCount();
        if (ownLevels != otherLevels)
            LogPrintf(&MainLog, "There are have different mipmap levels: %u and %u. ", unsigned(ownLevels),
                    unsigned(otherLevels));
        D3DSURFACE_DESC ownDesc = {}, otherDesc = {};
        destination->GetLevelDesc(0, &ownDesc);
        source->GetLevelDesc(0, &otherDesc);
        if (ownDesc.Width != otherDesc.Width || ownDesc.Height != otherDesc.Height)
            LogPrintf(&MainLog, "There are have different sizes: (%u, %u) and (%u, %u).", ownDesc.Width, ownDesc.Height,
                    otherDesc.Width, otherDesc.Height);
        LogPrintf(&MainLog, "\n");
    }
}

// Reading and writing the tangent cache files and mounting their folder.
#include "Scene/TangentCache.h"

#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/SafeFileName.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Converts mended mesh data to flat files and back. Reads go through the main storage, with the
// cache folder mounted just before, while writes go straight to disk under the folder the caller
// names. A file's length and, for mend files, its contents are checked before the caller's output
// changes, so a refused or absent file leaves it alone. The read and write functions don't consult
// the switch; a caller has to ask IsTangentCacheEnabled first.
bool g_bTangentCacheEnabled = false;

// Lives until the process ends, like the main storage that lists it.
Storage::CDiskStorage& CacheStorage()
{
    // The initialiser runs once, on the first call, so the root is set before anyone sees the
    // storage. It is never deleted: the main storage keeps its address, and a plain static object
    // would be destroyed during exit.
    static Storage::CDiskStorage* pStorage = [] {
        auto* p = new Storage::CDiskStorage;
        p->SetRoot("Tangents");
        return p;
    }();
    return *pStorage;
}

uint32_t ReadWord(const uint8_t* p)
{
    // Copying the bytes avoids reading them through a cast pointer. The word is taken in the
    // machine's byte order, which is little-endian on Windows.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool Refuse(const char* szName, const char* szReason)
{
    // Returning false lets a check log its reason and leave in one return statement.
    LogPrintf(&MainLog, "Tangent cache: %s refused: %s\n", szName, szReason);
    return false;
}

// The whole file through the main storage; false when it is absent.
bool ReadWhole(const char* szName, std::vector<uint8_t>& bytes)
{
    // Done for each read, because the main storage may have been replaced since the last one.
    MountTangentCache();
    Storage::CMainStorage* pStorage = Storage::GetMainStorage();
    Storage::IStorageFile* pFile = pStorage->OpenFile(szName);
    if (!pFile) return false;
    bytes.resize(pFile->GetSize());
    // An empty file counts as read, and the storage is not asked to fill a buffer of no bytes. The
    // file is closed below whether the read worked or not.
    const bool bRead = bytes.empty() || pFile->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    pStorage->CloseFile(pFile);
    return bRead;
}

bool WriteWhole(const std::string& strPath, const void* pData, size_t nSize)
{
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile) return false;
    const bool bWritten = nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize;
    // fclose stands first so that the file is closed even after a short write. It also flushes
    // what is still buffered, so its failure means the data did not all arrive.
    return std::fclose(pFile) == 0 && bWritten;
}

} // namespace

bool IsTangentCacheEnabled()
{
    return g_bTangentCacheEnabled;
}

void DisableTangentCache()
{
    g_bTangentCacheEnabled = false;
}

Storage::IStorage* MountTangentCache()
{
    Storage::CDiskStorage& storage = CacheStorage();
    Storage::CMainStorage* pMain = Storage::GetMainStorage();
    // Mounted again only when the main storage itself was replaced.
    if (!pMain->Contains(&storage)) pMain->AddStorage(&storage, false);
    return &storage;
}

std::string TangentCacheFileName(const std::string& strOwner, unsigned nMeshIndex, bool bSmoothed, bool bFrames)
{
    const char* szExtension = bFrames ? (bSmoothed ? ".tbns" : ".tbn") : (bSmoothed ? ".mends" : ".mend");
    // The owner's name comes from the scene file: it must name a file inside the cache folder, nothing above it.
    return SafeFileNamePart(strOwner) + FormatString("%u", nMeshIndex) + szExtension;
}

bool ParseMendData(const void* pData, size_t nSize, uint32_t nSourceVertices, const char* szName, MendData& out)
{
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    // Two zero counts make the shortest accepted file: no vertices and no indices.
    if (nSize < 8) return Refuse(szName, "shorter than its two counts");
    const uint32_t nMapping = ReadWord(p);
    // The count is bounded before it goes into an offset, so the position of the second count
    // can't overflow.
    if (nMapping > kMaxMendedVertices) return Refuse(szName, "more vertices than 16-bit indices address");
    const size_t nIndexCountAt = 4 + size_t(nMapping) * 4;
    if (nSize < nIndexCountAt + 4) return Refuse(szName, "its vertex mapping runs past the end");
    const uint32_t nIndices = ReadWord(p + nIndexCountAt);
    // The length must match exactly, trailing bytes included. With 4 mapping entries and 6 indices
    // the index count sits at byte 20 and the file is 20 + 4 + 24 = 48 bytes long.
    if (nSize != nIndexCountAt + 4 + size_t(nIndices) * 4)
        return Refuse(szName, "its index count does not match its length");
    if (nIndices % 3 != 0) return Refuse(szName, "its indices are not whole triangles");

    // Filled locally and moved out only at the end, so a bad entry halfway through leaves the
    // caller's data as it was.
    MendData data;
    data.mapping.resize(nMapping);
    data.indices.resize(nIndices);
    for (uint32_t i = 0; i < nMapping; ++i) {
        data.mapping[i] = ReadWord(p + 4 + 4 * size_t(i));
        if (data.mapping[i] >= nSourceVertices) return Refuse(szName, "it maps to a vertex the mesh does not have");
    }
    for (uint32_t i = 0; i < nIndices; ++i) {
        data.indices[i] = ReadWord(p + nIndexCountAt + 4 + 4 * size_t(i));
        // Indices address the mended vertices, so their limit is nMapping and not the source
        // count. With no mapping entries, any index at all is refused.
        if (data.indices[i] >= nMapping) return Refuse(szName, "an index points past its vertices");
    }
    out = std::move(data);
    return true;
}

bool ReadMendFile(const char* szName, uint32_t nSourceVertices, MendData& out)
{
    std::vector<uint8_t> bytes;
    if (!ReadWhole(szName, bytes)) return false;
    return ParseMendData(bytes.data(), bytes.size(), nSourceVertices, szName, out);
}

bool ReadTangentFrames(const char* szName, uint32_t nCount, std::vector<TangentFrameRecord>& out)
{
    std::vector<uint8_t> bytes;
    if (!ReadWhole(szName, bytes)) return false;
    // The file holds no count of its own, so its length is the only check: 100 vertices need 100 *
    // 32 = 3200 bytes.
    if (bytes.size() != size_t(nCount) * sizeof(TangentFrameRecord))
        return Refuse(szName, "its length is not one frame per vertex");
    out.resize(nCount);
    if (nCount) std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

bool WriteMendFile(const std::string& strPath, const MendData& data)
{
    // The words are laid out in the order ParseMendData reads them, so the two have to change
    // together. The 2 in the reserve stands for the two counts.
    std::vector<uint32_t> words;
    words.reserve(2 + data.mapping.size() + data.indices.size());
    words.push_back(static_cast<uint32_t>(data.mapping.size()));
    words.insert(words.end(), data.mapping.begin(), data.mapping.end());
    words.push_back(static_cast<uint32_t>(data.indices.size()));
    words.insert(words.end(), data.indices.begin(), data.indices.end());
    return WriteWhole(strPath, words.data(), words.size() * 4);
}

bool WriteTangentFrames(const std::string& strPath, const std::vector<TangentFrameRecord>& frames)
{
    return WriteWhole(strPath, frames.data(), frames.size() * sizeof(TangentFrameRecord));
}

void SaveTangentCache(const std::string& strFolder, const std::string& strOwner, unsigned nMeshIndex, bool bSmoothed,
        const MendData& data, const std::vector<TangentFrameRecord>& frames)
{
    if (data.mapping.empty() || data.indices.empty()) return;
    // The result is ignored because the call also fails when the folder already exists. It makes
    // only the last folder of the path; if a parent is absent, opening the files below fails.
    CreateDirectoryA(strFolder.c_str(), nullptr);
    const std::string strBase = strFolder + "\\";
    WriteMendFile(strBase + TangentCacheFileName(strOwner, nMeshIndex, bSmoothed, false), data);
    WriteTangentFrames(strBase + TangentCacheFileName(strOwner, nMeshIndex, bSmoothed, true), frames);
}

// Tangent cache files: the mended vertex order and the tangent frames of a
// mesh saved beside the program so a later run can skip the generator. Only
// read and written while the cache switch is on.
#pragma once

#include "Scene/TangentMender.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Storage {
class IStorage;
}

bool IsTangentCacheEnabled();
void DisableTangentCache();

// The disk storage over the "Tangents" folder, made on first use and mounted
// behind every other storage of the main storage, so it never hides a file
// of the scene's own folders or resources.
Storage::IStorage* MountTangentCache();

// The owner's name with the mesh index right after it: "Trunk3.mend";
// ".mends"/".tbns" for the smoothed variant, ".tbn"/".tbns" for the frames.
std::string TangentCacheFileName(const std::string& strOwner, unsigned nMeshIndex, bool bSmoothed, bool bFrames);

struct MendData {
    std::vector<uint32_t> mapping; // source vertex of every mended vertex
    std::vector<uint32_t> indices; // mended triangle list
};

// The mend file: N, N mapping entries, M, M indices (32-bit little-endian).
// Refused with a log line naming the file unless it is exactly that long, the
// mapping addresses only source vertices, N fits 16-bit indices and the
// indices are whole triangles below N.
bool ParseMendData(const void* pData, size_t nSize, uint32_t nSourceVertices, const char* szName, MendData& out);
// Through the main storage; false without a message when the file is absent.
bool ReadMendFile(const char* szName, uint32_t nSourceVertices, MendData& out);
// Exactly nCount records or nothing.
bool ReadTangentFrames(const char* szName, uint32_t nCount, std::vector<TangentFrameRecord>& out);

bool WriteMendFile(const std::string& strPath, const MendData& data);
bool WriteTangentFrames(const std::string& strPath, const std::vector<TangentFrameRecord>& frames);
// Creates the folder and writes both files under it; nothing for an empty
// mapping or index list. A file that can't be opened is skipped.
void SaveTangentCache(const std::string& strFolder, const std::string& strOwner, unsigned nMeshIndex, bool bSmoothed,
        const MendData& data, const std::vector<TangentFrameRecord>& frames);

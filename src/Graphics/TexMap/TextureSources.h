// What the texture loader is handed: image bytes, the request for one texture,
// a scene file's texture-map record and the scene's embedded images.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An image file's bytes (DDS, PNG, TGA, JPEG, BMP or whatever D3DX reads).
// Not owned: the bytes belong to the scene file or an open storage file.
struct ImageBlob {
    const void* data = nullptr;
    uint32_t size = 0;
};

// One texture to create, after the size modifier ran.
struct TextureLoadInfo {
    // 0 lets D3DX take the image's own size.
    uint32_t width = 0;
    uint32_t height = 0;
    // The file name as the record lists it (without the key prefix).
    std::string name;
    int32_t frameCount = 0;
    int32_t frameIndex = 0;
    // Leading mip levels to drop from a DXT-compressed DDS image.
    int32_t skipLevels = 0;
};

// The fields of a scene file's texture-map record that loading reads.
struct TextureMapRecord {
    uint32_t addressModes = 0;
    uint32_t texCoordChannel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Texture file names in frame order.
    std::vector<std::string> textures;
    // The material and the map kind the record belongs to, for log lines.
    std::string material;
    std::string mapName;
};

// The images embedded in the scene file, by exact name.
typedef std::map<std::string, ImageBlob> TextureImageMap;

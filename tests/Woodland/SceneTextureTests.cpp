// Our generated woodland textures as the loader will see them: each file opens through D3DX with the format, size and
// full mip chain the scene expects, and the whole set stays within its size budget.
#include "SourceFolder.h"

#include <gtest/gtest.h>

#include <d3dx9tex.h>

#include <cstdio>
#include <string>

namespace {

std::string TexturePath(const char* name)
{
    return std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources/Scene/Textures/" + name;
}

// Counts the full-size level too, then one more for each halving until both sides are 1. For
// 512x256 the longer side takes nine halvings, so the result is 10; 1024x1024 gives 11.
UINT FullChain(UINT w, UINT h)
{
    UINT levels = 1;
    while (w > 1 || h > 1) {
        // The shorter side reaches 1 first and must stay there: 64x256 is 1x4 after six steps, and
        // plain halving would take the width to 0 for the last two levels.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++levels;
    }
    return levels;
}

struct Expected {
    const char* name;
    // Compared only where mips is true; the JPEG rows hold D3DFMT_UNKNOWN as a filler.
    D3DFORMAT format;
    UINT width, height;
    // Also picks the container the test demands: DDS when true, JPEG when false.
    bool mips; // DDS files carry every level down to 1x1
};

// Both tests walk this table, so a texture without a row here has neither its format checked nor
// its bytes counted.
const Expected Textures[] = {
        {"PineBark01.dds", D3DFMT_DXT1, 512, 512, true},
        {"BirchBark01.dds", D3DFMT_DXT1, 512, 512, true},
        {"ForestGround01.dds", D3DFMT_DXT1, 1024, 1024, true},
        {"Moss01.dds", D3DFMT_DXT1, 512, 512, true},
        {"Rock01.dds", D3DFMT_DXT1, 512, 512, true},
        {"PondWater01.dds", D3DFMT_DXT5, 1024, 1024, true},
        {"Leaves01.dds", D3DFMT_DXT5, 512, 512, true},
        {"GrassBlades01.dds", D3DFMT_DXT5, 512, 256, true},
        {"FallingLeaf01.dds", D3DFMT_DXT5, 128, 128, true},
        {"Bat01.dds", D3DFMT_DXT5, 128, 128, true},
        {"SunGlow01.dds", D3DFMT_A8R8G8B8, 128, 128, true},
        {"SunHalo01.dds", D3DFMT_A8R8G8B8, 128, 128, true},
        {"LightRay01.dds", D3DFMT_A8R8G8B8, 64, 256, true},
        {"Sky01.jpg", D3DFMT_UNKNOWN, 1024, 512, false},
        {"Grass_Surface01_01.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"Grass_Surface01_Light.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"FarForest01.dds", D3DFMT_DXT5, 1024, 1024, true},
        {"ForestFloor_Light.jpg", D3DFMT_UNKNOWN, 1024, 1024, false},
        {"Fern01.dds", D3DFMT_DXT5, 256, 512, true},
        {"Grass_Surface01_03.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"LogBark01.dds", D3DFMT_DXT1, 512, 512, true},
        {"PondSky0.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"PondSky1.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"PondSky2.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"PondSky3.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"PondSky4.jpg", D3DFMT_UNKNOWN, 256, 256, false},
        {"PondSky5.jpg", D3DFMT_UNKNOWN, 256, 256, false},
};

TEST(SceneTextures, EveryFileOpensWithItsFormatSizeAndMips)
{
    for (const Expected& e : Textures) {
        SCOPED_TRACE(e.name);
        D3DXIMAGE_INFO info {};
        // Reads the file's description without needing a device. A failure ends the whole test, so
        // the rows after it go unchecked.
        ASSERT_EQ(D3DXGetImageInfoFromFileA(TexturePath(e.name).c_str(), &info), D3D_OK);
        EXPECT_EQ(info.Width, e.width);
        EXPECT_EQ(info.Height, e.height);
        if (e.mips) {
            EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
            EXPECT_EQ(info.Format, e.format);
            EXPECT_EQ(info.MipLevels, FullChain(e.width, e.height));
        } else {
            EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
        }
    }
}

TEST(SceneTextures, TheSetStaysSmall)
{
    long total = 0;
    for (const Expected& e : Textures) {
        FILE* f = std::fopen(TexturePath(e.name).c_str(), "rb");
        // Stops before the seek, which must not be given a null stream.
        ASSERT_NE(f, nullptr) << e.name;
        std::fseek(f, 0, SEEK_END);
        // The position at the end of a binary stream is the file's size in bytes.
        total += std::ftell(f);
        std::fclose(f);
    }
    // The limit is 6291456 bytes on disk, so JPEGs count at their compressed size, not as decoded
    // in memory.
    EXPECT_LT(total, 6L * 1024 * 1024);
}

} // namespace

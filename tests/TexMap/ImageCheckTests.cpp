// Image headers checked against their bytes before D3DX reads them: DDS sizes, mip levels, faces, depths and formats
// in 64-bit arithmetic, PNG and JPEG frame headers, and a lying image inside a scene file that never reaches D3DX.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Graphics/TexMap/EnvironmentMap.h"
#include "Graphics/TexMap/MapKinds.h"
#include "Graphics/TexMap/ImageCheck.h"
#include "Graphics/TexMap/SceneTextureCache.h"
#include "Graphics/TexMap/TextureLoading.h"
#include "LogCapture.h"
#include "TestImages.h"
#include "Utils/LoadBudget.h"

namespace {

struct DdsHeader {
    uint32_t width = 64, height = 64, depth = 0, mips = 0;
    const char* fourCC = "DXT1";
    uint32_t bits = 0;      // a plain format's bits when fourCC is null
    uint32_t caps2 = 0;     // cube and volume bits
    uint32_t headerSize = 124;
};

void PutWord(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// A DDS header followed by pixelBytes bytes.
std::string Dds(const DdsHeader& h, size_t pixelBytes)
{
    std::string bytes(128 + pixelBytes, '\0');
    std::memcpy(&bytes[0], "DDS ", 4);
    PutWord(bytes, 4, h.headerSize);
    PutWord(bytes, 8, 0x1007 | (h.mips ? 0x20000 : 0) | (h.depth ? 0x800000 : 0));
    PutWord(bytes, 12, h.height);
    PutWord(bytes, 16, h.width);
    PutWord(bytes, 24, h.depth);
    PutWord(bytes, 28, h.mips);
    PutWord(bytes, 76, 32);
    if (h.fourCC) {
        PutWord(bytes, 80, 0x4);
        std::memcpy(&bytes[84], h.fourCC, 4);
    } else {
        PutWord(bytes, 80, 0x41);
        PutWord(bytes, 88, h.bits);
    }
    PutWord(bytes, 108, 0x1000 | (h.caps2 ? 0x8 : 0));
    PutWord(bytes, 112, h.caps2);
    return bytes;
}

std::string BigWords(std::initializer_list<uint32_t> values)
{
    std::string bytes;
    for (uint32_t value : values)
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char((value >> shift) & 0xFF);
    return bytes;
}

std::string Png(uint32_t width, uint32_t height, bool whole = true)
{
    std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + BigWords({13}) + "IHDR" + BigWords({width, height});
    if (whole) bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return bytes;
}

// The start of a JPEG: an application segment, then (when frame) a baseline frame header.
std::string Jpeg(uint16_t width, uint16_t height, bool frame = true)
{
    std::string bytes("\xFF\xD8\xFF\xE0\x00\x04zz", 8);
    if (frame) {
        bytes += std::string("\xFF\xC0\x00\x0B\x08", 5);
        bytes += char(height >> 8);
        bytes += char(height & 0xFF);
        bytes += char(width >> 8);
        bytes += char(width & 0xFF);
        bytes += std::string("\x01\x01\x11\x00", 4);
    }
    return bytes + std::string("\xFF\xDA\x00\x02", 4);
}

// A progressive JPEG of 4096 x 4096 pixels and the given scans, each followed by entropy-coded bytes with a stuffed
// 0xFF and a restart marker (neither starts a marker); when garbage, each scan comes after a table segment followed
// by bytes where a marker should be, which the decoder passes over.
std::string ProgressiveJpeg(unsigned scans, bool garbage = false)
{
    std::string bytes = std::string("\xFF\xD8\xFF\xC2\x00\x0B\x08\x10\x00\x10\x00\x01\x01\x11\x00", 15);
    for (unsigned i = 0; i < scans; ++i) {
        if (garbage) bytes += std::string("\xFF\xC4\x00\x02zz", 6);
        bytes += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
        bytes += std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7);
    }
    return bytes + "\xFF\xD9";
}

const uint32_t kCube = 0x200 | 0xFC00;

TEST(ImageCheck, HeadersThatAnnounceMoreThanTheirBytesOrWhatIsNotReadAreRefused)
{
    DdsHeader cubeWithMips;
    cubeWithMips.caps2 = kCube;
    cubeWithMips.mips = 7;
    DdsHeader flatWithMips;
    flatWithMips.mips = 7;
    DdsHeader tooManyMips = flatWithMips;
    tooManyMips.mips = 8;
    DdsHeader volume;
    volume.fourCC = nullptr;
    volume.bits = 32;
    volume.width = volume.height = 16;
    volume.depth = 16;
    volume.caps2 = 0x200000;
    DdsHeader tenth;
    tenth.fourCC = "DX10";
    DdsHeader wide;
    wide.width = 16384;
    DdsHeader empty;
    empty.height = 0;
    DdsHeader wrapping;
    wrapping.fourCC = nullptr;
    wrapping.bits = 32;
    wrapping.width = wrapping.height = 4096;
    wrapping.mips = 13;
    wrapping.caps2 = kCube;
    DdsHeader faceless;
    faceless.caps2 = 0x200;
    DdsHeader shortHeader;
    shortHeader.headerSize = 100;

    // A 64 x 64 DXT1 level takes 2,048 bytes, its seven levels 2,736: a cube six times that.
    const struct {
        const char* what;
        std::string bytes;
        const char* fault; // empty: accepted
        ImageKind kind;
        unsigned width, height;
    } cases[] = {
            {"a cube with mips of 11 KB announcing 16 KB", Dds(cubeWithMips, 11 << 10),
                    "its header announces 16464 bytes of pixels, the file holds 11264", ImageKind::Dds, 64, 64},
            {"the same cube whole", Dds(cubeWithMips, 16464), "", ImageKind::Dds, 64, 64},
            {"a flat image with mips one byte short", Dds(flatWithMips, 2743), "announces 2744 bytes", ImageKind::Dds,
                    64, 64},
            {"a flat image with all its mips", Dds(flatWithMips, 2744), "", ImageKind::Dds, 64, 64},
            {"more mips than the size has", Dds(tooManyMips, 1 << 20), "8 mip levels, more than", ImageKind::Dds, 64,
                    64},
            {"a volume counted by its depth", Dds(volume, 16 * 16 * 4 * 15), "announces 16384 bytes", ImageKind::Dds,
                    16, 16},
            {"a format D3DX 9 does not read", Dds(tenth, 4096), "a pixel format that is not read", ImageKind::Dds, 64,
                    64},
            {"an image too wide", Dds(wide, 1 << 20), "16384 x 64 pixels, more than 4096", ImageKind::Dds, 16384, 64},
            {"an image of no rows", Dds(empty, 1 << 10), "64 x 0 pixels", ImageKind::Dds, 64, 0},
            {"sizes whose product passes 32 bits", Dds(wrapping, 1 << 10), "announces 536870904 bytes",
                    ImageKind::Dds, 4096, 4096},
            {"a cube of no face", Dds(faceless, 1 << 20), "a cube map of no face", ImageKind::Dds, 64, 64},
            {"a cut DDS header", Dds(DdsHeader(), 0).substr(0, 90), "90 bytes, shorter than a DDS header",
                    ImageKind::Dds, 0, 0},
            {"a header of the wrong size", Dds(shortHeader, 4096), "no DDS header", ImageKind::Dds, 0, 0},
            {"a PNG header", Png(300, 200), "", ImageKind::Png, 300, 200},
            {"a PNG cut in its header chunk", Png(300, 200, false), "a PNG without its header chunk", ImageKind::Png,
                    0, 0},
            {"a PNG too large", Png(16384, 16384), "an image of 16384 x 16384 pixels", ImageKind::Png, 16384, 16384},
            {"a JPEG frame", Jpeg(640, 480), "", ImageKind::Jpeg, 640, 480},
            {"a JPEG without a frame", Jpeg(640, 480, false), "a JPEG without a frame header", ImageKind::Jpeg, 0, 0},
            {"a JPEG too tall", Jpeg(16, 65535), "16 x 65535 pixels", ImageKind::Jpeg, 16, 65535},
            {"a progressive JPEG of the most scans", ProgressiveJpeg(kMaxJpegScans), "", ImageKind::Jpeg, 4096,
                    4096},
            {"a progressive JPEG of one scan more", ProgressiveJpeg(kMaxJpegScans + 1), "a JPEG of more than 64 scans",
                    ImageKind::Jpeg, 4096, 4096},
            {"scans behind bytes the decoder passes over", ProgressiveJpeg(1000, true), "a JPEG of more than 64 scans",
                    ImageKind::Jpeg, 4096, 4096},
            {"scans past the end of image", ProgressiveJpeg(3) + ProgressiveJpeg(kMaxJpegScans).substr(2), "",
                    ImageKind::Jpeg, 4096, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFacts facts;
        const std::string fault
                = ImageFault(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), &facts);
        if (*c.fault)
            EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
        else
            EXPECT_EQ("", fault);
        EXPECT_EQ(int(c.kind), int(facts.kind));
        EXPECT_EQ(c.width, facts.width);
        EXPECT_EQ(c.height, facts.height);
    }
    EXPECT_EQ("no bytes", ImageFault(nullptr, 0));
}

std::string LittleWords(std::initializer_list<uint32_t> values)
{
    std::string bytes;
    for (uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8) bytes += char((value >> shift) & 0xFF);
    return bytes;
}

// A bitmap's info header of 40 bytes (run-length coded when rle), or the 12-byte core header.
std::string BitmapInfo(int32_t width, int32_t height, bool core = false, bool rle = false)
{
    if (core) return LittleWords({12}) + LittleWords({uint32_t(width) | uint32_t(height) << 16, 0x00180001});
    return LittleWords({40, uint32_t(width), uint32_t(height), 0x00080001, rle ? 1u : 0u, 0, 0, 0, 0, 0});
}

std::string Bmp(int32_t width, int32_t height, bool core = false, bool rle = false)
{
    const std::string info = BitmapInfo(width, height, core, rle);
    return "BM" + LittleWords({uint32_t(14 + info.size()), 0, uint32_t(14 + info.size())}).substr(0, 12) + info;
}

std::string Tga(uint16_t width, uint16_t height, char type = 2)
{
    std::string bytes(18, '\0');
    bytes[2] = type;
    bytes[12] = char(width & 0xFF);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF);
    bytes[15] = char(height >> 8);
    bytes[16] = 32;
    return bytes + std::string(16, '\x7F');
}

// Every other format D3DX reads gives its size before it is decoded, and is held to the same edge: a 34 KB
// run-length BMP would decode to a gigabyte.
TEST(ImageCheck, EveryFormatD3DXReadsGivesItsSizeFirst)
{
    const struct {
        const char* what;
        std::string bytes;
        const char* fault; // empty: accepted
        ImageKind kind;
        unsigned width, height;
    } cases[] = {
            {"a BMP", Bmp(640, 480), "", ImageKind::Bmp, 640, 480},
            {"a BMP stored top row first", Bmp(640, -480), "", ImageKind::Bmp, 640, 480},
            {"a BMP of the core header", Bmp(300, 200, true), "", ImageKind::Bmp, 300, 200},
            {"a run-length BMP too large", Bmp(16384, 16384, false, true), "16384 x 16384 pixels, more than 4096",
                    ImageKind::Bmp, 16384, 16384},
            {"a BMP too tall top row first", Bmp(16, -70000), "16 x 70000 pixels", ImageKind::Bmp, 16, 70000},
            {"a BMP of negative width", Bmp(-16, 16), "a bitmap -16 pixels wide", ImageKind::Bmp, 0, 16},
            {"a BMP cut in its info header", Bmp(64, 64).substr(0, 24), "info header is cut", ImageKind::Bmp, 0, 0},
            {"a BMP of an odd info header", "BM" + std::string(12, '\0') + LittleWords({5000, 1, 1}),
                    "a bitmap info header of 5000 bytes", ImageKind::Bmp, 0, 0},
            {"a DIB", BitmapInfo(128, 64), "", ImageKind::Dib, 128, 64},
            {"a DIB too wide", BitmapInfo(5000, 64), "5000 x 64 pixels", ImageKind::Dib, 5000, 64},
            {"a TGA", Tga(256, 128), "", ImageKind::Tga, 256, 128},
            {"a run-length TGA too large", Tga(65535, 65535, 10), "65535 x 65535 pixels", ImageKind::Tga, 65535,
                    65535},
            {"a Radiance image", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 480 +X 640\n", "", ImageKind::Hdr, 640,
                    480},
            {"a Radiance image stored by columns", "#?RGBE\n\n+X 300 -Y 200\n", "", ImageKind::Hdr, 300, 200},
            {"a Radiance image too large", "#?RADIANCE\n\n-Y 16384 +X 16384\n", "16384 x 16384", ImageKind::Hdr,
                    16384, 16384},
            {"a Radiance header without its end", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n",
                    "a Radiance image whose header has no end", ImageKind::Hdr, 0, 0},
            {"a Radiance image without resolution", "#?RADIANCE\n\nQ 1 2\n", "without its resolution line",
                    ImageKind::Hdr, 0, 0},
            {"a PPM with a comment", "P6\n# made by hand\n320 240\n255\n", "", ImageKind::Pnm, 320, 240},
            {"a PFM", "PF\n64 32\n-1.0\n", "", ImageKind::Pnm, 64, 32},
            {"a PPM too large", "P6 16384 16384 255\n", "16384 x 16384", ImageKind::Pnm, 16384, 16384},
            {"a PPM of a size past 32 bits", "P6 99999999999 1 255\n", "gives no size", ImageKind::Pnm, 0, 0},
            {"a PGM without a height", "P5 320", "gives no size", ImageKind::Pnm, 0, 0},
            {"bytes of no format", "GIF89a" + std::string(32, '\0'), "an image of no format that is read",
                    ImageKind::Other, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFacts facts;
        const std::string fault
                = ImageFault(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), &facts);
        if (*c.fault)
            EXPECT_NE(std::string::npos, fault.find(c.fault)) << fault;
        else
            EXPECT_EQ("", fault);
        EXPECT_EQ(int(c.kind), int(facts.kind));
        EXPECT_EQ(c.width, facts.width);
        EXPECT_EQ(c.height, facts.height);
    }
}

TEST(ImageCheck, EnvironmentFilesMustBeWholeCubes)
{
    DdsHeader cube;
    cube.caps2 = kCube;
    DdsHeader flat;
    DdsHeader oblong = cube;
    oblong.height = 32;
    EXPECT_EQ("", DdsCubeMapFault(reinterpret_cast<const unsigned char*>(Dds(cube, 6 * 2048).data()), 128 + 6 * 2048));
    const std::string flatBytes = Dds(flat, 2048);
    EXPECT_EQ("not a cube map of six faces",
            DdsCubeMapFault(reinterpret_cast<const unsigned char*>(flatBytes.data()), flatBytes.size()));
    const std::string oblongBytes = Dds(oblong, 6 * 1024);
    EXPECT_EQ("faces of 64 x 32 pixels (square, at most 4096)",
            DdsCubeMapFault(reinterpret_cast<const unsigned char*>(oblongBytes.data()), oblongBytes.size()));
}

int g_Creations = 0;
HRESULT CountCreation(const void*, UINT, UINT, UINT, UINT, D3DFORMAT, DWORD, IDirect3DTexture9**)
{
    ++g_Creations;
    return E_FAIL;
}

TEST(ImageCheck, ALyingImageInASceneFileNeverReachesD3DX)
{
    DdsHeader cubeWithMips;
    cubeWithMips.caps2 = kCube;
    cubeWithMips.mips = 7;
    const std::string lying = Dds(cubeWithMips, 11 << 10);
    TextureImageMap images;
    images["sky.dds"] = TexMapTest::Blob(lying);
    TextureMapRecord record;
    record.textures = {"sky.dds"};
    record.width = record.height = 64;
    SceneTextureCache scene(nullptr);
    const TextureFromMemoryFunction previous = SetTextureFromMemoryFunction(CountCreation);
    g_Creations = 0;
    TestSupport::LogCapture log;
    EnvironmentMap map;
    map.LoadTextures(record, images, scene, "");
    SetTextureFromMemoryFunction(previous);
    EXPECT_EQ(0, g_Creations);
    EXPECT_EQ(0u, map.GetTextureCount());
    EXPECT_EQ(nullptr, map.GetCurrentTexture());
    EXPECT_EQ(1u, log.Count("Texture sky.dds refused: its header announces 16464 bytes of pixels, the file holds 11264"))
            << log.Messages();
}

TEST(ImageCheck, ATextureIsChargedByItsDecodedPixelsAndEveryFace)
{
    DdsHeader floats; // A32B32G32R32F
    floats.fourCC = "\x74\0\0\0";
    floats.width = floats.height = 16;
    DdsHeader cube;
    cube.width = cube.height = 16;
    cube.caps2 = kCube;
    DdsHeader volume;
    volume.fourCC = nullptr;
    volume.bits = 32;
    volume.width = volume.height = volume.depth = 16;
    volume.caps2 = 0x200000;
    const struct {
        const char* what;
        std::string bytes;
        uint64_t charged; // 16 x 16 pixels, with a third more for the mip levels
    } cases[] = {
            {"a float DDS", Dds(floats, 16 * 16 * 16), 16 * 16 * 16 * 4 / 3},
            {"a cube of six DXT1 faces", Dds(cube, 6 * 128), 16 * 16 * 4 * 6 * 4 / 3},
            {"a volume of 16 layers", Dds(volume, 16 * 16 * 16 * 4), 16 * 16 * 4 * 16 * 4 / 3},
            {"a JPEG", ProgressiveJpeg(1).replace(7, 4, std::string("\x00\x10\x00\x10", 4)), 16 * 16 * 4 * 4 / 3},
    };
    const TextureFromMemoryFunction previous = SetTextureFromMemoryFunction(CountCreation);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextureImageMap images;
        images["image"] = TexMapTest::Blob(c.bytes);
        TextureMapRecord record;
        record.textures = {"image"};
        SceneTextureCache scene(nullptr);
        CLoadBudget budget("test");
        scene.StartFile(&budget);
        DiffuseMap map;
        map.LoadTextures(record, images, scene, "");
        EXPECT_EQ(c.charged, CLoadBudget::DefaultBytes - budget.GetBytesLeft());
    }
    SetTextureFromMemoryFunction(previous);
}

} // namespace

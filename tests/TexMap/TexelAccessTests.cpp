// Texel layouts on memory, and copies and fills on real textures.
#include <gtest/gtest.h>

#include "Graphics/TexMap/TexelAccess.h"
#include "RealDevice.h"
#include "LogCapture.h"
#include "TestImages.h"

namespace {

// The texel is held in 32 bits; for a 16-bit format the low half is the texel, since the low bytes
// come first in memory.
struct ReadCase {
    D3DFORMAT format;
    uint32_t texel;
    TexelColour expected;
};

TEST(TexelAccess, ReadUnpacksEachLayout)
{
    // Each channel is divided by the largest value its bits can hold, so 0x80 in eight bits is 128
    // / 255. Layouts without alpha report 0 for it, not 1. In V8U8 the low byte is read as red and
    // the high one as green; in L6V5U5 the top six bits are read as blue.
    const ReadCase cases[] = {
            {D3DFMT_R5G6B5, 0xFFFF, {1, 1, 1, 0}},
            {D3DFMT_A1R5G5B5, 0x8000, {0, 0, 0, 1}},
            {D3DFMT_A8R3G3B2, 0x80FF, {1, 1, 1, 128 / 255.0f}},
            {D3DFMT_A8R8G8B8, 0x40FF8000, {1, 128 / 255.0f, 0, 64 / 255.0f}},
            {D3DFMT_A4R4G4B4, 0xF0F0, {0, 1, 0, 1}},
            {D3DFMT_V8U8, 0x80FF, {1, 128 / 255.0f, 0, 0}},
            {D3DFMT_L6V5U5, 0xFC00, {0, 0, 1, 0}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Starting from -1 shows up a channel that the read leaves unwritten, including the alpha
        // of layouts that have none.
        TexelColour colour = {-1, -1, -1, -1};
        ASSERT_TRUE(ReadTexel(&c.texel, c.format, 0, colour));
        EXPECT_FLOAT_EQ(c.expected.r, colour.r);
        EXPECT_FLOAT_EQ(c.expected.g, colour.g);
        EXPECT_FLOAT_EQ(c.expected.b, colour.b);
        EXPECT_FLOAT_EQ(c.expected.a, colour.a);
    }
}

TEST(TexelAccess, WriteKeepsAlphaAndTruncates)
{
    uint16_t a4 = 0xA000;
    // Red 1 becomes F, green 0.5 * 15 = 7.5 is cut to 7 and blue is 0. The alpha passed in is 0,
    // yet the A already in the texel stays.
    ASSERT_TRUE(WriteTexel(&a4, D3DFMT_A4R4G4B4, 0, {1, 0.5f, 0, 0}));
    EXPECT_EQ(0xAF70, a4);

    BYTE argb[4] = {0, 0, 0, 0x40};
    // 0.5 * 255 = 127.5 is cut to 127; rounding would give 128. The bytes lie in memory as blue,
    // green, red, alpha, so the untouched alpha is the last.
    ASSERT_TRUE(WriteTexel(argb, D3DFMT_A8R8G8B8, 0, {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(127, argb[0]);
    EXPECT_EQ(127, argb[1]);
    EXPECT_EQ(127, argb[2]);
    EXPECT_EQ(0x40, argb[3]);
}

TEST(TexelAccess, R8G8B8TexelsAreThreeBytesLong)
{
    BYTE row[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE};
    TexelColour colour;
    // Texel 2 starts at byte 6, and its bytes 7, 8, 9 are blue, green and red in that order. A
    // step of four bytes would start at the wrong place.
    ASSERT_TRUE(ReadTexel(row, D3DFMT_R8G8B8, 2, colour));
    EXPECT_FLOAT_EQ(9 / 255.0f, colour.r);
    EXPECT_FLOAT_EQ(8 / 255.0f, colour.g);
    EXPECT_FLOAT_EQ(7 / 255.0f, colour.b);

    // Green is 0 between two full channels, so the three bytes show both the position and the
    // order of the write.
    ASSERT_TRUE(WriteTexel(row, D3DFMT_R8G8B8, 2, {1, 0, 1, 0}));
    EXPECT_EQ(255, row[6]);
    EXPECT_EQ(0, row[7]);
    EXPECT_EQ(255, row[8]);
    EXPECT_EQ(0xEE, row[9]) << "the write ran past the third byte";
}

TEST(TexelAccess, UnhandledFormatsAreLeftAlone)
{
    // R3G3B2 is refused although A8R3G3B2 is handled, so support must be decided by the exact
    // format and not by its colour bits.
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_A8, D3DFMT_R3G3B2, D3DFMT_L8}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        uint32_t texel = 0x12345678;
        // The colour has to keep these values after a refused read, so a caller's default
        // survives.
        TexelColour colour = {0.25f, 0.25f, 0.25f, 0.25f};
        EXPECT_FALSE(ReadTexel(&texel, format, 0, colour));
        EXPECT_FLOAT_EQ(0.25f, colour.r);
        EXPECT_FALSE(WriteTexel(&texel, format, 0, {1, 1, 1, 1}));
        EXPECT_EQ(0x12345678u, texel);
    }
}

class TexelTextures : public TestSupport::RealDeviceTest {
protected:
    IDirect3DTexture9* Make(UINT size, UINT levels, D3DFORMAT format)
    {
        IDirect3DTexture9* texture = nullptr;
        // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in
        // a function that returns a pointer. After a failure the caller gets null.
        EXPECT_HRESULT_SUCCEEDED(
                m_pDevice->CreateTexture(size, size, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr));
        return texture;
    }
    void Fill(IDirect3DTexture9* texture, D3DCOLOR argb)
    {
        // Every mip level is filled, so a check on a lower level starts from a known colour too.
        for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
            IDirect3DSurface9* surface = nullptr;
            texture->GetSurfaceLevel(level, &surface);
            const D3DXCOLOR c(argb);
            // Unlike a texel write or a texture copy, this fill also sets the alpha, which lets
            // the tests choose the alpha that a later copy must keep.
            FillSurfaceWithColour(surface, {c.r, c.g, c.b, c.a});
            // GetSurfaceLevel added a reference; keeping it would hold the texture alive past its
            // own release.
            surface->Release();
        }
    }
};

TEST_F(TexelTextures, CopyTakesColourAndKeepsDestinationAlpha)
{
    IDirect3DTexture9* source = Make(8, 1, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* destination = Make(8, 1, D3DFMT_A8R8G8B8);
    Fill(source, 0xFF20C040);
    Fill(destination, 0x55000000);
    EXPECT_TRUE(CopyTexture(destination, source));
    // The colour 20C040 comes from the source, whose alpha FF is dropped in favour of the
    // destination's 55.
    EXPECT_EQ(0x5520C040u, TexMapTest::TexelAt(destination, 0, 3, 5));
    SafeRelease(source);
    SafeRelease(destination);
}

TEST_F(TexelTextures, CopyBetweenUnequalTexturesCopiesTheCommonPartAndFails)
{
    IDirect3DTexture9* source = Make(8, 4, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* fewerLevels = Make(8, 2, D3DFMT_A4R4G4B4);
    IDirect3DTexture9* smaller = Make(4, 1, D3DFMT_A8R8G8B8);
    Fill(source, 0xFFFFFFFF);
    Fill(fewerLevels, 0x00000000);
    Fill(smaller, 0x00000000);
    // The result is false because the level counts differ, but the two shared levels are still
    // copied, across formats as well. Callers can't read false as nothing written.
    EXPECT_FALSE(CopyTexture(fewerLevels, source));
    EXPECT_EQ(0x00FFFFFFu, TexMapTest::TexelAt(fewerLevels, 1, 1, 1));
    EXPECT_FALSE(CopyTexture(smaller, source));
    // (3, 3) is the last texel that the 4 x 4 and the 8 x 8 texture have in common.
    EXPECT_EQ(0x00FFFFFFu, TexMapTest::TexelAt(smaller, 0, 3, 3));
    SafeRelease(source);
    SafeRelease(fewerLevels);
    SafeRelease(smaller);
}

TEST_F(TexelTextures, CopyFromDxtIsRefusedWithItsLine)
{
    TestSupport::LogCapture log;
    IDirect3DTexture9* source = Make(8, 1, D3DFMT_DXT5);
    IDirect3DTexture9* destination = Make(8, 1, D3DFMT_A8R8G8B8);
    Fill(destination, 0x11223344);
    EXPECT_FALSE(CopyTexture(destination, source));
    EXPECT_TRUE(log.Contains("FAILED to read info from DXT texture!"));
    // The refusal must come before the first write, so the destination still has its old colour.
    EXPECT_EQ(0x11223344u, TexMapTest::TexelAt(destination, 0, 0, 0));
    SafeRelease(source);
    SafeRelease(destination);
}

TEST_F(TexelTextures, FillsTakeAlphaFromTheColourAverage)
{
    IDirect3DTexture9* texture = Make(1, 1, D3DFMT_A8R8G8B8);
    FillTexture(texture, ColourArray {{{1.0f, 0.5f, 0.0f}}});
    // The average of 1, 0.5 and 0 is 0.5, so alpha is 127, as is green: both are cut, not rounded.
    EXPECT_EQ(0x7FFF7F00u, TexMapTest::TexelAt(texture, 0, 0, 0));

    IDirect3DSurface9* surface = nullptr;
    IDirect3DTexture9* a4 = Make(2, 1, D3DFMT_A4R4G4B4);
    a4->GetSurfaceLevel(0, &surface);
    EXPECT_HRESULT_SUCCEEDED(FillSurfaceWithColour(surface, {1, 1, 1, 0.5f}));
    D3DLOCKED_RECT locked;
    ASSERT_HRESULT_SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    // A fill with one colour uses the alpha it is given instead of the average: 0.5 * 15 is cut to
    // 7, where white's average would give F.
    EXPECT_EQ(0x7FFF, *static_cast<const uint16_t*>(locked.pBits));
    // The level must be unlocked before SetTextureAlphaFromColour works on the same texture
    // further down.
    surface->UnlockRect();
    SafeRelease(surface);

    // Columns outside, rows inside: the function sees (x, y) in that order.
    IDirect3DTexture9* square = Make(2, 1, D3DFMT_A8R8G8B8);
    std::vector<unsigned> calls;
    FillTextureWithFunction(square, [&calls](unsigned level, unsigned x, unsigned y) {
        // Level, x and y become the decimal digits of one number, so the expected list 0, 1, 10,
        // 11 shows y running faster than x on level 0.
        calls.push_back(level * 100 + x * 10 + y);
        return ColourTriple {0, 0, 1};
    });
    EXPECT_EQ((std::vector<unsigned> {0, 1, 10, 11}), calls);
    // The average of (0, 0, 1) is a third, and 255 / 3 = 85 is the alpha 0x55.
    EXPECT_EQ(0x550000FFu, TexMapTest::TexelAt(square, 0, 1, 0));
    EXPECT_THROW(FillTextureWithFunction(texture, ColourFunction()), std::bad_function_call);
    SafeRelease(square);

    SetTextureAlphaFromColour(a4);
    // The texture still holds white with alpha 7 from the surface fill; white's brightness raises
    // the alpha to F, which reads back as FF.
    EXPECT_EQ(0xFFFFFFFFu, TexMapTest::TexelAt(a4, 0, 1, 1));
    SafeRelease(texture);
    SafeRelease(a4);
}

} // namespace

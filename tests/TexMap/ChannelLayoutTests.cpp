// Channel layouts and brightness-to-alpha on real textures.
#include <gtest/gtest.h>

#include "Graphics/TexMap/ChannelLayout.h"
#include "LogCapture.h"
#include "RealDevice.h"

namespace {

class LuminanceAlpha : public TestSupport::RealDeviceTest {
protected:
    // A 2x1 texture of one level holding the texel twice; returns the texel
    // after the step.
    uint32_t Run(D3DFORMAT format, uint32_t texel, bool threshold)
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(m_pDevice->CreateTexture(2, 1, 1, 0, format, D3DPOOL_SCRATCH, &texture, nullptr))) {
            ADD_FAILURE() << "no texture of format " << format;
            return 0;
        }
        const uint32_t bits = GetChannelLayout(format).bitsPerTexel;
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        if (bits == 32)
            static_cast<uint32_t*>(locked.pBits)[0] = static_cast<uint32_t*>(locked.pBits)[1] = texel;
        else
            static_cast<uint16_t*>(locked.pBits)[0] = static_cast<uint16_t*>(locked.pBits)[1] = uint16_t(texel);
        texture->UnlockRect(0);
        LuminanceToAlpha(texture, threshold);
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        const uint32_t result
                = bits == 32 ? static_cast<uint32_t*>(locked.pBits)[1] : static_cast<uint16_t*>(locked.pBits)[1];
        texture->UnlockRect(0);
        texture->Release();
        return result;
    }
};

TEST(ChannelLayouts, TableAndEquality)
{
    EXPECT_EQ(32u, GetChannelLayout(D3DFMT_X8R8G8B8).bitsPerTexel);
    EXPECT_EQ(0xF000u, GetChannelLayout(D3DFMT_A4R4G4B4).alphaMask);
    EXPECT_EQ(2u, GetChannelLayout(D3DFMT_A8R3G3B2).greenShift);
    EXPECT_TRUE(GetChannelLayout(D3DFMT_A8R8G8B8) == GetChannelLayout(D3DFMT_X8R8G8B8));
    EXPECT_FALSE(GetChannelLayout(D3DFMT_R5G6B5) == GetChannelLayout(D3DFMT_X1R5G5B5));
    for (D3DFORMAT unsupported : {D3DFMT_R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_DXT1})
        EXPECT_EQ(0u, GetChannelLayout(unsupported).bitsPerTexel) << unsupported;
}

TEST_F(LuminanceAlpha, WritesBrightnessScaledToTheAlphaField)
{
    const struct {
        D3DFORMAT format;
        uint32_t texel;
        bool threshold;
        uint32_t expected;
    } cases[] = {
            {D3DFMT_A8R8G8B8, 0x12306090, false, 0x60306090},
            {D3DFMT_A8R8G8B8, 0x12306090, true, 0xFF306090},
            {D3DFMT_A8R8G8B8, 0x00040505, true, 0x00040505},
            {D3DFMT_A8R8G8B8, 0x00050505, true, 0xFF050505},
            {D3DFMT_A4R4G4B4, 0x0FFF, false, 0xFFFF},
            {D3DFMT_A4R4G4B4, 0x0FFF, true, 0xFFFF},
            // Full colour in A8R3G3B2 is white: opaque, not alpha 5 of 255.
            {D3DFMT_A8R3G3B2, 0x00FF, false, 0xFFFF},
            {D3DFMT_A8R3G3B2, 0x0000, false, 0x0000},
            {D3DFMT_R5G6B5, 0x1234, false, 0x1234},
            {D3DFMT_X1R5G5B5, 0x7FFF, true, 0x7FFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " texel " << std::hex << c.texel);
        EXPECT_EQ(c.expected, Run(c.format, c.texel, c.threshold));
    }
}

TEST_F(LuminanceAlpha, RefusesCompressedTexturesOnce)
{
    TestSupport::LogCapture log;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_HRESULT_SUCCEEDED(m_pDevice->CreateTexture(16, 16, 3, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture, nullptr));
    LuminanceToAlpha(texture, true);
    LuminanceToAlpha(nullptr, true);
    EXPECT_EQ(1u, log.Count("Error in src/Graphics/TexMap, line 482"));
    texture->Release();
}

TEST_F(LuminanceAlpha, CombineGivesTheAlphaTextureTheDiffuseColour)
{
    TestSupport::LogCapture log;
    IDirect3DTexture9* alpha = nullptr;
    IDirect3DTexture9* diffuse = nullptr;
    IDirect3DTexture9* wrongSize = nullptr;
    ASSERT_HRESULT_SUCCEEDED(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &alpha, nullptr));
    ASSERT_HRESULT_SUCCEEDED(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &diffuse, nullptr));
    ASSERT_HRESULT_SUCCEEDED(
            m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &wrongSize, nullptr));
    D3DLOCKED_RECT locked;
    alpha->LockRect(0, &locked, nullptr, 0);
    for (int i = 0; i < 4; ++i)
        reinterpret_cast<uint16_t*>(static_cast<BYTE*>(locked.pBits) + i * locked.Pitch)[i] = 0xA000;
    alpha->UnlockRect(0);
    diffuse->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0x00FF8000;
    diffuse->UnlockRect(0);

    CombineDiffuseAndAlpha("leaf.jpg", "leafmask.jpg", alpha, diffuse);
    alpha->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(0xAF70, reinterpret_cast<const uint16_t*>(static_cast<const BYTE*>(locked.pBits) + locked.Pitch)[1]);
    alpha->UnlockRect(0);

    CombineDiffuseAndAlpha("big.jpg", "leafmask.jpg", alpha, wrongSize);
    EXPECT_TRUE(log.Contains("Error: Diffuse and alpha surfaces has not equal size!"));
    EXPECT_TRUE(log.Contains("\tAlpha: leafmask.jpg"));
    EXPECT_TRUE(log.Contains("\tDiffuse: big.jpg"));
    alpha->Release();
    diffuse->Release();
    wrongSize->Release();
}

} // namespace

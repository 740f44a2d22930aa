// Texture format choice: the lists per map kind and display depth, and the
// real adapter's answer.
#include <gtest/gtest.h>

#include <set>

#include "Graphics/TexMap/TextureFormatChoice.h"
#include "RealDevice.h"

namespace {

// Accepts the listed formats and records what was asked.
struct Adapter {
    std::set<D3DFORMAT> offered;
    std::vector<std::pair<D3DFORMAT, bool>> asked;
    D3DFORMAT Choose(TextureFormatUse use, bool sixteenBit)
    {
        asked.clear();
        return ChooseTextureFormat(use, sixteenBit, [this](D3DFORMAT format, bool refresh) {
            asked.emplace_back(format, refresh);
            return offered.count(format) != 0;
        });
    }
};

TEST(FormatChoice, FirstOfferedFormatOfEachList)
{
    const std::set<D3DFORMAT> everything = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
            D3DFMT_X1R5G5B5, D3DFMT_R3G3B2, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2};
    const struct {
        TextureFormatUse use;
        bool sixteenBit;
        D3DFORMAT expected;
    } cases[] = {
            {TextureFormatUse::Alpha, true, D3DFMT_A4R4G4B4},
            {TextureFormatUse::Alpha, false, D3DFMT_A8R8G8B8},
            {TextureFormatUse::DiffuseAlpha, true, D3DFMT_A4R4G4B4},
            {TextureFormatUse::DiffuseAlpha, false, D3DFMT_A8R8G8B8},
            {TextureFormatUse::Opaque, true, D3DFMT_X8R8G8B8},
            {TextureFormatUse::Opaque, false, D3DFMT_X8R8G8B8},
            {TextureFormatUse::LightMap, true, D3DFMT_A8R8G8B8},
            {TextureFormatUse::LightMap, false, D3DFMT_A8R8G8B8},
    };
    Adapter adapter;
    adapter.offered = everything;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "use " << int(c.use) << (c.sixteenBit ? ", 16-bit" : ", 32-bit"));
        EXPECT_EQ(c.expected, adapter.Choose(c.use, c.sixteenBit));
    }
}

TEST(FormatChoice, WalksTheListInOrderAndGivesUpWithUnknown)
{
    Adapter adapter;
    adapter.offered = {D3DFMT_R3G3B2};
    EXPECT_EQ(D3DFMT_R3G3B2, adapter.Choose(TextureFormatUse::Opaque, false));
    const std::vector<std::pair<D3DFORMAT, bool>> opaque = {{D3DFMT_X8R8G8B8, false}, {D3DFMT_R8G8B8, false},
            {D3DFMT_R5G6B5, false}, {D3DFMT_X1R5G5B5, false}, {D3DFMT_R3G3B2, false}};
    EXPECT_EQ(opaque, adapter.asked);

    // On a 16-bit display the first entry asks for a fresh display mode.
    adapter.Choose(TextureFormatUse::LightMap, true);
    ASSERT_FALSE(adapter.asked.empty());
    EXPECT_TRUE(adapter.asked.front().second);

    adapter.offered = {D3DFMT_A8R8G8B8};
    EXPECT_EQ(D3DFMT_UNKNOWN, adapter.Choose(TextureFormatUse::DiffuseAlpha, true));
    adapter.offered = {D3DFMT_A8R3G3B2, D3DFMT_A8R8G8B8};
    EXPECT_EQ(D3DFMT_A8R3G3B2, adapter.Choose(TextureFormatUse::Alpha, true));
}

using RealFormatChoice = TestSupport::RealDeviceTest;

TEST_F(RealFormatChoice, ThirtyTwoBitDisplayGetsEightBitChannels)
{
    EXPECT_TRUE(CheckTextureFormat(m_pDevice, D3DFMT_A8R8G8B8, true));
    EXPECT_FALSE(CheckTextureFormat(nullptr, D3DFMT_A8R8G8B8, false));
    EXPECT_EQ(D3DFMT_A8R8G8B8, ChooseAlphaTextureFormat(m_pDevice));
    EXPECT_EQ(D3DFMT_A8R8G8B8, ChooseDiffuseAlphaTextureFormat(m_pDevice));
    EXPECT_EQ(D3DFMT_X8R8G8B8, ChooseOpaqueTextureFormat(m_pDevice));
    EXPECT_EQ(D3DFMT_A8R8G8B8, ChooseLightMapTextureFormat(m_pDevice));
}

} // namespace

// DDS mip skipping on hand-made and hostile headers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Graphics/TexMap/DdsMipSkip.h"
#include "TestImages.h"

namespace {

uint32_t HeaderValue(const unsigned char* data, size_t at)
{
    uint32_t value;
    memcpy(&value, data + at, 4);
    return value;
}

DdsImage View(const std::string& bytes)
{
    return DdsImage {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size())};
}

std::vector<D3DCOLOR> Levels(int count)
{
    return std::vector<D3DCOLOR>(count, 0xFF808080);
}

TEST(DdsMipSkip, DropsTheTopLevelsAndRewritesTheHeader)
{
    const std::string dxt1 = TexMapTest::DdsFileBytes("DXT1", 512, 256, Levels(10));
    std::vector<unsigned char> copy;
    const DdsImage skipped = SkipDdsMipLevels(View(dxt1), 2, copy);
    EXPECT_EQ(dxt1.size() - 81920, skipped.size);
    EXPECT_EQ(64u, HeaderValue(skipped.data, 12));
    EXPECT_EQ(128u, HeaderValue(skipped.data, 16));
    EXPECT_EQ(8u, HeaderValue(skipped.data, 28));
    EXPECT_EQ(0, memcmp(skipped.data + 128, dxt1.data() + 128 + 81920, skipped.size - 128));

    const std::string dxt5 = TexMapTest::DdsFileBytes("DXT5", 512, 512, Levels(10));
    const DdsImage halved = SkipDdsMipLevels(View(dxt5), 1, copy);
    EXPECT_EQ(dxt5.size() - 512 * 512, halved.size);
    EXPECT_EQ(256u, HeaderValue(halved.data, 16));
    EXPECT_EQ(9u, HeaderValue(halved.data, 28));
}

TEST(DdsMipSkip, KeepsTheLastLevel)
{
    const std::string dds = TexMapTest::DdsFileBytes("DXT3", 64, 64, Levels(2));
    std::vector<unsigned char> copy;
    const DdsImage skipped = SkipDdsMipLevels(View(dds), 5, copy);
    EXPECT_EQ(1u, HeaderValue(skipped.data, 28));
    EXPECT_EQ(32u, HeaderValue(skipped.data, 16));
    EXPECT_EQ(dds.size() - 64 * 64, skipped.size);
}

TEST(DdsMipSkip, HandsBackInputItCannotTrust)
{
    std::string lyingCount = TexMapTest::DdsFileBytes("DXT1", 256, 256, Levels(1));
    lyingCount[28] = 12; // claims 12 levels, holds one
    std::string hugeSize = TexMapTest::DdsFileBytes("DXT5", 64, 64, Levels(7));
    memset(&hugeSize[12], 0xFF, 8); // 4294967295 x 4294967295
    const std::string truncated = TexMapTest::DdsFileBytes("DXT5", 64, 64, Levels(7)).substr(0, 100);
    const std::string notDxt = "DDS " + std::string(124, '\0');
    std::string uncompressed = TexMapTest::DdsFileBytes("DXT1", 64, 64, Levels(7));
    memcpy(&uncompressed[84], "DX10", 4);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"lying level count", lyingCount}, {"huge size", hugeSize}, {"truncated", truncated},
            {"no pixel data", notDxt}, {"not DXT", uncompressed}, {"empty", std::string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> copy;
        const DdsImage result = SkipDdsMipLevels(View(c.bytes), 3, copy);
        EXPECT_EQ(View(c.bytes).data, result.data);
        EXPECT_EQ(c.bytes.size(), result.size);
    }
}

TEST(DdsMipSkip, SurvivesRandomHeaders)
{
    std::mt19937 random(12);
    const std::string base = TexMapTest::DdsFileBytes("DXT1", 64, 64, Levels(7));
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = base.substr(0, random() % (base.size() + 1));
        for (int i = 0; i < 6 && bytes.size() > 40; ++i) bytes[4 + random() % 36] = static_cast<char>(random());
        std::vector<unsigned char> copy;
        const DdsImage result = SkipDdsMipLevels(View(bytes), 1 + random() % 12, copy);
        ASSERT_LE(result.size, bytes.size());
        if (result.data != View(bytes).data) {
            ASSERT_EQ(copy.size(), result.size);
        }
    }
}

} // namespace

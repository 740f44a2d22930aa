// Texts and the pick cycle of the object-information view.
#include "Scene/ObjectInformationText.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectInformationText, VertexFormats)
{
    // The low bits choose the position form, then normal, colours and the number of texture sets;
    // from bit 16 up, two bits per set give its size. In the third case set 0 holds 1, read as
    // three floats, and set 1 holds 3, read as one.
    struct Case {
        uint32_t fvf;
        bool tangents, bones;
        const char* text;
    } cases[] = {
            {0x112, false, false, "S: POSITION NORMAL TEXCOORD0(2) "},
            {0x4002 | 0x40 | 0x80, false, false, "S: POSITION_W COLOR0 COLOR1 "},
            {0x6 | 0x200 | (1u << 16) | (3u << 18), false, false, "S: POSITION_B1 TEXCOORD0(3) TEXCOORD1(1) "},
            {0x4 | 0x100 | (2u << 16), true, true,
                    "S: POSITION_RHW TEXCOORD0(4)  S: TANGENT BINORMAL  S: TEXCOORD0(3) BLENDINDICES "},
            {0x0, false, false, "S: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fvf);
        EXPECT_EQ(c.text, VertexFormatText(c.fvf, c.tangents, c.bones));
    }
    // Fifteen sets: the size bits run out after the eighth.
    EXPECT_NE(std::string::npos, VertexFormatText(0xF00, false, false).find("TEXCOORD14(2) "));
}

TEST(ObjectInformationText, ColoursAndMapLetters)
{
    EXPECT_EQ("1.00 0.50 0.25 0.00", FormatColor(1.0f, 0.5f, 0.25f, 0.0f));
    const char* expected[11] = {"D", "D", "D", "B", "E", "A", "L", "Da", "Ea", "P", "S"};
    // The loop covers types 0 to 10; 11 and -1 are the first values outside on either side.
    for (int type = 0; type < 11; ++type) EXPECT_STREQ(expected[type], MapTypeLetters(type));
    EXPECT_STREQ("", MapTypeLetters(11));
    EXPECT_STREQ("", MapTypeLetters(-1));
}

TEST(ObjectInformationText, PicksCycleNearToFar)
{
    const std::vector<PickHit> hits = {{5.0f, 0}, {2.0f, 1}, {9.0f, 2}, {0.0f, 3}, {-1.0f, 4}};
    // The -1 means no earlier pick. Each answer is fed back, so the distances run 2, 5, 9 and then
    // 2 again, while the hits at 0 and -1 are passed over.
    int last = -1;
    std::vector<int> picked;
    for (int click = 0; click < 4; ++click) picked.push_back(last = ChooseNextPick(hits, last));
    EXPECT_EQ((std::vector<int> {1, 0, 2, 1}), picked);
    EXPECT_EQ(-1, ChooseNextPick({}, 3));
    EXPECT_EQ(-1, ChooseNextPick({{0.0f, 0}}, -1));
    // Equal distances keep their order.
    EXPECT_EQ(7, ChooseNextPick({{3.0f, 7}, {3.0f, 8}}, -1));
    // After 7 the cycle moves on to 8 although it is no farther away.
    EXPECT_EQ(8, ChooseNextPick({{3.0f, 7}, {3.0f, 8}}, 7));
}

} // namespace

/*
 * Checks where cached text places its glyph quads, which colours they carry and how its buffers
 * grow. The layout tests use a tiny font built in memory, so expected corners can be worked out by
 * hand: they add text items, lay them out into an array with four vertices per quad and compare.
 * The buffer test goes through Build instead and looks at capacities and pool counts. Channel
 * packing is tested on its own, without a font.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FontImageBuilder.h"
#include "Graphics/BufferManager.h"
#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"
#include "Graphics/TextColor.h"

namespace {

const float White[4] = {1, 1, 1, 1};

// 'A' has offsets and kerns with 'B'; '?' has no glyph.
class CachedTextLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontImageBuilder b;
        // The two numbers after the character are its x and y offset, and the last three are
        // width, height and advance. So A is an 8 by 10 cell drawn 1 right of and 2 below the pen,
        // which then moves on by 9. The space has an empty cell but still moves the pen by 6.
        b.glyphs = {{'A', 1, 2, 16, 32, 8, 10, 9}, {'B', 0, 0, 0, 0, 4, 4, 5}, {' ', 0, 0, 0, 0, 0, 0, 6}};
        b.pairs = {{'A', 'B', -2}};
        const std::vector<uint8_t> image = b.Build();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no layout is checked
        // against a font that did not parse.
        ASSERT_TRUE(font.ParseImage(image.data(), unsigned(image.size())));
        text.SetFont(&font);
    }

    std::vector<TextVertex> Layout()
    {
        // LayoutQuads takes its limit in quads, not vertices, so the array holds four times that
        // limit. It returns the number of quads written, and the resize cuts off the unused tail,
        // so the size tells how many quads came out.
        std::vector<TextVertex> quads(4 * 64);
        quads.resize(4 * text.LayoutQuads(quads.data(), 64));
        return quads;
    }

    // Declared before the text that is given its address, so it is destroyed after it.
    PackedFont font;
    CachedText text;
};

// Corners run clockwise from the top left: top left, top right, bottom right, bottom left.
void ExpectQuad(const TextVertex* q, float left, float top, float right, float bottom)
{
    EXPECT_FLOAT_EQ(q[0].x, left);
    EXPECT_FLOAT_EQ(q[0].y, top);
    EXPECT_FLOAT_EQ(q[1].x, right);
    EXPECT_FLOAT_EQ(q[1].y, top);
    EXPECT_FLOAT_EQ(q[2].x, right);
    EXPECT_FLOAT_EQ(q[2].y, bottom);
    EXPECT_FLOAT_EQ(q[3].x, left);
    EXPECT_FLOAT_EQ(q[3].y, bottom);
}

} // namespace

TEST_F(CachedTextLayout, PlacesGlyphsAtPixelCentresWithOffsetsAndKerning)
{
    EXPECT_EQ(text.AddText("AB", {10.7f, 20.2f}, White, 1.0f), 12); // 9 - 2 + 5
    ASSERT_EQ(text.GetItems().size(), 1u);
    // Both coordinates lose their fraction and land on the half pixel: 10.7 becomes 10.5 and 20.2
    // becomes 20.5.
    EXPECT_FLOAT_EQ(text.GetItems()[0].x, 10.5f);
    EXPECT_FLOAT_EQ(text.GetItems()[0].y, 20.5f);

    const std::vector<TextVertex> q = Layout();
    ASSERT_EQ(q.size(), 8u);
    ExpectQuad(&q[0], 11.5f, 22.5f, 19.5f, 32.5f);
    ExpectQuad(&q[4], 17.5f, 20.5f, 21.5f, 24.5f); // pen 9, kerned by -2
    const PackedFont::Glyph& a = font.GetGlyph('A');
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(q[k].u, a.corners[k].u);
        EXPECT_FLOAT_EQ(q[k].v, a.corners[k].v);
        EXPECT_EQ(q[k].z, 0.0f);
        // With z 0 and rhw 1 the vertices are already in screen space, so x and y are plain
        // pixels.
        EXPECT_EQ(q[k].rhw, 1.0f);
        EXPECT_EQ(q[k].color, 0xFFFFFFFFu);
    }
}

TEST_F(CachedTextLayout, ScaleMultipliesEveryDistanceFromTheItemOrigin)
{
    EXPECT_EQ(text.AddText("AB", {0, 0}, White, 2.0f), 24);
    const std::vector<TextVertex> q = Layout();
    ASSERT_EQ(q.size(), 8u);
    // Only distances are scaled, not the half pixel of the origin: left is 0.5 + 2 * 1 = 2.5 and
    // right is 2.5 + 2 * 8 = 18.5. B starts at 0.5 + 2 * (9 - 2) = 14.5.
    ExpectQuad(&q[0], 2.5f, 4.5f, 18.5f, 24.5f);
    ExpectQuad(&q[4], 14.5f, 0.5f, 22.5f, 8.5f);
    EXPECT_FLOAT_EQ(text.GetTextWidth("  ", 2.0f), 24.0f);
}

TEST_F(CachedTextLayout, CharactersWithoutGlyphAreSkipped)
{
    // For the layout B stands at 9 - 2 = 7, plus the half pixel 7.5. The width is 9 + 5 = 14
    // instead, because neither "A?" nor "?B" is a kerned pair.
    text.AddText("A?B", {0, 0}, White, 1.0f);
    const std::vector<TextVertex> q = Layout();
    ASSERT_EQ(q.size(), 8u);
    // The skipped character adds no advance and the pair still joins A and B.
    ExpectQuad(&q[4], 7.5f, 0.5f, 11.5f, 4.5f);
    // The width pairs each character with the one right after it.
    EXPECT_FLOAT_EQ(text.GetTextWidth("A?B", 1.0f), 14.0f);
    EXPECT_FLOAT_EQ(text.GetTextWidth("", 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(text.GetTextWidth("???", 1.0f), 0.0f);
}

TEST_F(CachedTextLayout, ItemsFollowEachOtherWithTheirOwnColours)
{
    text.AddText("A", {0, 0}, White, 1.0f);
    // Two channels lie outside 0 to 1 to show clamping on the way into the vertices. The array is
    // in red, green, blue, alpha order, while D3DCOLOR_ARGB takes alpha first.
    const float mixed[4] = {1.2f, -0.1f, 0.5f, 0.25f};
    text.AddText("B B", {100, 50}, mixed, 1.0f);
    EXPECT_EQ(text.GetCharacterCount(), 4);
    const std::vector<TextVertex> q = Layout();
    ASSERT_EQ(q.size(), 16u); // the space has an empty cell but is still a quad
    EXPECT_EQ(q[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(q[4].color, D3DCOLOR_ARGB(64, 255, 0, 128));
    ExpectQuad(&q[12], 111.5f, 50.5f, 115.5f, 54.5f); // 5 + 6 past the item's start
}

TEST(TextColor, ClampsAndRoundsEachChannel)
{
    struct Case {
        float in;
        BYTE out;
    };
    // Channels are scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so 128, 0.25 gives
    // 63.75 and so 64. NaN compares false with everything, so it needs a defined result of its
    // own, which is 0.
    for (const Case& c : {Case {1.2f, 255}, Case {1.0f, 255}, Case {-0.1f, 0}, Case {0.0f, 0}, Case {0.5f, 128},
                 Case {0.25f, 64}, Case {2.0f / 255, 2}, Case {std::nanf(""), 0}})
        EXPECT_EQ(PackColorChannel(c.in), c.out) << c.in;
    EXPECT_EQ(PackColor(0.0f, 0.5f, 1.0f, 1.0f), 0xFF0080FFu);
}

TEST_F(CachedTextLayout, AlignmentMovesBackByWidthAndLineHeight)
{
    text.AddTextAligned("AB", {100.0f, 50.0f}, {0.5f, 0.5f}, White, 1.0f);
    EXPECT_FLOAT_EQ(text.GetItems()[0].x, 94.5f); // 100 - 12 / 2
    EXPECT_FLOAT_EQ(text.GetItems()[0].y, 40.5f); // 50 - 20 / 2
    // Twice the scale doubles both width and line height: 100 - 24 = 76 and 50 - 40 = 10, each
    // plus the half pixel.
    text.AddTextAligned("AB", {100.0f, 50.0f}, {1.0f, 1.0f}, White, 2.0f);
    EXPECT_FLOAT_EQ(text.GetItems()[1].x, 76.5f);
    EXPECT_FLOAT_EQ(text.GetItems()[1].y, 10.5f);
}

TEST_F(CachedTextLayout, ClipRectanglesDropQuadsOutsideOrAcrossTheEdge)
{
    struct Case {
        const char* name;
        float x;
        bool inner; // an inner rectangle around the whole screen
        bool kept;
    };
    // B is 4 wide, so at x = 8 its quad spans 8.5 to 12.5 and crosses the clip edge at 10. Such a
    // quad is dropped whole, not trimmed, unless it lies inside the inner rectangle.
    for (const Case& c : {Case {"inside", 50, false, true}, Case {"left of it", -40, false, false},
                 Case {"across the left edge", 8, false, false},
                 Case {"across the edge, inside the inner one", 8, true, true}}) {
        // A new text for each case keeps items and rectangles of the previous one out of the
        // count.
        CachedText clipped;
        clipped.SetFont(&font);
        clipped.SetClipRect(10, 0, 200, 100);
        if (c.inner) clipped.SetInnerClipRect(0, 0, 640, 480);
        clipped.AddText("B", {c.x, 20}, White, 1.0f);
        TextVertex quads[4];
        EXPECT_EQ(clipped.LayoutQuads(quads, 1), c.kept ? 1 : 0) << c.name;
    }
    text.AddText("B", {-40, 20}, White, 1.0f);
    EXPECT_EQ(Layout().size(), 4u) << "no clipping without a clip rectangle";
}

TEST_F(CachedTextLayout, NothingIsLaidOutWithoutFont)
{
    CachedText empty;
    EXPECT_EQ(empty.AddText("AB", {0, 0}, White, 1.0f), 0);
    TextVertex quads[8];
    EXPECT_EQ(empty.LayoutQuads(quads, 2), 0);
    // A font that was never parsed must behave like no font at all.
    PackedFont unloaded;
    empty.SetFont(&unloaded);
    EXPECT_FLOAT_EQ(empty.GetTextWidth("AB", 1.0f), 0.0f);
    EXPECT_EQ(empty.LayoutQuads(quads, 2), 0);
}

TEST_F(CachedTextLayout, BuffersGrowWithHeadroomAndListsPastSixteenBitIndicesStayWhole)
{
    text.AddText("ABABA", {0, 0}, White, 1.0f);
    text.Build();
    // Room is made for the characters needed plus 1000, so 5 give 1005, with four vertices and six
    // indices for each.
    EXPECT_EQ(text.GetCharacterCapacity(), 1005);
    EXPECT_EQ(text.GetVertexCapacity(), 4020);
    EXPECT_EQ(text.GetIndexCapacity(), 6030);
    EXPECT_EQ(text.GetVisibleQuads(), 5);
    EXPECT_TRUE(text.IsBuilt());

    text.Clear();
    EXPECT_FALSE(text.IsBuilt());
    EXPECT_EQ(text.GetCharacterCount(), 0);
    // One character more than the 1005 there is room for, which forces a new allocation of 1006 +
    // 1000.
    text.AddText(std::string(1006, 'B'), {0, 0}, White, 1.0f);
    text.Build();
    EXPECT_EQ(text.GetCharacterCapacity(), 2006);
    EXPECT_EQ(text.GetVisibleQuads(), 1006);

    // Growing gives the smaller buffers back rather than keeping them until the next reset.
    const size_t vertexPools = CVertexBufferManager::Instance()->GetPoolCount();
    const size_t indexPools = CIndexBufferManager::Instance()->GetPoolCount();
    text.Clear();
    // Again one past the capacity of 2006, so this Build has to replace its buffers; equal pool
    // counts afterwards show that the old ones were returned.
    text.AddText(std::string(2007, 'B'), {0, 0}, White, 1.0f);
    text.Build();
    EXPECT_EQ(CVertexBufferManager::Instance()->GetPoolCount(), vertexPools);
    EXPECT_EQ(CIndexBufferManager::Instance()->GetPoolCount(), indexPools);

    // More quads than 16-bit indices reach: all are kept; the index pattern
    // covers one draw call's worth and the draw is split.
    text.Clear();
    text.AddText(std::string(20000, 'B'), {0, 0}, White, 1.0f);
    text.Build();
    EXPECT_EQ(text.GetVisibleQuads(), 20000);
    // A 16-bit index reaches 65536 vertices, which is 65536 / 4 = 16384 quads.
    EXPECT_EQ(text.GetIndexCapacity(), 6 * 16384);
}

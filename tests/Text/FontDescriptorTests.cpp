// The bitmap font's text descriptor: the common line, the glyph cells and what is ignored.
#include <gtest/gtest.h>

#include <sstream>

#include "Graphics/Font.h"

// One stream is parsed once, and B is its one complete cell after the common line. The other lines
// must neither disturb B nor the page metrics.
TEST(FontDescriptor, CellsArePlacedByThePageOfTheCommonLineAndBadLinesIgnored)
{
    Font font;
    std::istringstream descriptor(
            "info face=\"Test\" size=16\n"
            "char id=65 x=1 y=2 width=3 height=4 xoffset=0 yoffset=7 xadvance=5 page=0\n" // before the page size
            "common lineHeight=20 base=16 scaleW=256 scaleH=128 pages=1\n"
            "char id=66 x=64 y=32 width=8 height=16 xoffset=1 yoffset=9 xadvance=10 page=0\n"
            "char id=67 x=oops\n"
            "char id=300 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n"
            "kerning first=66 second=66 amount=-1\n");
    font.ParseDescriptor(descriptor);

    EXPECT_EQ(font.GetLineHeight(), 20u);
    EXPECT_EQ(font.GetPageWidth(), 256u);
    EXPECT_EQ(font.GetPageHeight(), 128u);
    EXPECT_EQ(font.GetReferenceHeight(), 10u); // the base less 6
    // With no height set, the font draws at its reference height of 16 - 6 = 10, which gives a
    // scale of 10 / 10 = 1.
    EXPECT_EQ(font.GetHeight(), 10);
    EXPECT_FLOAT_EQ(font.GetScale(), 1.0f);

    const Font::Glyph& b = font.GetGlyph('B');
    // Each axis has its own divisor: 64 / 256 and 32 / 128 both come to 0.25, while swapped page
    // sides would give 0.5 and 0.125.
    EXPECT_FLOAT_EQ(b.u, 0.25f);
    EXPECT_FLOAT_EQ(b.v, 0.25f);
    EXPECT_FLOAT_EQ(b.uSize, 8.0f / 256);
    EXPECT_FLOAT_EQ(b.vSize, 16.0f / 128);
    EXPECT_FLOAT_EQ(b.width, 8.0f);
    EXPECT_FLOAT_EQ(b.height, 16.0f);
    EXPECT_FLOAT_EQ(b.xOffset, 1.0f);
    EXPECT_FLOAT_EQ(b.yOffset, 2.0f); // the descriptor's offset less 7
    EXPECT_FLOAT_EQ(b.advance, 10.0f);

    EXPECT_FLOAT_EQ(font.GetGlyph('A').advance, 0.0f) << "a cell before the common line has no page to sit on";
    EXPECT_FLOAT_EQ(font.GetGlyph('C').advance, 0.0f) << "a line whose fields do not all convert";
}

TEST(FontDescriptor, ABaseTooSmallForTheReferenceKeepsTheGlyphsAtTheirSize)
{
    Font font;
    std::istringstream descriptor("common lineHeight=8 base=4 scaleW=64 scaleH=64 pages=1\n");
    font.ParseDescriptor(descriptor);
    // 4 - 6 is -2, which an unsigned height would hold as 4294967294; the result has to stop at 0.
    EXPECT_EQ(font.GetReferenceHeight(), 0u);
    font.SetHeight(24.0f);
    // A reference of 0 leaves nothing to divide 24 by, so the scale stays 1.
    EXPECT_FLOAT_EQ(font.GetScale(), 1.0f);
}

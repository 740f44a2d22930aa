// Draws text, rectangles and descriptor-font text on a real device and checks
// the pixels where glyphs must and must not be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FontImageBuilder.h"
#include "Graphics/CachedText.h"
#include "Graphics/Font.h"
#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "LogCapture.h"
#include "TextDevice.h"

namespace {

// A position counted from the top left of a glyph's cell, not of the page.
struct Texel {
    int x, y;
};

// The page alpha of a packed font image (the TGA after the tables).
class PageAlpha {
public:
    // Keeps a pointer into the image, so the vector must outlive this object.
    explicit PageAlpha(const std::vector<uint8_t>& image)
    {
        auto u32 = [&](size_t at) {
            return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16
                    | uint32_t(image[at + 3]) << 24;
        };
        // The picture follows the 32-byte header, 32 bytes per glyph (count at 24) and 8 per
        // kerning pair (count at 28): two glyphs and one pair put it at 32 + 64 + 8 = 104.
        const size_t page = 32 + 32 * size_t(u32(24)) + 8 * size_t(u32(28));
        m_width = int(u32(12));
        // Skips the 18-byte TGA header. The pixels are then read as uncompressed B, G, R, A with
        // the top row first.
        m_pixels = &image[page + 18];
    }
    int At(int x, int y) const { return m_pixels[(size_t(y) * m_width + x) * 4 + 3]; }
    bool Uniform(int x, int y, int value) const
    {
        // Text at a fractional position is drawn from a blend of neighbouring texels. Where all
        // nine agree, the blend equals that value whatever the fraction, so the expected colour is
        // exact.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) != value) return false;
        return true;
    }

private:
    int m_width = 0;
    const uint8_t* m_pixels = nullptr;
};

// Texels of the glyph's cell whose 3x3 neighbourhood is all of one alpha.
std::vector<Texel> UniformTexels(const PageAlpha& page, const PackedFont::Glyph& g, int alpha, int pageSize)
{
    std::vector<Texel> found;
    // Turns page fractions back into texels. Rounding matters, as a product a hair below a whole
    // number would be cut to the texel before it. The glyph must have its corners.
    const int x0 = int(std::lround(g.corners[0].u * pageSize)), y0 = int(std::lround(g.corners[0].v * pageSize));
    // Leaving out the outermost row and column keeps the 3x3 block inside the cell: for a width of
    // 8, x runs from 1 to 6.
    for (int y = 1; y + 1 < int(g.height); ++y)
        for (int x = 1; x + 1 < int(g.width); ++x)
            if (page.Uniform(x0 + x, y0 + y, alpha)) found.push_back({x, y});
    return found;
}

struct TextCase {
    const char* resource;
    const char* text; // in the font's code page
};

} // namespace

class TextOnDevice : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use the device
    // without checking it.
    void SetUp() override { ASSERT_NE(TextDevice::Get(), nullptr); }
};

// Compares the drawn frame with two independent sources: the page alpha, read straight from the
// image, says where a glyph has ink, and LayoutQuads says where its cell lies on the screen.
TEST_F(TextOnDevice, GlyphsOfBothFontsLandWhereTheLayoutPutsThem)
{
    // The literal is split because a hex escape swallows every hex digit after it: the e would
    // otherwise become part of \xDF.
    const TextCase cases[] = {{"NEWFONT.FNT",
                                      "Gr\xF6\xDF"
                                      "e \xC4nderung"},
            {"RUSFONT.FNT", "\xCF\xF0\xE8\xE2\xE5\xF2 \xC6\xE6"}}; // "Привет Жж"
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.resource);
        const std::vector<uint8_t> image = ReadRcData(c.resource);
        PackedFont font;
        ASSERT_TRUE(font.LoadFromResource(c.resource));
        ASSERT_NE(font.GetTexture(), nullptr);
        const PageAlpha page(image);

        CachedText text;
        text.SetFont(&font);
        const float red[4] = {1, 0, 0, 1};
        text.AddText(c.text, {40.3f, 100.8f}, red, 1.0f);
        std::vector<TextVertex> quads(4 * 64);
        // LayoutQuads returns the number of quads, four vertices each. Cutting the vector to that
        // keeps unused vertices out of the overlap test below.
        quads.resize(4 * text.LayoutQuads(quads.data(), 64));

        TextDevice::BeginFrame(D3DCOLOR_XRGB(0, 0, 64));
        text.Draw();
        TextDevice::EndFrame();

        // Ink of every glyph is red; its paper stays the clear colour where no
        // other glyph's cell reaches.
        const std::string s = c.text;
        size_t quad = 0;
        int inkChecked = 0, paperChecked = 0;
        for (char ch : s) {
            const PackedFont::Glyph& g = font.GetGlyph(uint8_t(ch));
            ASSERT_TRUE(g.present) << int(uint8_t(ch));
            // Relies on one quad per character in text order, the space included; a skipped one
            // would pair all later characters with the wrong quad.
            const TextVertex* q = &quads[4 * quad++];
            for (int alpha : {255, 0}) {
                const std::vector<Texel> texels = UniformTexels(page, g, alpha, 512);
                // Takes about six samples spread over the cell: 20 texels give a step of 3 and
                // seven samples. The step is at least 1, or short lists would loop forever.
                for (size_t i = 0; i < texels.size(); i += std::max<size_t>(1, texels.size() / 6)) {
                    // At scale 1 a texel is a pixel wide, and adding 0.5 rounds to the nearest
                    // pixel: a quad at 40.3 and texel 5 give int(45.8) = 45.
                    const int px = int(q[0].x + texels[i].x + 0.5f), py = int(q[0].y + texels[i].y + 0.5f);
                    bool covered = false;
                    for (size_t other = 0; other * 4 < quads.size(); ++other) {
                        const TextVertex* o = &quads[4 * other];
                        // Vertices 0 and 2 are opposite corners; the extra pixel on each side
                        // allows for blended edges.
                        if (o != q && px >= o[0].x - 1 && px <= o[2].x + 1 && py >= o[0].y - 1 && py <= o[2].y + 1)
                            covered = true;
                    }
                    // Only paper is skipped: a neighbour's ink may lie over it, while ink stays
                    // red under a neighbour's clear paper or red ink.
                    if (alpha == 0 && covered) continue;
                    EXPECT_TRUE(ColorNear(TextDevice::Pixel(px, py), alpha ? Rgb {255, 0, 0} : Rgb {0, 0, 64}))
                            << "character " << int(uint8_t(ch)) << " texel " << texels[i].x << "," << texels[i].y
                            << " pixel " << px << "," << py;
                    (alpha ? inkChecked : paperChecked)++;
                }
            }
        }
        // Minimum counts, so that the test cannot pass by finding or keeping hardly any samples.
        EXPECT_GT(inkChecked, 20);
        EXPECT_GT(paperChecked, 30);
        // Nothing above or below the line.
        EXPECT_TRUE(ColorNear(TextDevice::Pixel(200, 60), {0, 0, 64}));
        EXPECT_TRUE(ColorNear(TextDevice::Pixel(200, 170), {0, 0, 64}));
    }
}

TEST_F(TextOnDevice, ListsLongerThanSixteenBitIndicesAreDrawnWhole)
{
    FontImageBuilder b;
    b.glyphs = {{'B', 0, 0, 0, 0, 4, 4, 4}};
    // The page is as large as the builder's default 4 x 4 white picture, so each B is a solid
    // white square.
    b.pageWidth = b.pageHeight = 4;
    const std::vector<uint8_t> image = b.Build();
    PackedFont font;
    ASSERT_TRUE(font.LoadFromMemory(image.data(), unsigned(image.size())));

    // 17000 quads have 68000 vertices, more than the 65536 a 16-bit index can reach. At 4 pixels
    // each, 150 columns are 600 wide and the 114 rows 456 high, so all fit on the 640 x 480
    // screen.
    const int count = 17000, columns = 150;
    CachedText text;
    text.SetFont(&font);
    const float white[4] = {1, 1, 1, 1};
    for (int i = 0; i < count; ++i) text.AddText("B", {float(i % columns * 4), float(i / columns * 4)}, white, 1.0f);
    TextDevice::BeginFrame(0);
    text.Draw();
    TextDevice::EndFrame();
    auto centre = [&](int i) { return TextDevice::Pixel(i % columns * 4 + 2, i / columns * 4 + 2); };
    // Quad 16383 is the last whose vertices fit in 16 bits; 16384 starts at vertex 65536, which
    // would wrap to 0.
    for (int i : {0, 16383, 16384, 16999}) EXPECT_TRUE(ColorNear(centre(i), {255, 255, 255})) << "quad " << i;
    // Slot 17075 is in the last row (113), column 125, well past the final quad in column 49, so
    // the background must show there.
    EXPECT_TRUE(ColorNear(centre(count + columns / 2), {0, 0, 0}));
}

TEST_F(TextOnDevice, AnEmptyListLeavesEveryStateAlone)
{
    CResourceManager* cache = CResourceManager::Instance();
    // Blending is switched off first, so a Draw that set it up for text would be noticed; the push
    // depth would show a push without its pop.
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    const unsigned depth = cache->GetPushDepth();
    CachedText text;
    text.AddText("", {0, 0}, {1, 1, 1, 1}, 1.0f);
    TextDevice::BeginFrame(0);
    text.Draw();
    TextDevice::EndFrame();
    EXPECT_EQ(cache->GetRenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(cache->GetPushDepth(), depth);
    EXPECT_FALSE(text.IsBuilt());
}

TEST_F(TextOnDevice, DrawRectBlendsItsColourAndRestoresTheStates)
{
    CResourceManager* cache = CResourceManager::Instance();
    // Known values, read back at the end to tell whether DrawRect restored them.
    cache->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    TextDevice::BeginFrame(D3DCOLOR_XRGB(255, 255, 255));
    // Black at half opacity over white leaves 255 x 0.5, about 128.
    Font::DrawRect(nullptr, 100, 200, 300, 240, 0, 0, 0, 0.5f);
    // Colour parts outside 0 to 1 must be clamped: 2.0 counts as 1 and -1.0 as 0, which gives pure
    // red.
    Font::DrawRect(nullptr, 400, 50, 500, 150, 2.0f, -1.0f, 0, 1.0f);
    TextDevice::EndFrame();
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(200, 220), {128, 128, 128}, 3));
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(450, 100), {255, 0, 0}, 3));
    // 20 pixels below the first rectangle, then 20 to its right.
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(200, 260), {255, 255, 255}, 3));
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(320, 220), {255, 255, 255}, 3));
    EXPECT_EQ(cache->GetRenderState(D3DRS_ZENABLE), DWORD(D3DZB_TRUE));
    EXPECT_EQ(cache->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    EXPECT_EQ(cache->GetRenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
}

TEST_F(TextOnDevice, DescriptorFontDrawsItsGlyphsOverItsBackground)
{
    Font font(64);
    ASSERT_EQ(font.CreateFromResource(TextDevice::Get(), 501, 502), S_OK);
    ASSERT_NE(font.GetTexture(), nullptr);
    EXPECT_EQ(font.GetPageWidth(), 256u);
    EXPECT_GT(font.GetGlyph('H').advance, 0.0f);
    font.SetTextColor(0, 1, 0, 1);
    font.SetBackgroundColor(D3DCOLOR_ARGB(255, 0, 0, 255));
    // Three times the reference height makes the stems wide enough to have pixels of pure text
    // colour.
    font.SetHeight(float(font.GetReferenceHeight()) * 3);
    TextDevice::BeginFrame(0);
    font.DrawText(100, 100, "HHHH");
    TextDevice::EndFrame();
    // The background spans the text; the stems of the H are green.
    const int width = font.GetTextWidth("HHHH");
    EXPECT_GT(width, 60);
    int green = 0, blue = 0;
    for (int x = 100; x < 100 + width; ++x) {
        const Rgb c = ToRgb(TextDevice::Pixel(x, 100 + font.GetHeight() / 2));
        // Each comparison adds 0 or 1. The wide gap between the limits leaves blended edge pixels
        // out of both counts.
        green += c.g > 200 && c.b < 60;
        blue += c.b > 200 && c.g < 60;
    }
    EXPECT_GT(green, 8);
    EXPECT_GT(blue, 8);
    // Ten pixels past the measured width, the background must have ended.
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(100 + width + 10, 100 + font.GetHeight() / 2), {0, 0, 0}));
}

// A picture for a person to read: German and Russian lines at the sizes the
// player uses, written to the build folder (not checked in).
TEST_F(TextOnDevice, WritesASampleOfBothFontsForAPersonToRead)
{
    PackedFont western, russian;
    ASSERT_TRUE(western.LoadFromResource("NEWFONT.FNT"));
    ASSERT_TRUE(russian.LoadFromResource("RUSFONT.FNT"));
    CachedText de, ru;
    de.SetFont(&western);
    ru.SetFont(&russian);
    const float grey[4] = {0.85f, 0.85f, 0.85f, 1}, gold[4] = {1.0f, 0.8f, 0.3f, 1};
    float y = 20;
    for (float scale : {1.0f, 0.6f, 0.42f}) {
        de.AddText("Einstellungen f\xFCr den Bildschirmschoner \x84Wald\x93 \xAB\xC4\xD6\xDC \xE4\xF6\xFC \xDF\xBB",
                {20, y}, grey, scale);
        // The shipped fonts have a line height of 43, so each line moves down by its scaled height
        // and a small gap: 43 + 4 = 47 at full size.
        y += 43 * scale + 4;
        de.AddText("Options vid\xE9o \x96 Fran\xE7"
                   "ais, na\xEFve, c\x9Cur, \x80 12,50",
                {20, y}, gold, scale);
        y += 43 * scale + 4;
        ru.AddText("\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xE7\xE2\xF3\xEA\xE0 \xE8 \xE2\xE8\xE4\xE5\xEE: "
                   "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5",
                {20, y}, grey, scale);
        y += 43 * scale + 12;
    }
    TextDevice::BeginFrame(D3DCOLOR_XRGB(24, 40, 28));
    de.Draw();
    ru.Draw();
    TextDevice::EndFrame();
    TextDevice::SaveFrame("TextSample.png");
    // SaveFrame returns nothing, so opening the picture is how the test learns that it was
    // written.
    FILE* f = std::fopen("TextSample.png", "rb");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

// A font's page asks D3DX for the picture's own size: a page of a kilobyte whose header says 16384 x 16384 (a
// run-length BMP, TGA or PPM decodes to a gigabyte) is refused by its header before it is decoded.
TEST_F(TextOnDevice, AFontPageLargerThanTheScreenCanUseIsRefusedBeforeItIsDecoded)
{
    // Appends each value as four bytes, low byte first, as BMP headers store them.
    auto little = [](std::vector<uint8_t>& out, std::initializer_list<uint32_t> values) {
        for (uint32_t v : values)
            for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
    };
    std::vector<uint8_t> bmp = {'B', 'M'};
    // 0x00080001 packs two 16-bit fields: one plane, then 8 bits per pixel. The 1 after it selects
    // run-length coding. With the two letters this makes 54 bytes, and the resize adds 256 palette
    // entries of 4 to reach 1078.
    little(bmp, {1078, 0, 54, 40, 16384, 16384, 0x00080001, 1, 1024, 0, 0, 256, 0});
    bmp.resize(1078, 0);
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 10;
    // Both sides become 0xFFFF = 65535, the most the 16-bit TGA fields can hold.
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
    tga[16] = 32;
    tga.resize(1024, 0);
    const std::string ppm = "P6\n16384 16384\n255\n";
    const struct {
        const char* what;
        std::vector<uint8_t> page;
        const char* refusal;
    } cases[] = {
            {"a run-length BMP", bmp, "an image of 16384 x 16384 pixels, more than 4096 on a side"},
            {"a run-length TGA", tga, "an image of 65535 x 65535 pixels, more than 4096 on a side"},
            {"a PPM", std::vector<uint8_t>(ppm.begin(), ppm.end()), "an image of 16384 x 16384 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FontImageBuilder builder;
        builder.pageWidth = builder.pageHeight = 16384;
        builder.page = c.page;
        const std::vector<uint8_t> image = builder.Build();
        // Taken before the load, so a texture that was counted and then refused would show as a
        // difference.
        const int64_t loaded = CResourceManager::Instance()->GetLoadedTextureMemory();
        PackedFont font;
        TestSupport::LogCapture log;
        EXPECT_FALSE(font.LoadFromMemory(image.data(), unsigned(image.size())));
        EXPECT_EQ(nullptr, font.GetTexture());
        // The message must quote the picture's size, which tells this refusal apart from a failed
        // decode.
        EXPECT_NE(std::string::npos, log.Text().find(c.refusal)) << log.Text();
        EXPECT_EQ(loaded, CResourceManager::Instance()->GetLoadedTextureMemory());
    }
}

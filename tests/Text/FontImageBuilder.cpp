/*
 * Lays out font images byte by byte: a 32-byte header, 32 bytes per glyph, 8 per kerning pair,
 * then the page picture. Build takes its counts from the caller's lists, and a test that needs a
 * broken image overwrites a header field of the result with SetUInt32. ReadRcData supplies the
 * real fonts instead.
 */
#include "FontImageBuilder.h"

void FontImageBuilder::PutInt32(std::vector<uint8_t>& out, int32_t v)
{
    // Shifting the unsigned form keeps negative values exact: -2 goes out as FE FF FF FF.
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}

void FontImageBuilder::SetUInt32(std::vector<uint8_t>& image, size_t offset, uint32_t v)
{
    // The four bytes must already exist, as nothing is grown here.
    for (int i = 0; i < 4; ++i) image[offset + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> FontImageBuilder::Build() const
{
    std::vector<uint8_t> out = {'f', 'n', 't', '0', uint8_t(codeKind), 0xCC, 0xCC, 0xCC};
    PutInt32(out, lineHeight);
    PutInt32(out, pageWidth);
    PutInt32(out, pageHeight);
    // The page size lands at byte 20, the glyph count at 24 and the pair count at 28; tests
    // address these fields by offset.
    PutInt32(out, int32_t(page.size()));
    PutInt32(out, int32_t(glyphs.size()));
    PutInt32(out, int32_t(pairs.size()));
    for (const GlyphRecord& g : glyphs) {
        PutInt32(out, int32_t(g.code));
        for (int32_t v : {g.xOffset, g.yOffset, g.x, g.y, g.width, g.height, g.advance}) PutInt32(out, v);
    }
    for (const Pair& p : pairs) {
        out.push_back(uint8_t(p.first));
        out.push_back(uint8_t(p.first >> 8));
        out.push_back(uint8_t(p.second));
        out.push_back(uint8_t(p.second >> 8));
        PutInt32(out, p.amount);
    }
    out.insert(out.end(), page.begin(), page.end());
    return out;
}

std::vector<uint8_t> FontImageBuilder::SolidTga(int width, int height, uint32_t argb)
{
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = uint8_t(width);
    tga[13] = uint8_t(width >> 8);
    tga[14] = uint8_t(height);
    tga[15] = uint8_t(height >> 8);
    tga[16] = 32;
    tga[17] = 0x28;
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < 4; ++c) tga.push_back(uint8_t(argb >> (8 * c))); // B, G, R, A
    return tga;
}

std::vector<uint8_t> ReadRcData(const char* name)
{
    HRSRC resource = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    // The locked bytes belong to the module, so callers get a copy.
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(nullptr, resource));
}

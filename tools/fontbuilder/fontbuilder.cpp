/*
 * fontbuilder: renders a TrueType font into the player's packed bitmap font
 * image ("fnt0": header, glyph records, kerning pairs, TGA page) and, on
 * request, into the text descriptor form (".fnt" text plus ".tga" page).
 *
 * Host tool (Debian), built with FreeType from libfreetype-dev:
 *   g++ -std=c++17 -O2 -Wall -Wextra tools/fontbuilder/fontbuilder.cpp \
 *       $(pkg-config --cflags --libs freetype2) -o /tmp/fontbuilder
 * The committed fonts are remade from the repository root with
 *   tools/fontbuilder/make-fonts.sh
 * which builds this tool and runs, with DejaVu Sans from fonts-dejavu-core:
 *   fontbuilder --ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
 *       --size 37 --codepage CP1252 --packed "Velmora 3D/Resources/Fonts/NEWFONT.FNT"
 *   fontbuilder --ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
 *       --size 37 --codepage CP1251 --packed "Velmora 3D/Resources/Fonts/RUSFONT.FNT"
 *   fontbuilder --ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
 *       --size 16 --codepage CP1252 --descriptor "Velmora 3D/Resources/Fonts/TextFont"
 *
 * Glyphs are indexed by the byte of the code page the texts are written in
 * (windows-1252 for en/de/fr, windows-1251 for ru); kerning pairs are stored
 * as UTF-16 code units, as the format requires.
 */

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string ttf;
    int pixelSize = 37;
    std::string codepage = "CP1252";
    std::string packedPath;
    std::string descriptorBase;
};

struct Glyph {
    int code = 0;              // byte in the code page
    uint32_t unicode = 0;      // code point it stands for
    int width = 0, height = 0; // cell size in the page (bitmap plus a clear border)
    int xOffset = 0, yOffset = 0;
    int advance = 0;
    int x = 0, y = 0;              // cell position in the page
    std::vector<uint8_t> coverage; // width * height
};

struct KerningPair {
    uint16_t first, second;
    int32_t amount;
};

// One transparent texel around every glyph bitmap inside its cell keeps
// filtered edges soft; one more between cells keeps neighbours from bleeding.
constexpr int kCellBorder = 1;
constexpr int kCellGap = 1;

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "fontbuilder: %s\n", message.c_str());
    std::exit(1);
}

// The Unicode code point of one byte of the code page, or 0 when the byte
// stands for nothing printable there.
uint32_t DecodeByte(const std::string& codepage, int byte)
{
    iconv_t cd = iconv_open("UTF-32LE", codepage.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv does not know code page " + codepage);
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof(out);
    size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || outLeft != 4) return 0;
    uint32_t cp;
    std::memcpy(&cp, out, 4);
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    return cp;
}

std::vector<Glyph> RenderGlyphs(FT_Face face, const Options& options, int baseline)
{
    std::vector<Glyph> glyphs;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        uint32_t cp = DecodeByte(options.codepage, byte);
        if (cp == 0) continue;
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index == 0) {
            std::fprintf(stderr, "fontbuilder: no glyph for U+%04X (byte 0x%02X), skipped\n", cp, byte);
            continue;
        }
        // Light hinting snaps horizontal stems only, so shapes stay true
        // when the text is scaled.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0
                || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            Fail("cannot render glyph for byte " + std::to_string(byte));

        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph g;
        g.code = byte;
        g.unicode = cp;
        g.advance = static_cast<int>(std::lround(slot->linearHoriAdvance / 65536.0));
        if (bitmap.width > 0 && bitmap.rows > 0) {
            g.width = static_cast<int>(bitmap.width) + 2 * kCellBorder;
            g.height = static_cast<int>(bitmap.rows) + 2 * kCellBorder;
            g.xOffset = slot->bitmap_left - kCellBorder;
            g.yOffset = baseline - slot->bitmap_top - kCellBorder;
            g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned col = 0; col < bitmap.width; ++col)
                    g.coverage[(row + kCellBorder) * g.width + col + kCellBorder]
                            = bitmap.buffer[row * bitmap.pitch + col];
        }
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

// Shelf packing, tallest cells first. Returns false when the page is too small.
bool Pack(std::vector<Glyph>& glyphs, int pageWidth, int pageHeight)
{
    std::vector<Glyph*> order;
    for (auto& g : glyphs) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int x = kCellGap, y = kCellGap, shelfHeight = 0;
    for (Glyph* g : order) {
        if (g->width == 0) {
            g->x = g->y = 0; // blank glyph: empty cell
            continue;
        }
        if (x + g->width + kCellGap > pageWidth) {
            x = kCellGap;
            y += shelfHeight + kCellGap;
            shelfHeight = 0;
        }
        if (y + g->height + kCellGap > pageHeight) return false;
        g->x = x;
        g->y = y;
        x += g->width + kCellGap;
        shelfHeight = std::max(shelfHeight, g->height);
    }
    return true;
}

// Uncompressed true-colour TGA, 32 bits with 8 alpha bits, top-left origin.
// Colour is white everywhere; the alpha channel carries the coverage.
std::vector<uint8_t> MakePage(const std::vector<Glyph>& glyphs, int pageWidth, int pageHeight)
{
    std::vector<uint8_t> tga(18 + static_cast<size_t>(pageWidth) * pageHeight * 4, 0);
    tga[2] = 2;
    tga[12] = static_cast<uint8_t>(pageWidth & 0xFF);
    tga[13] = static_cast<uint8_t>(pageWidth >> 8);
    tga[14] = static_cast<uint8_t>(pageHeight & 0xFF);
    tga[15] = static_cast<uint8_t>(pageHeight >> 8);
    tga[16] = 32;
    tga[17] = 0x28;
    uint8_t* pixels = tga.data() + 18;
    for (size_t i = 0; i < static_cast<size_t>(pageWidth) * pageHeight; ++i) {
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 1] = 255;
        pixels[i * 4 + 2] = 255;
    }
    for (const auto& g : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                pixels[((g.y + row) * static_cast<size_t>(pageWidth) + g.x + col) * 4 + 3]
                        = g.coverage[row * g.width + col];
    return tga;
}

std::vector<KerningPair> CollectKerning(FT_Face face, const std::vector<Glyph>& glyphs)
{
    std::vector<KerningPair> pairs;
    if (!FT_HAS_KERNING(face)) return pairs;
    for (const auto& left : glyphs) {
        FT_UInt li = FT_Get_Char_Index(face, left.unicode);
        for (const auto& right : glyphs) {
            FT_UInt ri = FT_Get_Char_Index(face, right.unicode);
            FT_Vector delta;
            if (FT_Get_Kerning(face, li, ri, FT_KERNING_UNFITTED, &delta) != 0) continue;
            int amount = static_cast<int>(std::lround(delta.x / 64.0));
            if (amount != 0)
                pairs.push_back({static_cast<uint16_t>(left.unicode), static_cast<uint16_t>(right.unicode), amount});
        }
    }
    return pairs;
}

void PutI32(std::vector<uint8_t>& out, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) Fail("cannot write " + path);
    std::fclose(f);
}

void WritePacked(const std::string& path, int lineHeight, int pageWidth, int pageHeight,
        const std::vector<Glyph>& glyphs, const std::vector<KerningPair>& pairs, const std::vector<uint8_t>& page)
{
    std::vector<uint8_t> out = {'f', 'n', 't', '0', '0', 0, 0, 0};
    PutI32(out, lineHeight);
    PutI32(out, pageWidth);
    PutI32(out, pageHeight);
    PutI32(out, static_cast<int32_t>(page.size()));
    PutI32(out, static_cast<int32_t>(glyphs.size()));
    PutI32(out, static_cast<int32_t>(pairs.size()));
    for (const auto& g : glyphs) {
        PutI32(out, g.code);
        PutI32(out, g.xOffset);
        PutI32(out, g.yOffset);
        PutI32(out, g.x);
        PutI32(out, g.y);
        PutI32(out, g.width);
        PutI32(out, g.height);
        PutI32(out, g.advance);
    }
    for (const auto& p : pairs) {
        out.push_back(static_cast<uint8_t>(p.first & 0xFF));
        out.push_back(static_cast<uint8_t>(p.first >> 8));
        out.push_back(static_cast<uint8_t>(p.second & 0xFF));
        out.push_back(static_cast<uint8_t>(p.second >> 8));
        PutI32(out, p.amount);
    }
    out.insert(out.end(), page.begin(), page.end());
    WriteFile(path, out);
}

void WriteDescriptor(const std::string& base, int lineHeight, int baseline, int pageWidth, int pageHeight,
        const std::vector<Glyph>& glyphs, const std::vector<uint8_t>& page)
{
    std::string text;
    char line[256];
    std::snprintf(line, sizeof(line), "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1\n", lineHeight,
            baseline, pageWidth, pageHeight);
    text += line;
    for (const auto& g : glyphs) {
        std::snprintf(line, sizeof(line),
                "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0\n", g.code, g.x, g.y,
                g.width, g.height, g.xOffset, g.yOffset, g.advance);
        text += line;
    }
    WriteFile(base + ".fnt", std::vector<uint8_t>(text.begin(), text.end()));
    WriteFile(base + ".tga", page);
}

Options ParseArgs(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) Fail("missing value after " + arg);
            return argv[++i];
        };
        if (arg == "--ttf")
            o.ttf = next();
        else if (arg == "--size")
            o.pixelSize = std::atoi(next().c_str());
        else if (arg == "--codepage")
            o.codepage = next();
        else if (arg == "--packed")
            o.packedPath = next();
        else if (arg == "--descriptor")
            o.descriptorBase = next();
        else
            Fail("unknown argument " + arg);
    }
    if (o.ttf.empty() || o.pixelSize <= 0 || (o.packedPath.empty() && o.descriptorBase.empty()))
        Fail("usage: fontbuilder --ttf FILE --size PIXELS --codepage CP125x "
             "[--packed OUT.FNT] [--descriptor OUTBASE]");
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    Options options = ParseArgs(argc, argv);

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) Fail("FreeType did not start");
    if (FT_New_Face(library, options.ttf.c_str(), 0, &face) != 0) Fail("cannot open " + options.ttf);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.pixelSize)) != 0) Fail("cannot set the pixel size");

    const int lineHeight = static_cast<int>((face->size->metrics.height + 32) >> 6);
    const int baseline = static_cast<int>((face->size->metrics.ascender + 32) >> 6);

    std::vector<Glyph> glyphs = RenderGlyphs(face, options, baseline);
    std::vector<KerningPair> pairs = CollectKerning(face, glyphs);

    int pageWidth = 64, pageHeight = 64;
    while (!Pack(glyphs, pageWidth, pageHeight)) {
        if (pageWidth == pageHeight)
            pageWidth *= 2;
        else
            pageHeight *= 2;
        if (pageWidth > 4096) Fail("glyphs do not fit a 4096 pixel page");
    }
    std::vector<uint8_t> page = MakePage(glyphs, pageWidth, pageHeight);

    if (!options.packedPath.empty())
        WritePacked(options.packedPath, lineHeight, pageWidth, pageHeight, glyphs, pairs, page);
    if (!options.descriptorBase.empty())
        WriteDescriptor(options.descriptorBase, lineHeight, baseline, pageWidth, pageHeight, glyphs, page);

    std::printf("%zu glyphs, %zu kerning pairs, line height %d, page %dx%d\n", glyphs.size(), pairs.size(), lineHeight,
            pageWidth, pageHeight);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}

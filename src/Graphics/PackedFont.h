#pragma once

#include <windows.h>
#include <d3d9.h>

#include <map>
#include <string>
#include <vector>

// A bitmap font from one self-contained "fnt0" image: a header, a glyph table,
// kerning pairs and one TGA page holding every glyph. Glyphs are indexed by the
// byte of a single-byte (ANSI code page) character.
//
// Image layout (little-endian): "fnt0", a code-kind digit ('1': glyph codes are
// UTF-16 units), 3 reserved bytes, line height, page width, page height (int32),
// page byte size, glyph count N, kerning count K (uint32); N glyph records of
// 32 bytes (code, x offset, y offset, x, y, width, height, advance as int32);
// K kerning pairs of 8 bytes (first and second UTF-16 unit, amount int32); the
// page picture.
//
// The page texture lives in the managed pool, so a device reset leaves it alone.
class PackedFont {
public:
    struct TexCoord {
        float u, v;
    };

    struct Glyph {
        std::map<unsigned char, int> kerning; // right-hand character -> pixels
        bool present = false;
        std::vector<TexCoord> corners;     // top-left, top-right, bottom-right, bottom-left
        float width = 0.0f, height = 0.0f; // cell size in pixels
        float uSize = 0.0f, vSize = 0.0f;  // cell size as a fraction of the page
        float xOffset = 0.0f, yOffset = 0.0f, advance = 0.0f;

        // Pixels added between this glyph and the next character; 0 without a pair.
        int GetKerning(unsigned char next) const;
    };

    static const unsigned HeaderSize = 32;
    static const unsigned GlyphRecordSize = 32;
    static const unsigned KerningPairSize = 8;
    // Ours take about a megabyte (a 512 x 512 page); a 2048 x 2048 page of 32-bit pixels takes 16.
    static const unsigned kMaxFileBytes = 16u << 20;

    PackedFont() = default;
    ~PackedFont();
    PackedFont(const PackedFont&) = delete;
    PackedFont& operator=(const PackedFont&) = delete;

    // Parses the image and makes the page texture on the render-state cache's
    // device. A bad image is refused with a log line and changes nothing; when
    // only the texture fails the glyphs are kept and the result is false.
    bool LoadFromMemory(const void* image, unsigned size);
    // A font file beside the program (a full path as given, never one of the current folder); false when missing,
    // and false with a log line when it holds more than kMaxFileBytes or is damaged.
    bool LoadFromFile(const char* path);
    // The halves of LoadFromFile, so that a worker pays the read and the decode and the drawing thread only makes the
    // texture. ReadFile and ReadImage touch no device: they fill the glyph table and leave in page the bytes to make
    // the page of, its header checked as a texture's is (so that its decode is bounded) and a compressed picture
    // decoded to a plain DDS; a page refused keeps the glyphs and gives false, as in LoadFromMemory.
    bool ReadFile(const char* path, std::vector<BYTE>& page);
    bool ReadImage(const void* image, unsigned size, const char* source, std::vector<BYTE>& page);
    // The page texture of the bytes ReadFile or ReadImage left, on the render-state cache's device.
    bool MakePage(const std::vector<BYTE>& page, const char* source);
    // The RT_RCDATA resource of that name in the program (names match without
    // regard to case).
    bool LoadFromResource(const char* name);

    // The parsing half of LoadFromMemory: fills the glyph table and the line
    // height, makes no texture. `source` names the image in the log line that
    // reports a refused image.
    bool ParseImage(const void* image, unsigned size, const char* source = "memory");

    const Glyph& GetGlyph(unsigned char code) const;
    const std::vector<Glyph>& GetGlyphs() const { return m_Glyphs; }
    bool HasGlyphs() const { return !m_Glyphs.empty(); }
    int GetLineHeight() const { return m_nLineHeight; }
    IDirect3DTexture9* GetTexture() const { return m_pTexture; }
    // Gives the page texture back and keeps the glyphs: for the end of a run, before the device goes.
    void ReleaseTexture();

private:
    bool Load(const BYTE* image, unsigned size, const char* source);
    bool CreatePageTexture(const BYTE* page, unsigned pageSize, const char* source);

    IDirect3DTexture9* m_pTexture = nullptr;
    std::vector<Glyph> m_Glyphs;
    int m_nLineHeight = 0;
};

#pragma once

#include <windows.h>
#include <d3d9.h>

#include <istream>
#include <memory>
#include <string>

#include "Graphics/BufferManager.h"

// A bitmap font given by a text descriptor ("common lineHeight=.. base=..
// scaleW=.. scaleH=.. pages=.." and one "char id=.. x=.. y=.. width=.. height=..
// xoffset=.. yoffset=.. xadvance=.. page=.." line per glyph) with its glyphs on
// one TGA page, drawn at once with one call per text over an optional filled
// background. DrawRect, the filled rectangle, is shared with the rest of the
// program.
class Font {
public:
    struct Glyph {
        float u, v;          // top-left corner of the cell as page fractions
        float uSize, vSize;  // cell size as page fractions
        float width, height; // pixels
        float xOffset, yOffset, advance;
    };

    // Room for texts of up to maxCharacters characters (at most what 16-bit
    // indices reach); longer texts are cut.
    explicit Font(int maxCharacters = 256);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Fills the rectangle between the pixel edges with the colour, blended over
    // what is there, without depth test or write. A null device means the
    // render-state cache's; without any nothing is drawn.
    static void DrawRect(
            IDirect3DDevice9* device, int left, int top, int right, int bottom, float r, float g, float b, float a);

    // The font's four loads are its interface, though the player calls none of them today (its texts go through
    // PackedFont): name + ".tga" is the page and name + ".fnt" the descriptor.
    HRESULT CreateFromFile(IDirect3DDevice9* device, const char* name);
    // The page from the resource textureId, the descriptor from the RT_RCDATA
    // resource descriptorId.
    HRESULT CreateFromResource(IDirect3DDevice9* device, WORD descriptorId, WORD textureId);
    HRESULT LoadFromFile(const char* name);
    HRESULT LoadFromResource(WORD descriptorId, WORD textureId);
    // Reads "common" and "char" lines; other lines and lines whose fields do
    // not all convert are ignored, and so are char lines before the common line.
    void ParseDescriptor(std::istream& stream);

    void SetTextColor(float r, float g, float b, float a);
    void SetBackgroundColor(D3DCOLOR color);
    void SetHeight(float height);
    int GetHeight() const { return int(m_fHeight); }
    float GetScale() const { return m_fScale; }
    int GetTextWidth(const char* text) const;
    void DrawText(unsigned x, unsigned y, const char* text);
    void DrawTextAligned(unsigned x, unsigned y, float alignX, float alignY, const char* text);

    const Glyph& GetGlyph(unsigned char code) const { return m_Glyphs[code]; }
    unsigned GetPageWidth() const { return m_nPageWidth; }
    unsigned GetPageHeight() const { return m_nPageHeight; }
    unsigned GetReferenceHeight() const { return m_nReferenceHeight; }
    unsigned GetLineHeight() const { return m_nLineHeight; }
    IDirect3DTexture9* GetTexture() const { return m_pTexture; }

private:
    HRESULT CreateBuffers();
    void InitBuffers();
    void SetPageTexture(IDirect3DTexture9* texture);

    float m_TextColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fScale = 1.0f;
    unsigned m_nPageWidth = 0, m_nPageHeight = 0;
    unsigned m_nReferenceHeight = 0;
    unsigned m_nLineHeight = 0;
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DTexture9* m_pTexture = nullptr;
    int m_nVertexCapacity, m_nIndexCapacity, m_nQuadCount;
    std::shared_ptr<CManagedVertexBuffer> m_VertexRange;
    std::shared_ptr<CManagedIndexBuffer> m_IndexRange;
    Glyph m_Glyphs[256] = {};
    float m_fHeight = 0.0f;
};

#pragma once

#include <windows.h>
#include <d3d9.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Graphics/BufferManager.h"
#include "Graphics/TextVertex.h"
#include "Utils/TuningControl/TuningTextSink.h"

class CResourceManager;
class PackedFont;

// A list of text items (string, position, colour, scale) laid out with one
// PackedFont into screen-space quads and drawn with one call. The quads are
// built at the first draw after Clear and reused by later draws, so an owner
// fills the list once (Clear, AddText..., Draw) and may draw it many times.
//
// 16-bit indices reach 16384 quads; longer lists are drawn in several calls
// over the same vertex buffer.
//
// It is also the tuning console's text sink: the console's lines are queued
// with this list's font and their backgrounds filled on the device at once.
class CachedText final : public TuningControl::CTextSink {
public:
    struct Item {
        std::string text;
        float x, y;     // pixel centre of the first pixel
        float color[4]; // r, g, b, a
        float scale;
    };

    static const int NoClip = INT_MIN; // an outer left edge of this switches clipping off
    static const int Headroom = 1000;  // characters the buffers grow beyond what is needed

    CachedText() = default;
    ~CachedText();
    CachedText(const CachedText&) = delete;
    CachedText& operator=(const CachedText&) = delete;

    void SetFont(PackedFont* font) { m_pFont = font; }
    PackedFont* GetFont() const { return m_pFont; }
    void SetLinearFiltering(bool linear) { m_bLinearFiltering = linear; }
    bool GetLinearFiltering() const { return m_bLinearFiltering; }
    // The colour owners use for plain text; the list itself always takes the
    // colour given with each item.
    void SetDefaultColor(float r, float g, float b, float a);
    const float* GetDefaultColor() const { return m_DefaultColor; }

    // Appends an item at (floor(x) + 0.5, floor(y) + 0.5); returns its width in
    // pixels, truncated. Items added after a draw show after the next Clear.
    int AddText(const std::string& text, const float (&position)[2], const float (&color)[4], float scale);
    // Moves the position back by alignment x width and alignment y x line
    // height first: (0, 0) top-left, (0.5, 0.5) centre, (1, 1) bottom-right.
    int AddTextAligned(const std::string& text, const float (&position)[2], const float (&alignment)[2],
            const float (&color)[4], float scale);
    // The console's sink: the font's line height (0 without a font), a line
    // queued as AddText above, a background filled with Font::DrawRect.
    int GetLineHeight() const override;
    int AddText(const std::string& text, float x, float y, const TuningControl::CRgba& color, float scale) override;
    void FillRect(int left, int top, int right, int bottom, const TuningControl::CRgba& color) override;
    // Sum of (advance + kerning to the next character) x scale over the
    // characters that have a glyph.
    float GetTextWidth(const std::string& text, float scale) const;
    void Clear();
    // Builds when needed and draws; call between BeginScene and EndScene.
    void Draw();

    void SetClipRect(int left, int top, int right, int bottom);
    void SetInnerClipRect(int left, int top, int right, int bottom);
    void Reserve(int characters);
    void Build();

    // Writes the quads of all items into `out` (room for `capacity` quads) and
    // returns how many the clip rectangles kept. The drawing's layout step,
    // usable without a device.
    int LayoutQuads(TextVertex* out, int capacity) const;
    bool IsQuadVisible(const TextVertex* corners) const;

    const std::vector<Item>& GetItems() const { return m_Items; }
    int GetCharacterCount() const { return m_nCharacterCount; }
    int GetCharacterCapacity() const { return m_nCharacterCapacity; }
    int GetVertexCapacity() const { return m_nVertexCapacity; }
    int GetIndexCapacity() const { return m_nIndexCapacity; }
    int GetVisibleQuads() const { return m_nVisibleQuads; }
    bool IsBuilt() const { return m_bBuilt; }

private:
    void CreateBuffers(int characters);
    void BuildVertices();

    std::vector<Item> m_Items;
    std::shared_ptr<CManagedVertexBuffer> m_VertexRange;
    std::shared_ptr<CManagedIndexBuffer> m_IndexRange;
    IDirect3DDevice9* m_pDevice = nullptr;
    CResourceManager* m_pCache = nullptr; // null until the buffers exist
    int m_nVertexCapacity = 0;
    int m_nIndexCapacity = 0;
    int m_nCharacterCapacity = 0;
    PackedFont* m_pFont = nullptr;
    int m_nCharacterCount = 0;
    bool m_bBuilt = false;
    int m_nVisibleQuads = 0;
    int m_OuterClip[4] = {NoClip, NoClip, NoClip, NoClip}; // left, right, top, bottom
    int m_InnerClip[4] = {NoClip, NoClip, NoClip, NoClip}; // left, top, right, bottom
    bool m_bLinearFiltering = true;
    float m_DefaultColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

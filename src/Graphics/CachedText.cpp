/*
 * Queues strings, lays them out as one textured quad per glyph and draws the quads as indexed
 * triangles. Adding text only extends the item list; the first draw after a clear sizes the
 * buffers and writes the quads that pass the clip test. Later draws reuse those vertices, so a
 * changed font or clip rectangle shows only after the next build. The build also fetches the
 * resource manager that drawing relies on, so it has to come first.
 */
#include "Graphics/CachedText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TextColor.h"
#include "Utils/Log.h"

namespace {

// Corners run clockwise from the top left, as LayoutQuads writes them; the two triangles share the
// diagonal from corner 0 to corner 2.
const int QuadCorners[6] = {0, 1, 2, 2, 3, 0};

// Outcode of a point against a rectangle: 8 left, 4 right, 2 above, 1 below.
int Outcode(const TextVertex& p, float left, float top, float right, float bottom)
{
    // A point on an edge counts as inside. Against the rectangle 0, 0, 100, 50 the point (-3, 60)
    // gives 8 + 1 = 9.
    int code = p.x < left ? 8 : (p.x > right ? 4 : 0);
    code += p.y < top ? 2 : (p.y > bottom ? 1 : 0);
    return code;
}

} // namespace

CachedText::~CachedText()
{
    // Dropping the last reference destroys the managed buffer, which makes its pool give back the
    // Direct3D buffer if the manager still exists.
    m_IndexRange.reset();
    m_VertexRange.reset();
    m_Items.clear();
}

void CachedText::SetDefaultColor(float r, float g, float b, float a)
{
    m_DefaultColor[0] = r;
    m_DefaultColor[1] = g;
    m_DefaultColor[2] = b;
    m_DefaultColor[3] = a;
}

int CachedText::AddText(const std::string& text, const float (&position)[2], const float (&color)[4], float scale)
{
    Item item;
    item.text = text;
    // Positions move in whole pixels: 10.2 and 10.9 both become 10.5.
    item.x = std::floor(position[0]) + 0.5f;
    item.y = std::floor(position[1]) + 0.5f;
    std::copy(color, color + 4, item.color);
    item.scale = scale;
    m_Items.push_back(item);
    // Counts bytes, including those without a glyph, so it is an upper bound on the quads a build
    // can write.
    m_nCharacterCount += int(text.size());
    return int(GetTextWidth(text, scale));
}

int CachedText::AddTextAligned(const std::string& text, const float (&position)[2], const float (&alignment)[2],
        const float (&color)[4], float scale)
{
    const float lineHeight = m_pFont ? float(m_pFont->GetLineHeight()) : 0.0f;
    // With width 80, line height 20, scale 1 and alignment (0.5, 0.5), position (100, 100) moves
    // to (60, 90). Without a font both sizes are 0 and the position stays.
    const float moved[2]
            = {position[0] - GetTextWidth(text, scale) * alignment[0], position[1] - lineHeight * scale * alignment[1]};
    return AddText(text, moved, color, scale);
}

float CachedText::GetTextWidth(const std::string& text, float scale) const
{
    if (text.empty() || !m_pFont || !m_pFont->HasGlyphs()) return 0.0f;
    float width = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: a byte above 127 would otherwise become a
        // negative index.
        const PackedFont::Glyph& glyph = m_pFont->GetGlyph(static_cast<unsigned char>(text[i]));
        if (!glyph.present) continue;
        // The left glyph of a pair holds the kerning, so the last character adds none. Advances 10
        // and 8 with kerning -1 at scale 2 give (9 + 8) * 2 = 34.
        const int kern = i + 1 < text.size() ? glyph.GetKerning(static_cast<unsigned char>(text[i + 1])) : 0;
        width += (glyph.advance + float(kern)) * scale;
    }
    return width;
}

void CachedText::Clear()
{
    // The buffers and their capacity stay, so refilling the list with similar text needs no new
    // allocation.
    m_Items.clear();
    m_nCharacterCount = 0;
    m_bBuilt = false;
}

void CachedText::SetClipRect(int left, int top, int right, int bottom)
{
    // Stored as left, right, top, bottom, unlike the inner rectangle's left, top, right, bottom;
    // IsQuadVisible depends on both orders.
    m_OuterClip[0] = left;
    m_OuterClip[1] = right;
    m_OuterClip[2] = top;
    m_OuterClip[3] = bottom;
}

void CachedText::SetInnerClipRect(int left, int top, int right, int bottom)
{
    m_InnerClip[0] = left;
    m_InnerClip[1] = top;
    m_InnerClip[2] = right;
    m_InnerClip[3] = bottom;
}

void CachedText::Reserve(int characters)
{
    CreateBuffers(characters);
}

void CachedText::Build()
{
    // The headroom keeps growing text from reallocating at each build: 200 characters reserve room
    // for 1200, and the next allocation waits until the count passes that.
    if (!m_pCache || m_nCharacterCapacity < m_nCharacterCount) Reserve(m_nCharacterCount + Headroom);
    BuildVertices();
    m_bBuilt = true;
}

void CachedText::CreateBuffers(int characters)
{
    m_pCache = CResourceManager::Instance();
    m_pDevice = m_pCache->GetDevice();
    if (characters < 0) characters = 0;
    // The vertex range must stay addressable in 32 bits.
    const int maxCharacters = int(UINT_MAX / (4 * sizeof(TextVertex)));
    if (characters > maxCharacters) {
        LogPrintf(&MainLog, "CachedText: %d characters are more than one list can hold; only %d are drawn\n",
                characters, maxCharacters);
        characters = maxCharacters;
    }
    // Indices cover one draw call at most, since longer lists reuse them with another base vertex.
    // Ten characters need 40 vertices and 60 indices.
    const int indexedQuads = std::min(characters, MaxQuadsPer16BitDraw);
    m_nCharacterCapacity = characters;
    m_nVertexCapacity = 4 * characters;
    m_nIndexCapacity = 6 * indexedQuads;
    // The smaller buffers go back before the new ones are placed.
    m_VertexRange.reset();
    m_IndexRange.reset();
    if (characters == 0) return;

    // A dynamic buffer is locked with discard on update, so rewriting the text need not wait for
    // the device to finish with the old contents.
    m_VertexRange = CVertexBufferManager::Instance()->CreateBuffer(UINT(characters) * 4 * sizeof(TextVertex),
            TextVertex::FVF, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "CachedText");
    m_IndexRange = CIndexBufferManager::Instance()->CreateBuffer(UINT(indexedQuads) * 6 * sizeof(WORD), D3DFMT_INDEX16,
            D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "CachedText");
    // The index pattern does not depend on the text, so it is written once per allocation; after a
    // device reset the buffer is refilled from the system copy.
    WriteQuadIndices(static_cast<WORD*>(m_IndexRange->Lock(true)), indexedQuads, QuadCorners);
}

void CachedText::BuildVertices()
{
    m_nVisibleQuads = 0;
    // No vertex range exists when the capacity is 0; the visible count then stays 0 and Draw
    // submits nothing.
    if (!m_VertexRange) return;
    m_nVisibleQuads = LayoutQuads(static_cast<TextVertex*>(m_VertexRange->Lock(true)), m_nVertexCapacity / 4);
}

int CachedText::LayoutQuads(TextVertex* out, int capacity) const
{
    if (!m_pFont || !m_pFont->HasGlyphs()) return 0;
    const PackedFont& font = *m_pFont;
    int count = 0;
    for (const Item& item : m_Items) {
        const D3DCOLOR color = PackColor(item.color);
        // The pen is in unscaled font units; the scale is applied only when a corner is placed.
        float pen = 0.0f;
        unsigned char previous = 0;
        bool hasPrevious = false;
        for (char ch : item.text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            const PackedFont::Glyph& glyph = font.GetGlyph(c);
            // A character without a glyph moves neither the pen nor the previous character, so
            // kerning applies across it.
            if (!glyph.present) continue;
            if (count >= capacity) return count;
            const int kern = hasPrevious && previous != 0 ? font.GetGlyph(previous).GetKerning(c) : 0;
            // With x 5.5, pen 10, offset 1, kerning -2 and scale 2, the left edge is 5.5 + 9 * 2 =
            // 23.5.
            const float left = item.x + (pen + glyph.xOffset + float(kern)) * item.scale;
            const float top = item.y + glyph.yOffset * item.scale;
            const float right = left + glyph.width * item.scale;
            const float bottom = top + glyph.height * item.scale;
            const float xs[4] = {left, right, right, left};
            const float ys[4] = {top, top, bottom, bottom};
            TextVertex* quad = out + 4 * count;
            for (int k = 0; k < 4; ++k) {
                const PackedFont::TexCoord uv
                        = k < int(glyph.corners.size()) ? glyph.corners[k] : PackedFont::TexCoord {0.0f, 0.0f};
                quad[k] = TextVertex {xs[k], ys[k], 0.0f, 1.0f, color, uv.u, uv.v};
            }
            pen += float(kern) + glyph.advance;
            previous = c;
            hasPrevious = true;
            // A clipped quad leaves the count alone, so the next glyph overwrites its slot. The
            // pen has already moved, so the letters after it keep their places.
            if (IsQuadVisible(quad)) ++count;
        }
    }
    return count;
}

bool CachedText::IsQuadVisible(const TextVertex* corners) const
{
    if (m_OuterClip[0] == NoClip) return true;
    const float outer[4] = {float(m_OuterClip[0]), float(m_OuterClip[2]), float(m_OuterClip[1]),
            float(m_OuterClip[3])}; // left, top, right, bottom
    int codes[4];
    for (int k = 0; k < 4; ++k) codes[k] = Outcode(corners[k], outer[0], outer[1], outer[2], outer[3]);
    // Equal codes settle it: all 0 means wholly inside, and one shared nonzero code means wholly
    // outside in the same zone. With an outer range of 0 to 100, a glyph from 95 to 105 gets mixed
    // codes and goes on to the inner test.
    if (codes[0] == codes[1] && codes[1] == codes[2] && codes[2] == codes[3]) return codes[0] == 0;
    // Straddling the outer rectangle: kept only when wholly inside the inner one.
    for (int k = 0; k < 4; ++k) {
        // Quads are kept or dropped whole, never cut. While the inner rectangle is unset, its
        // right edge is INT_MIN, so each straddling quad is dropped.
        if (Outcode(corners[k], float(m_InnerClip[0]), float(m_InnerClip[1]), float(m_InnerClip[2]),
                    float(m_InnerClip[3]))
                != 0)
            return false;
    }
    return true;
}

void CachedText::Draw()
{
    if (m_nCharacterCount == 0) return;
    if (!m_bBuilt) Build();
    // The device may not have existed when the buffers were made, so it is asked for again; Build
    // has set the cache pointer by now.
    if (!m_pDevice) m_pDevice = m_pCache->GetDevice();
    if (!m_pDevice) return;

    CResourceManager* cache = m_pCache;
    // No return may be added between here and PopStates, or the push would stay unmatched.
    cache->PushStates();
    // Texture times item colour, in both colour and alpha: texel alpha 0.5 with item alpha 0.5
    // blends at 0.25.
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    cache->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    cache->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    cache->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    const DWORD filter = m_bLinearFiltering ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    cache->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    cache->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    cache->SetSamplerState(0, D3DSAMP_MIPFILTER, filter);
    for (DWORD stage = 1; stage <= 2; ++stage) {
        cache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    cache->SetRenderState(D3DRS_LIGHTING, FALSE);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    cache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    CResourceManager::Instance()->SetTexture(0, m_pFont ? m_pFont->GetTexture() : nullptr);
    CResourceManager::Instance()->SetTexture(1, nullptr);
    CResourceManager::Instance()->SetTexture(2, nullptr);
    // GetBuffer copies pending vertices to the device first, and returns null if the Direct3D
    // buffer could not be created.
    IDirect3DVertexBuffer9* vertexBuffer = m_VertexRange ? m_VertexRange->GetBuffer() : nullptr;
    IDirect3DIndexBuffer9* indexBuffer = m_IndexRange ? m_IndexRange->GetBuffer() : nullptr;
    if (vertexBuffer && indexBuffer && m_nVisibleQuads > 0) {
        CResourceManager::Instance()->SetStreamSource(0, vertexBuffer, m_VertexRange->GetOffset(), sizeof(TextVertex));
        CResourceManager::Instance()->SetIndices(indexBuffer);
        CResourceManager::Instance()->SetFVF(TextVertex::FVF);
        CResourceManager::Instance()->SetVertexShader(nullptr);
        CResourceManager::Instance()->SetPixelShader(nullptr);
        // The offset is in bytes, while the draw call wants an index number.
        const UINT startIndex = m_IndexRange->GetOffset() / m_IndexRange->GetStride();
        // With 16384 quads per call, 20000 visible quads take two: the first 16384 from base
        // vertex 0, then 3616 from base vertex 65536 with the same indices.
        for (int first = 0; first < m_nVisibleQuads; first += MaxQuadsPer16BitDraw) {
            const int quads = std::min(MaxQuadsPer16BitDraw, m_nVisibleQuads - first);
            CResourceManager::Instance()->ApplyStates();
            m_pDevice->DrawIndexedPrimitive(
                    D3DPT_TRIANGLELIST, 4 * first, 0, UINT(4 * quads), startIndex, UINT(2 * quads));
        }
    }
    cache->PopStates();
}

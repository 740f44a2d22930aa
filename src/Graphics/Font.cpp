/*
 * Turns a descriptor's cell positions into page fractions, then lays text out as textured quads,
 * four vertices per byte, and draws them in one indexed call. A Create call has to come first,
 * since it allocates the vertex and index ranges, loads page and glyphs, and writes the indices
 * that later draws reuse. Each text draw rewrites just the vertices it needs, using the scale that
 * the height setter derives from the descriptor's base. Rectangles go through two small buffers
 * shared by the whole process, and the text background is drawn with them before the glyphs. Both
 * kinds of draw set device state between a push and a pop on the resource manager.
 */
#include "Graphics/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Graphics/ResourceManager.h"
#include "Graphics/SimpleMesh.h"
#include "Graphics/TextColor.h"
#include "Graphics/TextVertex.h"
#include "Utils/WideText.h"

namespace {

// Corners come top-left, top-right, bottom-left, bottom-right.
const int GlyphQuadCorners[6] = {0, 1, 2, 1, 3, 2};

// Returned by reference so that DrawRect can fill the holder on its first call; every later
// rectangle, from whichever caller, reuses the same range.
std::shared_ptr<CManagedVertexBuffer>& RectVertices()
{
    static std::shared_ptr<CManagedVertexBuffer> range;
    return range;
}

std::shared_ptr<CManagedIndexBuffer>& RectIndices()
{
    static std::shared_ptr<CManagedIndexBuffer> range;
    return range;
}

// Both draws use stage 0 alone, so stages left on by an earlier multitextured draw would otherwise
// blend into the result.
void SetStagesOneAndTwoOff(CResourceManager* cache)
{
    for (DWORD stage = 1; stage <= 2; ++stage) {
        cache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}

} // namespace

// Sets capacities only; the ranges are allocated by CreateBuffers. Zero or a negative count
// becomes one quad, so the capacities are never empty. The default 256 gives 1024 vertices and
// 1536 indices.
Font::Font(int maxCharacters)
{
    m_nQuadCount = std::max(1, std::min(maxCharacters, MaxQuadsPer16BitDraw));
    m_nVertexCapacity = 4 * m_nQuadCount;
    m_nIndexCapacity = 6 * m_nQuadCount;
}

// Passing null to SetPageTexture releases the page and tells the resource manager, if there still
// is one.
Font::~Font()
{
    SetPageTexture(nullptr);
    m_IndexRange.reset();
    m_VertexRange.reset();
}

void Font::DrawRect(
        IDirect3DDevice9* device, int left, int top, int right, int bottom, float r, float g, float b, float a)
{
    CResourceManager* cache = CResourceManager::Instance();
    if (!device) device = cache->GetDevice();
    if (!device) return;

    std::shared_ptr<CManagedVertexBuffer>& vertices = RectVertices();
    // Created at the first rectangle and then kept. The vertices are rewritten on every call,
    // hence the dynamic usage, while the indices below are written once, when their buffer is
    // made.
    if (!vertices)
        vertices = CVertexBufferManager::Instance()->CreateBuffer(4 * sizeof(SimpleMeshScreenVertex),
                SimpleMeshScreenVertex::FVF, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false,
                "Font::DrawRect");
    const D3DCOLOR color = PackColor(r, g, b, a);
    const float l = float(left), t = float(top), rt = float(right), bt = float(bottom);
    SimpleMeshScreenVertex* v = static_cast<SimpleMeshScreenVertex*>(vertices->Lock(true));
    // This order has to match GlyphQuadCorners: triangles 0,1,2 and 1,3,2 share the diagonal from
    // top-right to bottom-left and run clockwise on screen.
    v[0] = {l, t, 0.0f, 1.0f, color};
    v[1] = {rt, t, 0.0f, 1.0f, color};
    v[2] = {l, bt, 0.0f, 1.0f, color};
    v[3] = {rt, bt, 0.0f, 1.0f, color};

    std::shared_ptr<CManagedIndexBuffer>& indices = RectIndices();
    if (!indices) {
        indices = CIndexBufferManager::Instance()->CreateBuffer(
                6 * sizeof(WORD), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "Font::DrawRect");
        WriteQuadIndices(static_cast<WORD*>(indices->Lock(true)), 1, GlyphQuadCorners);
    }

    // The matching PopStates stands outside the buffer check, so the state stack stays balanced
    // even when a buffer is null and nothing is drawn.
    cache->PushStates();
    IDirect3DVertexBuffer9* vertexBuffer = vertices->GetBuffer();
    IDirect3DIndexBuffer9* indexBuffer = indices->GetBuffer();
    if (vertexBuffer && indexBuffer) {
        CResourceManager::Instance()->SetStreamSource(0, vertexBuffer, vertices->GetOffset(), sizeof(SimpleMeshScreenVertex));
        CResourceManager::Instance()->SetIndices(indexBuffer);
        CResourceManager::Instance()->SetVertexShader(nullptr);
        CResourceManager::Instance()->SetFVF(SimpleMeshScreenVertex::FVF);
        for (DWORD stage = 0; stage < 3; ++stage) CResourceManager::Instance()->SetTexture(stage, nullptr);
        // No texture is bound, so colour and alpha are both taken from the vertex alone.
        cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        SetStagesOneAndTwoOff(cache);
        cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        cache->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
        cache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        CResourceManager::Instance()->ApplyStates();
        // The vertex offset went to SetStreamSource in bytes, so the base vertex is 0. The index
        // offset has to be turned into a count of indices: 12 bytes at a stride of 2 start at
        // index 6.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, indices->GetOffset() / indices->GetStride(), 2);
    }
    cache->PopStates();
}

// The order matters: InitBuffers locks the ranges that CreateBuffers made. When the load fails its
// code is returned and the indices stay unwritten, so draw only after a successful call. The
// device pointer is kept without adding a reference.
HRESULT Font::CreateFromFile(IDirect3DDevice9* device, const char* name)
{
    m_pDevice = device;
    CreateBuffers();
    const HRESULT hr = LoadFromFile(name);
    if (FAILED(hr)) return hr;
    InitBuffers();
    return S_OK;
}

HRESULT Font::CreateFromResource(IDirect3DDevice9* device, WORD descriptorId, WORD textureId)
{
    m_pDevice = device;
    CreateBuffers();
    const HRESULT hr = LoadFromResource(descriptorId, textureId);
    if (FAILED(hr)) return hr;
    InitBuffers();
    return S_OK;
}

// Loads page and glyphs but makes no buffers; without an earlier Create call DrawText shows at
// most the background. The new page is already in place when the descriptor is opened, so a
// failure there leaves it paired with the previous glyphs. Success doesn't mean that any glyph
// line was understood.
HRESULT Font::LoadFromFile(const char* name)
{
    const std::string base = name ? name : "";
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr
            = CResourceManager::Instance()->D3DXCreateTextureFromFileExA((base + ".tga").c_str(), nullptr, &texture);
    if (FAILED(hr)) return hr;
    SetPageTexture(texture);
    std::ifstream descriptor(WideFromUtf8(base + ".fnt").c_str(), std::ios::binary);
    if (!descriptor) return E_FAIL;
    ParseDescriptor(descriptor);
    return S_OK;
}

HRESULT Font::LoadFromResource(WORD descriptorId, WORD textureId)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = CResourceManager::Instance()->D3DXCreateTextureFromResourceExA(
            MAKEINTRESOURCEA(textureId), nullptr, &texture);
    if (FAILED(hr)) return hr;
    SetPageTexture(texture);
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(descriptorId), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) return E_FAIL;
    // Resource data has no terminating zero, so the length comes from SizeofResource. The string
    // copies the bytes, which lets the resource be freed before parsing.
    std::istringstream descriptor(std::string(bytes, SizeofResource(nullptr, resource)));
    FreeResource(loaded);
    ParseDescriptor(descriptor);
    return S_OK;
}

// May be called again: glyphs the new text doesn't name keep their old values. A line of 1024
// characters or more sets the stream's fail bit and ends the reading there.
void Font::ParseDescriptor(std::istream& stream)
{
    char line[1024];
    while (stream.getline(line, sizeof(line))) {
        // A "chars count=" line gets in here too, but converts no field and is skipped. Fields
        // must come in the order of the format, while runs of spaces between them are accepted.
        // The page number must be present but isn't stored.
        if (std::strncmp(line, "char", 4) == 0) {
            int id, x, y, width, height, xOffset, yOffset, advance, page;
            if (std::sscanf(line, "char id=%i x=%i y=%i width=%i height=%i xoffset=%i yoffset=%i xadvance=%i page=%i",
                        &id, &x, &y, &width, &height, &xOffset, &yOffset, &advance, &page)
                            != 9
                    || unsigned(id) > 255)
                continue;
            // Without the page size of a common line the cell cannot be placed.
            if (m_nPageWidth == 0 || m_nPageHeight == 0) continue;
            // For example, x=64 and width=16 on a page 256 wide give u 0.25 and uSize 0.0625. The
            // pixel sizes are kept beside the fractions because DrawText scales them for the
            // screen.
            Glyph& glyph = m_Glyphs[id];
            glyph.u = float(x) / float(m_nPageWidth);
            glyph.v = float(y) / float(m_nPageHeight);
            glyph.uSize = float(width) / float(m_nPageWidth);
            glyph.vSize = float(height) / float(m_nPageHeight);
            glyph.width = float(width);
            glyph.height = float(height);
            glyph.xOffset = float(xOffset);
            // Stored 7 less than the descriptor says, so yoffset=10 becomes 3; a small offset
            // turns negative and lifts the glyph above the y passed to DrawText.
            glyph.yOffset = float(yOffset - 7);
            glyph.advance = float(advance);
        } else if (std::strncmp(line, "comm", 4) == 0) {
            unsigned lineHeight, base, pageWidth, pageHeight;
            int pages;
            if (std::sscanf(line, "common lineHeight=%u base=%u scaleW=%u scaleH=%u pages=%i", &lineHeight, &base,
                        &pageWidth, &pageHeight, &pages)
                    != 5)
                continue;
            m_nLineHeight = lineHeight;
            m_nPageWidth = pageWidth;
            m_nPageHeight = pageHeight;
            // The subtraction is unsigned, so a base of 6 or less is caught before it wraps. A
            // base of 26 gives 20; a result of 0 makes SetHeight fall back to scale 1.
            m_nReferenceHeight = base > 6 ? base - 6 : 0;
            // Resets the height to the reference, scale 1, so a caller's own SetHeight has to come
            // after loading.
            SetHeight(float(m_nReferenceHeight));
        }
    }
}

HRESULT Font::CreateBuffers()
{
    m_VertexRange = CVertexBufferManager::Instance()->CreateBuffer(UINT(m_nVertexCapacity) * sizeof(TextVertex),
            TextVertex::FVF, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "Font");
    m_IndexRange = CIndexBufferManager::Instance()->CreateBuffer(
            UINT(m_nIndexCapacity) * sizeof(WORD), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "Font");
    return S_OK;
}

// The indices written here serve every later DrawText, which replaces vertices only. The vertices
// start as collapsed quads at the origin.
void Font::InitBuffers()
{
    const D3DCOLOR color = PackColor(m_TextColor);
    TextVertex* vertices = static_cast<TextVertex*>(m_VertexRange->Lock(true));
    for (int i = 0; i < m_nVertexCapacity; ++i) vertices[i] = TextVertex {0.0f, 0.0f, 0.0f, 1.0f, color, 0.0f, 0.0f};
    WriteQuadIndices(static_cast<WORD*>(m_IndexRange->Lock(true)), m_nQuadCount, GlyphQuadCorners);
}

// Takes over the caller's reference without adding one. The manager is told before the release,
// while the pointer is still valid.
void Font::SetPageTexture(IDirect3DTexture9* texture)
{
    if (m_pTexture) {
        if (CResourceManager* manager = CResourceManager::Existing()) manager->OnLoadedTextureReleased(m_pTexture);
        m_pTexture->Release();
    }
    m_pTexture = texture;
}

void Font::SetTextColor(float r, float g, float b, float a)
{
    m_TextColor[0] = r;
    m_TextColor[1] = g;
    m_TextColor[2] = b;
    m_TextColor[3] = a;
}

// Splits a packed ARGB value into fractions by multiplying with 1/255: 0x80FF0000 gives red 1 and
// alpha about 0.502. An alpha of 0, also the initial value, makes DrawText skip the background.
void Font::SetBackgroundColor(D3DCOLOR c)
{
    m_BackgroundColor[0] = float((c >> 16) & 0xFF) * 0.003921569f;
    m_BackgroundColor[1] = float((c >> 8) & 0xFF) * 0.003921569f;
    m_BackgroundColor[2] = float(c & 0xFF) * 0.003921569f;
    m_BackgroundColor[3] = float(c >> 24) * 0.003921569f;
}

// With a reference height of 20, a height of 30 gives scale 1.5, which then applies to glyph
// sizes, offsets and advances alike.
void Font::SetHeight(float height)
{
    m_fHeight = height;
    // A descriptor without a usable base keeps the glyphs at their own size.
    m_fScale = m_nReferenceHeight ? height / float(m_nReferenceHeight) : 1.0f;
}

// Sums the advances first and truncates once: 7 and 8 at scale 1.5 give 22.5, so 22. Null gives 0,
// and bytes without a glyph add nothing. The whole text is measured, even where DrawText would cut
// it. The unsigned cast keeps bytes above 127 from indexing before the array.
int Font::GetTextWidth(const char* text) const
{
    float width = 0.0f;
    for (const char* p = text; p && *p; ++p) width += m_Glyphs[static_cast<unsigned char>(*p)].advance;
    return int(width * m_fScale);
}

void Font::DrawText(unsigned x, unsigned y, const char* text)
{
    if (!text) return;
    // The box reaches 2 pixels past the text at each side and 1 above and below: a text 22 wide
    // and 30 high at (100, 50) fills 98,49 to 124,81. It comes first so that the glyphs blend over
    // it.
    if (m_BackgroundColor[3] > 0.000001f)
        DrawRect(m_pDevice, int(x) - 2, int(y) - 1, int(x) + GetTextWidth(text) + 2, int(float(y) + m_fHeight + 1.0f),
                m_BackgroundColor[0], m_BackgroundColor[1], m_BackgroundColor[2], m_BackgroundColor[3]);
    if (!m_VertexRange || !m_IndexRange) return;

    const int characters = int(std::min<size_t>(std::strlen(text), size_t(m_nQuadCount)));
    // An empty text stops here, before a lock and a draw call with no triangles.
    if (characters == 0) return;
    const D3DCOLOR color = PackColor(m_TextColor);
    TextVertex* quad = static_cast<TextVertex*>(m_VertexRange->Lock(true));
    float pen = float(x);
    for (int i = 0; i < characters; ++i, quad += 4) {
        const Glyph& g = m_Glyphs[static_cast<unsigned char>(text[i])];
        // Offsets and sizes are scaled, the pen is already in screen pixels. At pen 100 and scale
        // 1.5, an xOffset of 2 and width of 10 span 103 to 118; an advance of 12 then moves the
        // pen to 118. Positions stay fractional, so rounding doesn't build up along the text.
        const float left = pen + g.xOffset * m_fScale;
        const float right = pen + (g.xOffset + g.width) * m_fScale;
        const float top = float(y) + g.yOffset * m_fScale;
        const float bottom = float(y) + (g.yOffset + g.height) * m_fScale;
        quad[0] = {left, top, 0.0f, 1.0f, color, g.u, g.v};
        quad[1] = {right, top, 0.0f, 1.0f, color, g.u + g.uSize, g.v};
        quad[2] = {left, bottom, 0.0f, 1.0f, color, g.u, g.v + g.vSize};
        quad[3] = {right, bottom, 0.0f, 1.0f, color, g.u + g.uSize, g.v + g.vSize};
        pen += g.advance * m_fScale;
    }

    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = m_pDevice ? m_pDevice : cache->GetDevice();
    if (!device) return;
    cache->PushStates();
    IDirect3DVertexBuffer9* vertexBuffer = m_VertexRange->GetBuffer();
    IDirect3DIndexBuffer9* indexBuffer = m_IndexRange->GetBuffer();
    if (vertexBuffer && indexBuffer) {
        CResourceManager::Instance()->SetStreamSource(0, vertexBuffer, m_VertexRange->GetOffset(), sizeof(TextVertex));
        CResourceManager::Instance()->SetIndices(indexBuffer);
        CResourceManager::Instance()->SetVertexShader(nullptr);
        CResourceManager::Instance()->SetFVF(TextVertex::FVF);
        CResourceManager::Instance()->SetTexture(0, m_pTexture);
        CResourceManager::Instance()->SetTexture(1, nullptr);
        CResourceManager::Instance()->SetTexture(2, nullptr);
        // Multiplying page and vertex values tints the glyphs with the text colour and lets its
        // alpha fade them.
        cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        cache->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        cache->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        SetStagesOneAndTwoOff(cache);
        // Pixels with zero alpha, such as the empty parts of a cell, are dropped before blending.
        cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        cache->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        cache->SetRenderState(D3DRS_ALPHAREF, 0);
        cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        cache->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
        cache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        CResourceManager::Instance()->ApplyStates();
        // Covers only the quads written above: 5 characters use 20 vertices and 10 triangles, and
        // what earlier, longer texts left further on isn't drawn.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(4 * characters),
                m_IndexRange->GetOffset() / m_IndexRange->GetStride(), UINT(2 * characters));
    }
    cache->PopStates();
}

// The alignments are fractions of the text's width and height: 0 starts at the point, 0.5 centres
// on it, 1 ends there. A text 100 wide at x 320 with 0.5 starts at 270. Results are cut to whole
// pixels.
void Font::DrawTextAligned(unsigned x, unsigned y, float alignX, float alignY, const char* text)
{
    DrawText(unsigned(int(float(x) - float(GetTextWidth(text)) * alignX)), unsigned(int(float(y) - alignY * m_fHeight)),
            text);
}

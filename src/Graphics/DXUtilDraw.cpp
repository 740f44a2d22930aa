// Screen rectangles: DXUtil::DrawTexturedRect and its alpha form, and the
// wallpaper quad DXUtil::DrwaRect.
#include "Graphics/DXUtilDraw.h"

#include "Graphics/BufferManager.h"
#include "Graphics/ResourceManager.h"

#include <memory>

namespace {

// Field order and size must match kRectFvf, because Direct3D reads the vertices by that code:
// transformed position, diffuse colour, then one texture coordinate pair.
struct RectVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
const DWORD kRectFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// As RectVertex but without a colour, so it needs its own format code; the two layouts cannot be
// exchanged.
struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};
// XYZRHW marks positions as already in screen pixels, so no world, view or projection transform
// applies.
const DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// The wallpaper quad's buffers, kept for the life of the process; made again
// only when the buffer managers they came from were deleted.
struct QuadBuffers {
    std::shared_ptr<CManagedVertexBuffer> vertices;
    std::shared_ptr<CManagedIndexBuffer> indices;
};

// Returns both buffers ready for use, with the indices already filled in; the vertices are left
// for the caller to write on each draw.
QuadBuffers& GetQuadBuffers()
{
    static QuadBuffers buffers;
    // The managers can be deleted separately, so each buffer is checked by itself. A buffer whose
    // manager is gone can never reach the device again and has to be replaced.
    if (!buffers.vertices || !buffers.vertices->IsPlaced()) {
        buffers.vertices = CVertexBufferManager::Instance()->CreateBuffer(4 * sizeof(QuadVertex), kQuadFvf,
                D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "DXUtil::DrwaRect");
    }
    if (!buffers.indices || !buffers.indices->IsPlaced()) {
        buffers.indices = CIndexBufferManager::Instance()->CreateBuffer(
                6 * sizeof(WORD), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "DXUtil::DrwaRect");
        // Corners go top left, top right, bottom left, bottom right, so both triangles wind
        // clockwise. DrwaRect must write its vertices in this order.
        static const WORD kIndices[6] = {0, 1, 2, 1, 3, 2};
        std::memcpy(buffers.indices->Lock(true), kIndices, sizeof(kIndices));
    }
    return buffers;
}

} // namespace

namespace DXUtil {

// Draws through the resource manager; the device argument is only tested for null. The blend pair
// selects one of two texture stage setups, and the states are pushed before and popped after.
void DrawTexturedRect(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, BYTE alpha,
        D3DBLEND srcBlend, D3DBLEND destBlend, bool blendEnable, D3DCOLOR color)
{
    if (!device) return;
    // Edges half a pixel up and left put pixel centres on texel centres.
    const float l = float(rect.left) - 0.5f;
    // With left 10 and right 20 the quad runs from 9.5 to 19.5 and covers pixels 10 to 19, so the
    // right and bottom edges are exclusive.
    const float t = float(rect.top) - 0.5f;
    const float r = float(rect.right) - 0.5f;
    const float b = float(rect.bottom) - 0.5f;
    // Two triangles sharing the diagonal from top left to bottom right, written out in full
    // because this draw uses no index buffer.
    const RectVertex vertices[6] = {
            {l, t, 0.0f, 1.0f, color, 0.0f, 0.0f},
            {r, t, 0.0f, 1.0f, color, 1.0f, 0.0f},
            {r, b, 0.0f, 1.0f, color, 1.0f, 1.0f},
            {l, t, 0.0f, 1.0f, color, 0.0f, 0.0f},
            {r, b, 0.0f, 1.0f, color, 1.0f, 1.0f},
            {l, b, 0.0f, 1.0f, color, 0.0f, 1.0f},
    };

    CResourceManager* rm = CResourceManager::Instance();
    rm->PushStates();
    // Clamping keeps linear filtering at the border from mixing in texels of the opposite edge.
    rm->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    rm->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);

    // Without depth test and depth write, the rectangle covers what is already drawn and leaves
    // the depth buffer untouched.
    rm->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    rm->SetRenderState(D3DRS_ZENABLE, FALSE);
    rm->SetRenderState(D3DRS_DEPTHBIAS, 0);
    rm->SetRenderState(D3DRS_FOGENABLE, FALSE);
    rm->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    rm->SetRenderState(D3DRS_ALPHABLENDENABLE, blendEnable ? TRUE : FALSE);
    rm->SetRenderState(D3DRS_SRCBLEND, srcBlend);
    rm->SetRenderState(D3DRS_DESTBLEND, destBlend);
    rm->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);

    // These factors add source * frame twice, giving 2 * source * frame. A source of 0x7F is about
    // 0.498, which scales the frame by about 0.996.
    if (srcBlend == D3DBLEND_DESTCOLOR && destBlend == D3DBLEND_SRCCOLOR) {
        // Modulate 2x: mid grey leaves the frame as it is, so low alpha fades
        // the colour towards it.
        rm->SetRenderState(D3DRS_TEXTUREFACTOR, (DWORD(alpha) << 24) | 0x7F7F7F);
        // Stage 0 yields texture times vertex colour, with texture alpha times the alpha argument
        // as the weight for stage 1.
        rm->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        rm->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        rm->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        rm->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        rm->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        rm->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        rm->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        rm->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        // Blends stage 0 with the grey factor by the current alpha. A white result at weight 0.25
        // gives 0.25 + 0.75 * 0.498 = 0.62, so the frame is scaled by about 1.25.
        rm->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
        // A stage whose colour is on needs its alpha on as well.
        rm->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        rm->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        rm->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        rm->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    } else {
        // Here the factor carries only alpha. Colour comes straight from the texture, and the
        // vertex colour takes part only in the branch above. An alpha of 128 on an opaque texel
        // gives about 0.5.
        rm->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(alpha) << 24);
        rm->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        rm->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        rm->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        rm->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        rm->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        rm->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        rm->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }

    CResourceManager::Instance()->SetTexture(0, texture);
    CResourceManager::Instance()->SetFVF(kRectFvf);
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetPixelShader(nullptr);
    CResourceManager::Instance()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(RectVertex));

    rm->PopStates();
}

void DrawTexturedRectAlpha(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, BYTE alpha,
        bool additive, bool blendEnable, D3DCOLOR color)
{
    // Additive adds the weighted texture to the frame; otherwise the two are cross-faded. The
    // source factor is never DESTCOLOR, so this path does not reach the modulate setup. With
    // blendEnable false, alpha has no visible effect and the texture replaces the frame.
    DrawTexturedRect(device, rect, texture, alpha, D3DBLEND_SRCALPHA, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA,
            blendEnable, color);
}

// Stretches the texture over width by height pixels from the screen's top left corner. It sets
// states without a push, so they are still set in the resource manager when it returns.
void DrwaRect(IDirect3DDevice9* device, int width, int height, IDirect3DBaseTexture9* texture)
{
    if (!device) return;
    QuadBuffers& buffers = GetQuadBuffers();

    // The same half-pixel shift as in DrawTexturedRect: a width of 800 spans -0.5 to 799.5.
    const float w = float(width) - 0.5f;
    const float h = float(height) - 0.5f;
    const QuadVertex vertices[4] = {
            {-0.5f, -0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
            {w, -0.5f, 0.0f, 1.0f, 1.0f, 0.0f},
            {-0.5f, h, 0.0f, 1.0f, 0.0f, 1.0f},
            {w, h, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    // The write has to come before GetBuffer: Lock(true) marks the system copy as changed, and
    // GetBuffer then copies it to the device.
    std::memcpy(buffers.vertices->Lock(true), vertices, sizeof(vertices));

    IDirect3DVertexBuffer9* vertexBuffer = buffers.vertices->GetBuffer();
    IDirect3DIndexBuffer9* indexBuffer = buffers.indices->GetBuffer();
    // Either pointer is null when its Direct3D buffer could not be created; leaving here skips the
    // draw before any state is changed.
    if (!vertexBuffer || !indexBuffer) return;

    CResourceManager::Instance()->SetStreamSource(0, vertexBuffer, buffers.vertices->GetOffset(), sizeof(QuadVertex));
    CResourceManager::Instance()->SetIndices(indexBuffer);
    CResourceManager::Instance()->SetFVF(kQuadFvf);
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetTexture(0, texture);
    CResourceManager::Instance()->SetTexture(1, nullptr);
    CResourceManager::Instance()->SetTexture(2, nullptr);

    CResourceManager* rm = CResourceManager::Instance();
    // The vertices carry no colour, so stage 0 passes the texture's colour and alpha through
    // unchanged.
    rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rm->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rm->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    rm->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    rm->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    for (DWORD stage = 1; stage <= 2; ++stage) {
        rm->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        rm->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }

    rm->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    rm->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rm->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rm->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Culling is off, so the quad is drawn whatever cull mode was set before.
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    rm->SetRenderState(D3DRS_ZENABLE, FALSE);
    rm->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    rm->SetRenderState(D3DRS_FOGENABLE, FALSE);
    rm->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    rm->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);

    // The draw below goes directly to the device, so the states set above are applied first.
    CResourceManager::Instance()->ApplyStates();
    device->DrawIndexedPrimitive(
            D3DPT_TRIANGLELIST, 0, 0, 4, buffers.indices->GetOffset() / buffers.indices->GetStride(), 2);
}

} // namespace DXUtil

// A full device reset cycle on a real device: pooled buffers and managed
// textures give back what a reset destroys, the device resets, and the next
// frame draws with them again.
#include "RenderCoreDevice.h"

#include "Graphics/BufferManager.h"
#include "Graphics/ManagedTexture.h"

#include <memory>

namespace {

// The field order is the one Direct3D fixes for these FVF flags: position with rhw, then the
// diffuse colour, then one pair of texture coordinates. That makes 16 + 4 + 8 = 28 bytes, the
// stride the pool size below relies on.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// Has to describe ScreenVertex field for field, so change the two together.
const DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Holds two quads and one set of indices for the whole test, filled once in SetUp. DrawFrame
// colours the render target, then draws it on the left and the managed texture on the right, so
// that running it again after a reset shows whether buffers and textures came back.
class DeviceResetTest : public RenderCoreDeviceTest {
protected:
    // A textured screen quad from x0 to x1 over the full height, in a pooled buffer.
    std::shared_ptr<CManagedVertexBuffer> Quad(float x0, float x1)
    {
        auto buffer = CVertexBufferManager::Instance()->CreateBuffer(
                4 * sizeof(ScreenVertex), kScreenFvf, 0, D3DPOOL_DEFAULT, false, "quad");
        // In Direct3D 9 pixel centres lie on whole coordinates, so each edge is moved by half a
        // pixel to line texels up with pixels. The left quad runs from -0.5 to 127.5 and covers
        // columns 0 to 127.
        const float b = float(kHeight) - 0.5f;
        const ScreenVertex quad[4] = {
                {x0 - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                {x1 - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                {x1 - 0.5f, b, 0, 1, 0xFFFFFFFF, 1, 1},
                {x0 - 0.5f, b, 0, 1, 0xFFFFFFFF, 0, 1},
        };
        // The only time the vertices are written. After a reset the test does not fill them again,
        // so the managed buffer has to bring them back itself.
        memcpy(buffer->Lock(true), quad, sizeof(quad));
        return buffer;
    }

    void DrawQuad(CManagedVertexBuffer& quad, CManagedIndexBuffer& indices, IDirect3DBaseTexture9* texture)
    {
        // GetBuffer runs in a statement of its own before the offsets are read, because the order
        // in which a call's arguments are evaluated is not fixed.
        ASSERT_NE(quad.GetBuffer(), nullptr);
        ASSERT_NE(indices.GetBuffer(), nullptr);
        m_pDevice->SetStreamSource(0, quad.GetBuffer(), quad.GetOffset(), quad.GetStride());
        m_pDevice->SetIndices(indices.GetBuffer());
        m_pDevice->SetFVF(kScreenFvf);
        m_pDevice->SetTexture(0, texture);
        // The stream offset already points at this quad's first vertex, so the base vertex is 0.
        // The index offset is in bytes and is divided by the stride to give a start index: 24
        // bytes at 2 bytes an index would be index 12.
        EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(
                          D3DPT_TRIANGLELIST, 0, 0, 4, indices.GetOffset() / indices.GetStride(), 2),
                D3D_OK);
    }

    void FillRenderTarget(IDirect3DTexture9* target, D3DCOLOR color)
    {
        // Both getters hand out a reference, which is released below. One left over would keep a
        // default-pool surface alive and make the later reset fail.
        IDirect3DSurface9* surface = nullptr;
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
        m_pDevice->GetRenderTarget(0, &back);
        m_pDevice->SetRenderTarget(0, surface);
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
        // The back buffer has to be the target again before DrawFrame clears and draws.
        m_pDevice->SetRenderTarget(0, back);
        SafeRelease(surface);
        SafeRelease(back);
    }

    // Left half from the render target, right half from the managed texture.
    void DrawFrame(CManagedTexture& target, CManagedTexture& picture, D3DCOLOR targetColor)
    {
        ASSERT_NE(target.GetTexture(), nullptr);
        // Coloured anew for each frame, since a reset destroys the contents of a default-pool
        // render target. It comes before the clear and the scene because it switches targets.
        FillRenderTarget(target.GetTexture(), targetColor);
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
        m_pDevice->BeginScene();
        rm->PushStates();
        rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        rm->SetRenderState(D3DRS_ZENABLE, FALSE);
        rm->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Takes the texel alone, so the quads' diffuse colour does not matter and the pixels equal
        // the textures' colours.
        rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        rm->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        DrawQuad(*left, *indices, target.GetTexture());
        DrawQuad(*right, *indices, picture.GetTexture());
        rm->PopStates();
        m_pDevice->EndScene();
        // Drops the device's reference to the last texture bound, so that it does not hold on to
        // it past the frame.
        m_pDevice->SetTexture(0, nullptr);
        ReadBack();
    }

    void SetUp() override
    {
        RenderCoreDeviceTest::SetUp();
        // The base class has to make the device first. The order of the two quads matters as well:
        // the test later expects left at offset 0 and right straight after it.
        left = Quad(0.0f, 128.0f);
        right = Quad(128.0f, 256.0f);
        indices = CIndexBufferManager::Instance()->CreateBuffer(
                6 * sizeof(WORD), D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "quad indices");
        // Two triangles that share the diagonal from corner 0 to corner 2. The numbers count from
        // the quad's own first vertex, so both quads can use the same six indices.
        const WORD order[6] = {0, 1, 2, 0, 2, 3};
        memcpy(indices->Lock(true), order, sizeof(order));
    }

    void TearDown() override
    {
        // The buffers are dropped while the base class still has its device.
        left.reset();
        right.reset();
        indices.reset();
        RenderCoreDeviceTest::TearDown();
    }

    std::shared_ptr<CManagedVertexBuffer> left, right;
    std::shared_ptr<CManagedIndexBuffer> indices;
};

TEST_F(DeviceResetTest, BuffersAndTexturesSurviveAFullResetCycle)
{
    CManagedTexture* target = new CManagedTexture(256, 256, 1, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    CManagedTexture* picture = new CManagedTexture(64, 64, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    // A managed texture starts with no holders and deletes itself on its last Release. These
    // AddRefs are the test's own hold, given back at the end with Release and not with delete.
    target->AddRef();
    picture->AddRef();
    ASSERT_NE(picture->GetTexture(), nullptr);
    // Filled this once only. The same green after the reset shows that the managed pool kept the
    // texels.
    FillTexture(picture->GetTexture(), D3DCOLOR_XRGB(0, 200, 0));

    DrawFrame(*target, *picture, D3DCOLOR_XRGB(220, 0, 0));
    EXPECT_TRUE(Near(Pixel(64, 128), {220, 0, 0})) << "left: the render target";
    EXPECT_TRUE(Near(Pixel(192, 128), {0, 200, 0})) << "right: the managed texture";
    EXPECT_EQ(left->GetBuffer(), right->GetBuffer()) << "both quads share one pool";

    // Read after a frame has been drawn, when the shared pool exists and is counted.
    const int vertexMemory = rm->GetVertexBufferMemory();
    IDirect3DTexture9* managedBefore = picture->GetTexture();
    // DrawQuad leaves the buffers bound. The device's references would keep the default-pool
    // buffers alive and the reset would be refused.
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetIndices(nullptr);

    // Direct3D refuses to reset while a default-pool resource lives, so a
    // successful reset shows that every one of them was given back.
    ASSERT_TRUE(Reset());
    // The reset leaves both managed buffers without valid placement. Drawing the next frame has to
    // place them again.
    EXPECT_FALSE(left->IsCurrent());
    EXPECT_FALSE(indices->IsCurrent());
    EXPECT_EQ(rm->GetVertexBufferMemory(), vertexMemory - 140000) << "the pool's 5000 vertices of 28 bytes";
    EXPECT_EQ(picture->GetTexture(), managedBefore) << "a managed-pool texture stays";

    // A different colour from the first frame's, so leftover contents of the old target could not
    // pass.
    DrawFrame(*target, *picture, D3DCOLOR_XRGB(230, 230, 0));
    EXPECT_TRUE(Near(Pixel(64, 128), {230, 230, 0})) << "left: the render target made again";
    EXPECT_TRUE(Near(Pixel(192, 128), {0, 200, 0})) << "right: the managed texture kept its texels";
    // The pools fill in drawing order: left comes first at offset 0, right follows after four
    // vertices of 28 bytes, at 112.
    EXPECT_EQ(left->GetOffset(), 0u);
    EXPECT_EQ(right->GetOffset(), 4 * sizeof(ScreenVertex));
    EXPECT_EQ(rm->GetVertexBufferMemory(), vertexMemory);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    target->Release();
    picture->Release();
}

TEST_F(DeviceResetTest, ManagedTextureIsMadeOnceWithOneLevelAndCountsItsHolders)
{
    // Raises a flag from its destructor, so the test can see the moment of deletion without
    // touching the freed object. It asks for five levels, which the level count below is checked
    // against.
    struct Probe : CManagedTexture {
        explicit Probe(bool* deleted) : CManagedTexture(32, 32, 5, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED), flag(deleted)
        { }
        ~Probe() override { *flag = true; }
        bool* flag;
    };
    bool deleted = false;
    Probe* texture = new Probe(&deleted);
    EXPECT_EQ(texture->GetCreateResult(), 0) << "nothing made before the first use";
    texture->AddRef();
    texture->AddRef();
    IDirect3DTexture9* made = texture->GetTexture();
    ASSERT_NE(made, nullptr);
    // One level, although the constructor was given five.
    EXPECT_EQ(made->GetLevelCount(), 1u);
    EXPECT_EQ(texture->GetTexture(), made);
    EXPECT_EQ(texture->GetCreateResult(), D3D_OK);
    // Two holders were added, so this release must leave the object alive and only the second may
    // delete it.
    texture->Release();
    EXPECT_FALSE(deleted);
    texture->Release();
    EXPECT_TRUE(deleted) << "the last holder's release deletes it";

    // A size of 0 x 0 cannot be created. The failure shows as a null texture and stays readable
    // through GetCreateResult, and the object is still released in the usual way.
    CManagedTexture* broken = new CManagedTexture(0, 0, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    broken->AddRef();
    EXPECT_EQ(broken->GetTexture(), nullptr);
    EXPECT_TRUE(FAILED(broken->GetCreateResult()));
    broken->Release();
}

} // namespace

// The render-state cache owning the device, as in the player: what a draw reads
// besides the states (textures, streams, indices, shaders, vertex input,
// constants, transforms, the material) reaches the device only when it changes
// what the device holds, nothing is assumed after a reset, and states reach the
// device only as the net change at the next draw; on the recording fake device,
// and on a real one a reset that leaves no reference behind and the draws from
// memory, which unset the device's stream 0 and indices.
#include <gtest/gtest.h>

#include "FakeDevice.h"
#include "RenderCoreDevice.h"

#include "Graphics/ResourceManager.h"

#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Calls;

class BindingCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rm = CResourceManager::Instance();
        rm->SetDevice(&device);
        rm->SetDeviceOwned(true);
        device.Forget();
    }
    void TearDown() override
    {
        rm->SetDeviceOwned(false);
        rm->SetRedundantStatesPassed(false);
        rm->SetDevice(nullptr);
    }

    size_t Sent(const std::string& prefix) const { return device.CountCalls(prefix); }

    FakeDevice device;
    CResourceManager* rm = nullptr;
};

// Stand-ins the fake only tells apart by address.
template <class Interface> Interface* Object(int n)
{
    return reinterpret_cast<Interface*>(uintptr_t(0x1000 * n));
}

TEST_F(BindingCacheTest, EachKindReachesTheDeviceOnlyWhenItChangesAndAgainAfterAReset)
{
    static const float kOne[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static const float kTwo[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    D3DXMATRIX first, second;
    D3DXMatrixTranslation(&first, 1.0f, 2.0f, 3.0f);
    D3DXMatrixScaling(&second, 2.0f, 2.0f, 2.0f);
    D3DMATERIAL9 dull = {}, shiny = {};
    shiny.Power = 20.0f;
    FakeVertexBuffer* vertices = nullptr;
    FakeIndexBuffer* indices = nullptr;
    rm->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, reinterpret_cast<IDirect3DVertexBuffer9**>(&vertices));
    rm->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, reinterpret_cast<IDirect3DIndexBuffer9**>(&indices));
    device.Forget();

    // Each kind: its call's name, a set of one value and a set of another.
    const struct {
        const char* call;
        std::function<void(CResourceManager*)> one, other;
    } kinds[] = {
            {"SetTexture(3,", [](CResourceManager* c) { c->SetTexture(3, Object<IDirect3DBaseTexture9>(1)); },
                    [](CResourceManager* c) { c->SetTexture(3, nullptr); }},
            {"SetStreamSource(1,", [&](CResourceManager* c) { c->SetStreamSource(1, vertices, 0, 16); },
                    [&](CResourceManager* c) { c->SetStreamSource(1, vertices, 32, 16); }},
            {"SetIndices(", [&](CResourceManager* c) { c->SetIndices(indices); },
                    [](CResourceManager* c) { c->SetIndices(nullptr); }},
            {"SetVertexShader(", [](CResourceManager* c) { c->SetVertexShader(Object<IDirect3DVertexShader9>(2)); },
                    [](CResourceManager* c) { c->SetVertexShader(nullptr); }},
            {"SetPixelShader(", [](CResourceManager* c) { c->SetPixelShader(Object<IDirect3DPixelShader9>(3)); },
                    [](CResourceManager* c) { c->SetPixelShader(nullptr); }},
            {"SetVertexShaderConstantF(4,", [](CResourceManager* c) { c->SetVertexShaderConstantF(4, kOne, 2); },
                    [](CResourceManager* c) { c->SetVertexShaderConstantF(4, kTwo, 2); }},
            {"SetPixelShaderConstantF(0,", [](CResourceManager* c) { c->SetPixelShaderConstantF(0, kOne, 2); },
                    [](CResourceManager* c) { c->SetPixelShaderConstantF(0, kTwo, 2); }},
            {"SetTransform(256,", [&](CResourceManager* c) { c->SetTransform(D3DTS_WORLD, &first); },
                    [&](CResourceManager* c) { c->SetTransform(D3DTS_WORLD, &second); }},
            {"SetMaterial(", [&](CResourceManager* c) { c->SetMaterial(&dull); },
                    [&](CResourceManager* c) { c->SetMaterial(&shiny); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.call);
        kind.one(rm);
        kind.one(rm);
        EXPECT_EQ(Sent(kind.call), 1u) << "the repeat is dropped";
        kind.other(rm);
        kind.one(rm);
        EXPECT_EQ(Sent(kind.call), 3u) << "each change is sent";
        // A reset gives the device its defaults: the cache assumes nothing.
        rm->SetDevice(&device);
        kind.one(rm);
        EXPECT_EQ(Sent(kind.call), 4u) << "the first set after a reset is sent";
        // Not owning the device (code that also calls it directly, the benchmark's bypassed run) sends repeats.
        rm->SetRedundantStatesPassed(true);
        kind.one(rm);
        rm->SetRedundantStatesPassed(false);
        kind.one(rm);
        EXPECT_EQ(Sent(kind.call), 6u);
        rm->SetDeviceOwned(true);
    }
    // The transform's own cached matrix again is a request to send it (a new near-plane scale makes it).
    rm->SetTransform(D3DTS_WORLD, rm->GetTransform(D3DTS_WORLD));
    EXPECT_EQ(Sent("SetTransform(256,"), 7u);
    vertices->Release();
    indices->Release();
}

TEST_F(BindingCacheTest, ADeclarationAndAnFVFReplaceEachOther)
{
    IDirect3DVertexDeclaration9* declaration = Object<IDirect3DVertexDeclaration9>(4);
    rm->SetFVF(D3DFVF_XYZ);
    rm->SetVertexDeclaration(declaration);
    rm->SetVertexDeclaration(declaration);
    rm->SetFVF(D3DFVF_XYZ);
    rm->SetFVF(D3DFVF_XYZ);
    rm->SetVertexDeclaration(declaration);
    EXPECT_EQ(device.calls, Calls({"SetFVF(2)", "SetVertexDeclaration(#4000)", "SetFVF(2)", "SetVertexDeclaration(#4000)"}));
}

TEST_F(BindingCacheTest, ConstantsAreComparedRegisterByRegister)
{
    const float a[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    rm->SetVertexShaderConstantF(0, a, 3);
    rm->SetVertexShaderConstantF(1, a + 4, 2); // registers 1 and 2 hold these already
    EXPECT_EQ(Sent("SetVertexShaderConstantF("), 1u);
    rm->SetVertexShaderConstantF(2, a, 2); // register 3 was never set
    EXPECT_EQ(Sent("SetVertexShaderConstantF("), 2u);
    rm->SetVertexShaderConstantF(3, a + 4, 1); // what that last set gave register 3
    EXPECT_EQ(Sent("SetVertexShaderConstantF("), 2u);
    // Past the cached registers every set is sent, and one that reaches past them forgets what it covers.
    rm->SetVertexShaderConstantF(CResourceManager::ConstantRegisterCount, a, 1);
    rm->SetVertexShaderConstantF(CResourceManager::ConstantRegisterCount, a, 1);
    rm->SetVertexShaderConstantF(CResourceManager::ConstantRegisterCount - 1, a, 2);
    rm->SetVertexShaderConstantF(CResourceManager::ConstantRegisterCount - 1, a, 1);
    EXPECT_EQ(Sent("SetVertexShaderConstantF("), 6u);
    // Vertex and pixel constants are two banks.
    rm->SetPixelShaderConstantF(0, a, 3);
    EXPECT_EQ(Sent("SetPixelShaderConstantF("), 1u);
}

// A state that a drawing step changes and its pop gives back never reaches the device; the next draw's
// ApplyStates sends only what differs from the device, render states first, then stage and sampler states.
TEST_F(BindingCacheTest, StatesReachTheDeviceAsTheNetChangeAtTheNextDraw)
{
    rm->PushStates();
    rm->SetRenderState(D3DRS_FOGENABLE, TRUE);
    rm->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    EXPECT_TRUE(device.calls.empty()) << "nothing before the draw";
    EXPECT_EQ(rm->GetRenderState(D3DRS_FOGENABLE), DWORD(TRUE)) << "the cache answers with what was asked";
    rm->ApplyStates();
    EXPECT_EQ(device.calls, Calls({"SetRenderState(28,1)", "SetTextureStageState(0,1,7)", "SetSamplerState(1,5,2)"}));
    rm->PopStates();
    device.Forget();

    // The next object sets the same states: only what differs reaches the device.
    rm->PushStates();
    rm->SetRenderState(D3DRS_FOGENABLE, TRUE);
    rm->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    rm->SetRenderState(D3DRS_ZENABLE, FALSE);
    rm->SetRenderState(D3DRS_ZENABLE, TRUE);
    rm->ApplyStates();
    EXPECT_EQ(device.calls, Calls({"SetTextureStageState(0,1,4)"})) << "the pop's restore of the stage only";
    rm->PopStates();
    rm->ApplyStates();
    EXPECT_EQ(device.renderStates[D3DRS_FOGENABLE], DWORD(FALSE));
    EXPECT_EQ(device.samplerStates[1][D3DSAMP_MAGFILTER], DWORD(D3DTEXF_POINT));

    // A reset drops what was waiting: the device has its defaults and the cache reads them again.
    rm->SetRenderState(D3DRS_LIGHTING, FALSE);
    rm->SetDevice(&device);
    device.Forget();
    rm->ApplyStates();
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(rm->GetRenderState(D3DRS_LIGHTING), DWORD(TRUE));

    // Giving up the device sends what is waiting.
    rm->SetRenderState(D3DRS_LIGHTING, FALSE);
    rm->SetDeviceOwned(false);
    EXPECT_EQ(device.calls, Calls({"SetRenderState(137,0)"}));
}

class BindingCacheDeviceTest : public RenderCoreDeviceTest { };

// After a reset the device holds nothing, so the cache must send the same bindings again; at the end everything is
// unbound through the cache and the device's reference count comes back to 0 (RealDevice checks it).
TEST_F(BindingCacheDeviceTest, BindingsAreSentAgainAfterAResetAndLeaveNoReferenceBehind)
{
    rm->SetDeviceOwned(true);
    IDirect3DTexture9* texture = SolidTexture(D3DCOLOR_XRGB(10, 20, 30));
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    auto bind = [&] {
        rm->SetTexture(0, texture);
        rm->SetStreamSource(0, vertices, 0, 16);
        rm->SetIndices(indices);
    };
    auto bound = [&]() -> ::testing::AssertionResult {
        IDirect3DBaseTexture9* t = nullptr;
        IDirect3DVertexBuffer9* v = nullptr;
        IDirect3DIndexBuffer9* i = nullptr;
        UINT offset = 0, stride = 0;
        m_pDevice->GetTexture(0, &t);
        m_pDevice->GetStreamSource(0, &v, &offset, &stride);
        m_pDevice->GetIndices(&i);
        const bool all = t == texture && v == vertices && i == indices;
        SafeRelease(t);
        SafeRelease(v);
        SafeRelease(i);
        return all ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the device lacks a binding";
    };
    bind();
    EXPECT_TRUE(bound());
    rm->SetTexture(0, nullptr);
    rm->SetStreamSource(0, nullptr, 0, 0);
    rm->SetIndices(nullptr);
    ASSERT_TRUE(Reset());
    bind();
    EXPECT_TRUE(bound()) << "after the reset";
    ASSERT_TRUE(Reset()) << "a reset with managed resources bound";
    bind();
    EXPECT_TRUE(bound()) << "after a reset that found them bound";
    rm->SetTexture(0, nullptr);
    rm->SetStreamSource(0, nullptr, 0, 0);
    rm->SetIndices(nullptr);
    rm->SetDeviceOwned(false);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
}

// A draw from memory unsets the device's stream 0, and an indexed one its indices too: the same buffers set again
// afterwards must reach the device (the player's pooled index buffer was dropped as a repeat after the loading
// screen's indexed draw from memory, and nothing it drew showed).
TEST_F(BindingCacheDeviceTest, BindingsAreSentAgainAfterADrawFromMemory)
{
    rm->SetDeviceOwned(true);
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    auto deviceHolds = [&](bool wantIndices) -> ::testing::AssertionResult {
        IDirect3DVertexBuffer9* v = nullptr;
        IDirect3DIndexBuffer9* i = nullptr;
        UINT offset = 0, stride = 0;
        m_pDevice->GetStreamSource(0, &v, &offset, &stride);
        m_pDevice->GetIndices(&i);
        const bool held = v == vertices && (!wantIndices || i == indices);
        SafeRelease(v);
        SafeRelease(i);
        return held ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the device lacks a binding";
    };
    const float triangle[3][4] = {{0, 0, 0.5f, 1}, {8, 0, 0.5f, 1}, {0, 8, 0.5f, 1}};
    const WORD order[3] = {0, 1, 2};
    rm->SetFVF(D3DFVF_XYZRHW);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    struct Case {
        const char* what;
        bool indexed;
    };
    for (const Case& c : {Case {"a draw from memory", false}, Case {"an indexed draw from memory", true}}) {
        SCOPED_TRACE(c.what);
        rm->SetStreamSource(0, vertices, 0, 16);
        rm->SetIndices(indices);
        EXPECT_TRUE(deviceHolds(true));
        const HRESULT hr = c.indexed
                ? rm->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 3, 1, order, D3DFMT_INDEX16, triangle, 16)
                : rm->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16);
        EXPECT_EQ(hr, D3D_OK);
        rm->SetStreamSource(0, vertices, 0, 16);
        rm->SetIndices(indices);
        EXPECT_TRUE(deviceHolds(c.indexed)) << "the same buffers set again after the draw";
    }
    m_pDevice->EndScene();
    rm->SetStreamSource(0, nullptr, 0, 0);
    rm->SetIndices(nullptr);
    rm->SetDeviceOwned(false);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
}

} // namespace

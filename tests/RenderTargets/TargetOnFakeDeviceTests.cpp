// Render-to-texture targets on a fake device whose answers the test chooses: a device that wants power-of-two
// textures, one that refuses the screen's depth format (the D16 fallback) and the clear of a depth surface with
// stencil. The fake hands out textures and surfaces of its own; only D3DX's format check asks the real Direct3D.
#include <gtest/gtest.h>

#include "FakeDevice.h"
#include "Graphics/RenderToTexture/DepthStencilCache.h"
#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Graphics/ResourceManager.h"
#include "LogCapture.h"
#include "RequiredDevices.h"

#include <memory>
#include <set>

using TestSupport::LogCapture;

namespace {

// The COM plumbing every fake resource shares: a reference count that deletes at zero, no private data.
#define FAKE_RESOURCE_COMMON                                                                                           \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override                                          \
    {                                                                                                                  \
        *object = nullptr;                                                                                             \
        return E_NOINTERFACE;                                                                                          \
    }                                                                                                                  \
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }                                                     \
    ULONG STDMETHODCALLTYPE Release() override                                                                         \
    {                                                                                                                  \
        const ULONG refs = --m_refs;                                                                                   \
        if (refs == 0) delete this;                                                                                    \
        return refs;                                                                                                   \
    }                                                                                                                  \
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }                            \
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; }       \
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }                   \
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }                                 \
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }                                                 \
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }                                                      \
    void STDMETHODCALLTYPE PreLoad() override { }                                                                      \
    ULONG m_refs = 1;

// A surface that only describes itself; the live count finds leaks.
class FakeSurface final : public IDirect3DSurface9 {
public:
    // Adds itself to the caller's live count and takes itself out when destroyed. The counter must
    // outlive the surface, since the pointer is written to in the destructor.
    FakeSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, int* live) : m_live(live)
    {
        m_desc.Width = width;
        m_desc.Height = height;
        m_desc.Format = format;
        m_desc.Usage = usage;
        m_desc.Type = D3DRTYPE_SURFACE;
        m_desc.Pool = D3DPOOL_DEFAULT;
        ++*m_live;
    }
    ~FakeSurface() { --*m_live; }

    // The reference count starts at one, held by whoever made the object with new. Release deletes
    // the object, so it has to live on the heap.
    FAKE_RESOURCE_COMMON
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override
    {
        *desc = m_desc;
        return D3D_OK;
    }
    // There are no pixels behind the surface, so locking and device contexts are refused.
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRect() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDC(HDC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }

private:
    D3DSURFACE_DESC m_desc = {};
    // Points at the counter of the device that made the surface; not owned.
    int* m_live;
};

// A one-level texture whose level is a FakeSurface.
class FakeTexture final : public IDirect3DTexture9 {
public:
    // The texture is not counted itself. Its level is, so a leaked texture shows up as one live
    // surface.
    FakeTexture(UINT width, UINT height, D3DFORMAT format, DWORD usage, int* live)
        : m_level(new FakeSurface(width, height, format, usage, live))
    {
    }
    // Drops the texture's own reference. A level that someone else still holds outlives the
    // texture and stays in the count.
    ~FakeTexture() { m_level->Release(); }

    FAKE_RESOURCE_COMMON
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetLOD() override { return 0; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return E_NOTIMPL; }
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
    void STDMETHODCALLTYPE GenerateMipSubLevels() override { }
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override
    {
        // There is one level, so any other index is an invalid call, here and in GetSurfaceLevel.
        return level == 0 ? m_level->GetDesc(desc) : D3DERR_INVALIDCALL;
    }
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override
    {
        if (level != 0) return D3DERR_INVALIDCALL;
        // The caller gets a reference of its own and must release it, as COM requires.
        m_level->AddRef();
        *surface = m_level;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) override { return E_NOTIMPL; }

private:
    // Owned through the reference the surface was created with.
    FakeSurface* m_level;
};

// The recording fake device with what a render target needs: a back buffer and depth surface of the test's size and
// formats, power-of-two texture caps when asked, depth formats it refuses, and the clears it was given.
class TargetDevice : public FakeDevice {
public:
    // Both screen surfaces count as live, so a new device starts at 2. Their constructors write to
    // liveSurfaces, which is declared before them and is therefore already zero; moving it below
    // them would reset the count after it was raised.
    TargetDevice(UINT width, UINT height, D3DFORMAT depthFormat, IDirect3D9* direct3d)
        : m_direct3d(direct3d),
          m_backBuffer(new FakeSurface(width, height, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, &liveSurfaces)),
          m_depth(new FakeSurface(width, height, depthFormat, D3DUSAGE_DEPTHSTENCIL, &liveSurfaces))
    {
        viewport = {0, 0, width, height, 0.0f, 1.0f};
    }
    // Gives back the references from creation. The current target and depth pointers hold none and
    // need no release.
    ~TargetDevice()
    {
        m_backBuffer->Release();
        m_depth->Release();
    }

    // Read each time the caps are asked for, so a test can switch it after construction, but
    // before it creates the target.
    bool pow2Only = false;
    // CreateDepthStencilSurface turns these formats down; empty means that each one is accepted.
    std::set<D3DFORMAT> refusedDepthFormats;
    // One entry for each Clear call, in order.
    std::vector<DWORD> clearFlags;
    // Surfaces alive now, including the two of the screen and the levels of textures.
    int liveSurfaces = 0;

    // Starts from the base class's caps and replaces what the size and format choices depend on.
    // The texture caps are overwritten whole, so no other flag from the base remains.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override
    {
        FakeDevice::GetDeviceCaps(caps);
        caps->DeviceType = D3DDEVTYPE_HAL;
        caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
        caps->TextureCaps = pow2Only ? D3DPTEXTURECAPS_POW2 : 0;
        return D3D_OK;
    }
    // D3DX's texture check asks the adapter whether the format can be a render-target texture.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3d) override
    {
        // The caller releases what it is given, so the fixture's interface needs a further
        // reference.
        m_direct3d->AddRef();
        *direct3d = m_direct3d;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override
    {
        *params = {};
        params->AdapterOrdinal = D3DADAPTER_DEFAULT;
        params->DeviceType = D3DDEVTYPE_HAL;
        return D3D_OK;
    }
    // The mode comes from the real adapter, so it has nothing to do with the size of the fake back
    // buffer.
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT, D3DDISPLAYMODE* mode) override
    {
        return m_direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, mode);
    }
    // Makes any size asked for, even when pow2Only is set. A wrong size is thus not refused here
    // but shows in the texture's description.
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL,
            IDirect3DTexture9** texture, HANDLE*) override
    {
        *texture = new FakeTexture(width, height, format, usage, &liveSurfaces);
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
            D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9** surface, HANDLE*) override
    {
        // D3DERR_NOTAVAILABLE is 8876086a in hexadecimal, the code the fallback test looks for in
        // the log.
        if (refusedDepthFormats.count(format)) return D3DERR_NOTAVAILABLE;
        *surface = new FakeSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL, &liveSurfaces);
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override
    {
        if (index != 0) return D3DERR_NOTFOUND;
        // The getters add a reference for the caller although the device holds none itself, so a
        // caller that forgets to release leaves a surface in the live count.
        m_target->AddRef();
        *surface = m_target;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override
    {
        // The first render target cannot be null, and this device has no further ones.
        if (index != 0 || !surface) return D3DERR_INVALIDCALL;
        m_target = surface;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** surface) override
    {
        // With no depth surface set, the answer is an error and the out pointer stays untouched,
        // so a caller has to look at the result.
        if (!m_depthTarget) return D3DERR_NOTFOUND;
        m_depthTarget->AddRef();
        *surface = m_depthTarget;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* surface) override
    {
        // Null is accepted here, unlike for the render target, and means drawing without depth.
        m_depthTarget = surface;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR, float, DWORD) override
    {
        // Nothing is cleared; the flags are kept for the tests to compare.
        clearFlags.push_back(flags);
        return D3D_OK;
    }

    // These accessors add no reference, so their results are for comparing and must not be
    // released.
    IDirect3DSurface9* CurrentTarget() const { return m_target; }
    IDirect3DSurface9* CurrentDepth() const { return m_depthTarget; }
    IDirect3DSurface9* BackBuffer() const { return m_backBuffer; }

private:
    // Borrowed from the fixture, which releases it after the device is gone.
    IDirect3D9* m_direct3d;
    IDirect3DSurface9* m_backBuffer;
    IDirect3DSurface9* m_depth;
    // What the device draws into now; it holds no reference, like the test's own bookkeeping.
    IDirect3DSurface9* m_target = m_backBuffer;
    // Like m_target, this is initialised from a member declared above it. Moving either pointer
    // before its surface would copy an unset value.
    IDirect3DSurface9* m_depthTarget = m_depth;
};

// Installs a TargetDevice in the resource manager and checks after each test that nothing was
// leaked. Tests call MakeDevice first, then change the device's public settings and create targets
// on it.
class TargetOnFakeDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real interface is needed for D3DX's queries about formats; no real device is made
        // from it.
        m_direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!m_direct3d) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no Direct3D 9 for D3DX's format check";
    }
    void TearDown() override
    {
        // A test that was skipped made no device, so there is nothing to count.
        if (fake) {
            // The manager and the cache let go of the device first. Surfaces still in the cache
            // would otherwise add to the live count.
            CResourceManager::Instance()->SetDevice(nullptr);
            DepthStencilCache::Clear();
            // The one reference left is the one the device was born with. The unique_ptr deletes
            // the device whatever the count says, so a leak has to be checked here.
            EXPECT_EQ(1u, fake->refs) << "every target gave its device reference back";
            EXPECT_EQ(2, fake->liveSurfaces) << "only the back buffer and the screen's depth surface are left";
            fake.reset();
        }
        // Comes after the fake device is destroyed, because that borrows this interface.
        if (m_direct3d) m_direct3d->Release();
    }

    // Replaces any earlier device and deletes it at once, so the manager and the cache must have
    // let go of the old one before this is called again.
    void MakeDevice(UINT width, UINT height, D3DFORMAT depthFormat)
    {
        fake.reset(new TargetDevice(width, height, depthFormat, m_direct3d));
        CResourceManager::Instance()->SetDevice(fake.get());
    }

    IDirect3D9* m_direct3d = nullptr;
    std::unique_ptr<TargetDevice> fake;
};

// Each size is rounded by itself, so width and height may go in different directions: 1500 goes up
// to 2048 and 700 down to 512.
TEST_F(TargetOnFakeDevice, APowerOfTwoDeviceGetsTheNearestPowersOfTwo)
{
    const struct {
        UINT width, height; // 0: the screen's
        UINT expectedWidth, expectedHeight;
    } cases[] = {
            {0, 0, 1024, 1024}, // the 1280 x 1024 screen
            {1500, 700, 2048, 512},
            {512, 256, 512, 256},
    };
    MakeDevice(1280, 1024, D3DFMT_D24S8);
    // Must be set before Create, which chooses the size.
    fake->pow2Only = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        LogCapture log;
        CRenderToTexture target;
        ASSERT_EQ(S_OK, target.Create(fake.get(), false, c.width, c.height));
        EXPECT_EQ(c.expectedWidth, target.GetWidth());
        EXPECT_EQ(c.expectedHeight, target.GetHeight());
        D3DSURFACE_DESC desc = {};
        ASSERT_NE(nullptr, target.GetTexture());
        // Checks the texture itself as well as the size the target reports, as the two could
        // differ.
        target.GetTexture()->GetLevelDesc(0, &desc);
        EXPECT_EQ(c.expectedWidth, desc.Width);
        EXPECT_EQ(c.expectedHeight, desc.Height);
        EXPECT_EQ(c.expectedWidth, target.GetViewport().Width);
        EXPECT_EQ(c.expectedHeight, target.GetViewport().Height);
        // The target should round before it asks, so that no correction of its request gets
        // logged.
        EXPECT_EQ(0u, log.Count("adjusting params")) << "the first request is already the right size";
    }

    // A device that takes any size keeps the one asked for.
    fake->pow2Only = false;
    // The same 1500 x 700 as above, now kept, which shows that the rounding came from the caps.
    CRenderToTexture target;
    ASSERT_EQ(S_OK, target.Create(fake.get(), false, 1500, 700));
    EXPECT_EQ(1500u, target.GetWidth());
    EXPECT_EQ(700u, target.GetHeight());
}

// Follows the fallback from the refused format to D16, through the binding and the clear, and then
// the case where D16 is refused too.
TEST_F(TargetOnFakeDevice, ADeviceRefusingTheScreensDepthFormatGetsD16WithoutStencil)
{
    MakeDevice(640, 480, D3DFMT_D24S8);
    fake->refusedDepthFormats = {D3DFMT_D24S8};
    LogCapture log;
    CRenderToTexture target;
    ASSERT_EQ(S_OK, target.Create(fake.get(), true, 256, 256));
    EXPECT_TRUE(log.Contains("RenderToTexture:  creating depth buffer 256 x 256 x D3DFMT_D24S8... error 8876086a"));
    EXPECT_TRUE(log.Contains("RenderToTexture:  creating depth buffer 256 x 256 x D3DFMT_D16... real params 256 x 256"));
    ASSERT_NE(nullptr, target.GetDepthSurface());
    D3DSURFACE_DESC desc = {};
    target.GetDepthSurface()->GetDesc(&desc);
    // The surface's own description is read, since the log alone would not prove which format was
    // made.
    EXPECT_EQ(D3DFMT_D16, desc.Format);

    ASSERT_EQ(S_OK, target.Begin(true));
    EXPECT_NE(fake->BackBuffer(), fake->CurrentTarget());
    // Begin must bind the target's depth surface together with its texture, or drawing would test
    // against the screen's depth.
    EXPECT_EQ(target.GetDepthSurface(), fake->CurrentDepth());
    ASSERT_EQ(1u, fake->clearFlags.size());
    // Direct3D refuses a stencil clear on a depth format without stencil, so the flag must follow
    // the format really made and not the one asked for.
    EXPECT_EQ(DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), fake->clearFlags[0]) << "D16 has no stencil to clear";
    ASSERT_EQ(S_OK, target.End());
    // End puts the screen's back buffer in place again.
    EXPECT_EQ(fake->BackBuffer(), fake->CurrentTarget());

    // Neither format: the target is not made, and says where.
    CRenderToTexture none;
    // The first target stays alive, but the new one has another size, so it cannot share that
    // depth surface and has to ask the device.
    fake->refusedDepthFormats = {D3DFMT_D24S8, D3DFMT_D16};
    EXPECT_TRUE(FAILED(none.Create(fake.get(), true, 128, 128)));
    EXPECT_FALSE(none.IsCreated());
    EXPECT_TRUE(log.Contains("Error in src/Graphics/RenderToTexture, line 333"));
}

// Covers the three ways to the clear flags: depth with stencil, depth without it, and no depth at
// all. In the last case the screen has a stencil, yet the target does not use it, so just the
// colour is cleared.
TEST_F(TargetOnFakeDevice, ClearsTheStencilOnlyWhereTheDepthSurfaceHasOne)
{
    const struct {
        D3DFORMAT depth;
        bool useDepth;
        DWORD flags;
    } cases[] = {
            {D3DFMT_D24S8, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL},
            {D3DFMT_D24X8, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
            {D3DFMT_D24S8, false, D3DCLEAR_TARGET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << GetD3DFormatName(c.depth) << (c.useDepth ? " used" : " unused"));
        // From the second case on, an old device is still installed. Cached surfaces point to its
        // live counter, so they must be gone before MakeDevice deletes it.
        if (fake) {
            CResourceManager::Instance()->SetDevice(nullptr);
            DepthStencilCache::Clear();
        }
        MakeDevice(320, 240, c.depth);
        {
            // Destroyed at the end of the inner scope, so that the reference check below sees the
            // device without the target.
            CRenderToTexture target;
            ASSERT_EQ(S_OK, target.Create(fake.get(), c.useDepth, 0, 0));
            ASSERT_EQ(S_OK, target.Begin(true));
            ASSERT_EQ(S_OK, target.End());
            // The second round asks for no clear and must add no entry to the recorded flags.
            ASSERT_EQ(S_OK, target.Begin(false));
            ASSERT_EQ(S_OK, target.End());
        }
        ASSERT_EQ(1u, fake->clearFlags.size()) << "only the clearing Begin clears";
        EXPECT_EQ(c.flags, fake->clearFlags[0]);
        // The manager still has the device at this point, so a count of one also shows that it
        // holds no reference of its own.
        EXPECT_EQ(1u, fake->refs);
    }
}

} // namespace

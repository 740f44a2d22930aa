// The device-memory counters with real textures and surfaces.
#include "RenderCoreDevice.h"
#include "RenderCoreTestHelpers.h"
#include "LogCapture.h"

namespace {

// The counters belong to a manager that is not made anew by the tests here, so their values at the
// start are unknown. Each counter check is therefore a difference from a snapshot that Now took at
// the start of the test.
class DeviceMemoryTest : public RenderCoreDeviceTest {
protected:
    // A texture adds its bytes to total and to one of the other two: loaded for those read from a
    // file or registered, created for those made empty. The fields are 64 bits wide because the
    // sums can pass 2 GB.
    struct Counters {
        int64_t total, loaded, created;
    };
    Counters Now() const
    {
        return {rm->GetUsedDeviceMemory(), rm->GetLoadedTextureMemory(), rm->GetCreatedTextureMemory()};
    }
};

TEST_F(DeviceMemoryTest, TextureSizesFollowTheFormatRules)
{
    // A levels value of 0 asks Direct3D for the full mip chain down to 1x1.
    struct Case {
        const char* name;
        UINT size, levels;
        D3DFORMAT format;
        int bytes;
    };
    // DXT1 takes half a byte per texel: 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 = 43688, where
    // the last 8 is the 4x4 level and the 2x2 and 1x1 levels add nothing. A4R4G4B4 is 64 x 64 x 2
    // = 8192. A8 and L8 count as 0. The last case adds a 16x16 and an 8x8 level at 4 bytes a
    // texel.
    const Case cases[] = {
            {"DXT1 with its full chain", 256, 0, D3DFMT_DXT1, 43688},
            {"A4R4G4B4, one level", 64, 1, D3DFMT_A4R4G4B4, 8192},
            {"A8", 64, 1, D3DFMT_A8, 0},
            {"L8", 64, 1, D3DFMT_L8, 0},
            {"A8R8G8B8 with two levels", 16, 2, D3DFMT_A8R8G8B8, 1024 + 256},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_pDevice->CreateTexture(c.size, c.size, c.levels, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr),
                D3D_OK)
                << c.name;
        EXPECT_EQ(CResourceManager::GetTextureMemorySize(texture), c.bytes) << c.name;
        SafeRelease(texture);
    }
    // A null texture counts as 0 bytes, so a caller need not check for it first.
    EXPECT_EQ(CResourceManager::GetTextureMemorySize(nullptr), 0);
}

TEST_F(DeviceMemoryTest, CreationWrappersCountAndReleasesGiveBack)
{
    const Counters start = Now();

    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(rm->CreateCubeTexture(&cube), D3D_OK);
    // 1572864 is what six faces of 256x256 at 4 bytes a texel come to.
    EXPECT_EQ(Now().created, start.created + 1572864);
    EXPECT_EQ(Now().total, start.total + 1572864);

    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(rm->CreateRenderTargetTexture(64, 32, D3DFMT_A8R8G8B8, &target), D3D_OK);
    IDirect3DTexture9* d3dxTarget = nullptr;
    ASSERT_EQ(rm->D3DXCreateTexture(16, 16, D3DFMT_X8R8G8B8, &d3dxTarget), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(rm->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, &depth), D3D_OK);
    // Each of these takes 4 bytes a texel: 64 x 32 gives 8192, 16 x 16 gives 1024, and the 64 x 64
    // depth surface gives 16384. Depth surfaces count as created memory too, and none of the four
    // touches the loaded counter.
    EXPECT_EQ(Now().created, start.created + 1572864 + 8192 + 1024 + 16384);
    EXPECT_EQ(Now().loaded, start.loaded);

    // The manager is told first and the reference dropped second. It is handed the object itself,
    // which therefore still has to be alive.
    rm->OnCreatedTextureReleased(cube);
    SafeRelease(cube);
    rm->OnCreatedTextureReleased(target);
    SafeRelease(target);
    rm->OnCreatedTextureReleased(d3dxTarget);
    SafeRelease(d3dxTarget);
    rm->OnDepthStencilSurfaceReleased(depth);
    SafeRelease(depth);
    EXPECT_EQ(Now().created, start.created);
    EXPECT_EQ(Now().total, start.total);
}

TEST_F(DeviceMemoryTest, LoadedTexturesCountOnlyWhenTheyLoad)
{
    const Counters start = Now();
    const char garbage[] = "not an image at all";
    IDirect3DTexture9* texture = nullptr;
    // Data that D3DX cannot recognise fails to load, and a failed load must leave the total alone.
    // The null in place of an image info is accepted.
    EXPECT_TRUE(FAILED(rm->D3DXCreateTextureFromFileInMemoryEx(
            garbage, sizeof(garbage), 0, 0, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT, nullptr, &texture)));
    EXPECT_EQ(Now().total, start.total);

    // A small image written by D3DX itself, loaded back through the wrappers.
    IDirect3DTexture9* source = SolidTexture(D3DCOLOR_XRGB(10, 20, 30), 32);
    ID3DXBuffer* file = nullptr;
    ASSERT_EQ(D3DXSaveTextureToFileInMemory(&file, D3DXIFF_BMP, source, nullptr), D3D_OK);
    SafeRelease(source);
    D3DXIMAGE_INFO info = {};
    // Width and height of 0 take the size from the file. One 32x32 level in A8R8G8B8 is 32 x 32 x
    // 4 = 4096 bytes, whatever depth the BMP was stored in.
    ASSERT_EQ(rm->D3DXCreateTextureFromFileInMemoryEx(file->GetBufferPointer(), file->GetBufferSize(), 0, 0, 1,
                      D3DFMT_A8R8G8B8, D3DX_DEFAULT, D3DX_DEFAULT, &info, &texture),
            D3D_OK);
    EXPECT_EQ(info.Width, 32u);
    EXPECT_EQ(Now().loaded, start.loaded + 4096);
    EXPECT_EQ(Now().total, start.total + 4096);
    rm->OnLoadedTextureReleased(texture);
    SafeRelease(texture);
    SafeRelease(file);
    EXPECT_EQ(Now().loaded, start.loaded);
}

TEST_F(DeviceMemoryTest, RegisteredTexturesCountAndOtherResourcesAreReported)
{
    const Counters start = Now();
    IDirect3DTexture9* texture = SolidTexture(0xFFFFFFFF, 16);
    // For a texture made outside the manager's own wrappers. Registering it adds 16 x 16 x 4 =
    // 1024 bytes to the loaded counter, so it also needs the matching OnLoadedTextureReleased.
    rm->RegisterTexture(texture);
    EXPECT_EQ(Now().loaded, start.loaded + 1024);

    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(
            m_pDevice->CreateVolumeTexture(8, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    TestSupport::LogCapture mark;
    rm->RegisterTexture(volume);
    // The 4 is Direct3D's resource type number for a volume texture. Such a resource is logged and
    // not counted.
    EXPECT_EQ(mark.Text().find("CResourceManager: unknown texture type: 4\n") != std::string::npos, true)
            << mark.Text();
    EXPECT_EQ(Now().loaded, start.loaded + 1024);

    // Only the texture that was counted is reported as released. Doing the same for the volume
    // would have no earlier addition to match.
    rm->OnLoadedTextureReleased(texture);
    SafeRelease(texture);
    SafeRelease(volume);
}

// A run loads and gives back more than 2 GB over its life: a 32-bit sum went negative ("-984.6" in the log).
TEST_F(DeviceMemoryTest, CountersHoldMoreThanTwoGigabytes)
{
    const Counters start = Now();
    IDirect3DTexture9* texture = nullptr;
    // One level of 4096 x 4096 x 4 bytes is 64 MB. It lives in system memory, so the test does not
    // depend on how much video memory there is.
    ASSERT_EQ(m_pDevice->CreateTexture(4096, 4096, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr), D3D_OK);
    const int64_t each = int64_t(64) << 20;
    // The same texture is registered 40 times and counts each time, which brings the sum to 2560
    // MB, past the 2048 MB limit of a signed 32-bit value, with only 64 MB really allocated.
    for (int i = 0; i < 40; ++i) rm->RegisterTexture(texture);
    EXPECT_EQ(Now().loaded, start.loaded + 40 * each);
    EXPECT_EQ(Now().total, start.total + 40 * each);
    // One release call for each registration. The texture has a single reference, so SafeRelease
    // comes once, after the last of them.
    for (int i = 0; i < 40; ++i) rm->OnLoadedTextureReleased(texture);
    SafeRelease(texture);
    EXPECT_EQ(Now().loaded, start.loaded);
    EXPECT_EQ(Now().total, start.total);
}


} // namespace

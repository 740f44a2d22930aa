// Map state: frame animation, texture-transform animation, change tracking,
// the environment map's transforms and its cube reference. Time runs on the
// testing-mode global clock, set by the tests.
#include <gtest/gtest.h>

#include "Graphics/TexMap/ActiveCameraView.h"
#include "Graphics/TexMap/EnvironmentMap.h"
#include "Graphics/TexMap/MapKinds.h"
#include "RealDevice.h"
#include "Utils/Timer.h"

namespace {

// Stand-ins for frame textures: maps only keep and hand back the pointers.
IDirect3DBaseTexture9* Fake(int i)
{
    // The index is raised by one so that Fake(0) is 0x1000 and not null, which a map returns when
    // it has no texture to give.
    return reinterpret_cast<IDirect3DBaseTexture9*>(static_cast<uintptr_t>(0x1000 * (i + 1)));
}

// A camera that hands out a set view and counts how often it was asked to
// recompute it.
class FixedCamera : public ViewCamera {
public:
    explicit FixedCamera(const D3DXMATRIX& view) : view(view) { }
    // The view stays as it was given, so the counter is the one trace that an update took place.
    void UpdateViewMatrix() override { ++updates; }
    const D3DXMATRIX& GetViewMatrix() const override { return view; }
    D3DXMATRIX view;
    int updates = 0;
};

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    // D3DXMatrixTranslation returns the address of m, so the result is copied out before m goes
    // out of scope.
    return *D3DXMatrixTranslation(&m, x, y, z);
}

class MapState : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimerTestingMode();
        // The timer is global, so without this reset a test would start at whatever time the
        // previous one had set.
        Clock(0.0f);
    }
    void Clock(float seconds) { GetGlobalTimer()->SetTime(seconds); }
    void AddFrames(Map& map, int count)
    {
        for (int i = 0; i < count; ++i) map.AddTexture(Fake(i));
    }
    static void ExpectMatrix(const D3DXMATRIX& expected, const D3DXMATRIX& actual)
    {
        // The matrix converts to its 16 floats row by row: element 8 starts the third row and
        // element 12 the fourth, which helps to read a failure's element number.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "element " << i;
    }
};

TEST_F(MapState, AFreshMapIsEmptyAndUnchanged)
{
    DiffuseMap map;
    EXPECT_EQ(0, map.GetCurrentFrame());
    EXPECT_EQ(nullptr, map.GetCurrentTexture());
    EXPECT_EQ(nullptr, map.GetTextures());
    EXPECT_EQ(DWORD(D3DTTFF_DISABLE), map.GetTransformFlags());
    D3DXMATRIX identity;
    ExpectMatrix(*D3DXMatrixIdentity(&identity), *map.GetTransformMatrix());
    EXPECT_EQ(D3DTADDRESS_WRAP, map.GetAddressU());
    EXPECT_EQ(D3DTADDRESS_WRAP, map.GetAddressV());
    EXPECT_FALSE(map.HasChanged());
    EXPECT_EQ(255, map.GetAlpha());
    // The type number is also part of the scene cache's key: the loading tests find a diffuse
    // map's texture with Find(name, 0). Changing a number here changes what maps share.
    EXPECT_EQ(0, map.GetType());
    EXPECT_EQ(7, DiffuseAlphaMap().GetType());
    EXPECT_EQ(6, LightMap().GetType());
    EXPECT_EQ(5, AlphaMap().GetType());
    EXPECT_EQ(4, EnvironmentMap().GetType());
    EXPECT_EQ(9, ProjectionMap().GetType());
}

TEST_F(MapState, FramesFollowTheFrameClock)
{
    DiffuseMap map;
    AddFrames(map, 3);
    map.SetFrameRate(2.0f);
    Clock(1.6f);
    EXPECT_EQ(0, map.GetCurrentFrame()); // 3.2 frames: 3 mod 3
    Clock(2.1f);
    // 2.1 s at 2 frames a second is 4.2 frames; the fraction is dropped and 4 mod 3 gives frame 1.
    EXPECT_EQ(1, map.GetCurrentFrame());
    EXPECT_EQ(Fake(1), map.GetCurrentTexture());

    // A frame set by hand is kept even when it lies past the three textures. The lookup then
    // yields null instead of reading beyond the list.
    map.SetCurrentFrame(5);
    EXPECT_EQ(5, map.GetCurrentFrame());
    EXPECT_EQ(nullptr, map.GetCurrentTexture());
    // A negative frame gives control back to the clock, which still stands at 2.1 s and so yields
    // frame 1 again.
    map.SetCurrentFrame(-1);
    EXPECT_EQ(1, map.GetCurrentFrame());
}

TEST_F(MapState, ADelayCountsNegativeFramesFromTheEnd)
{
    DiffuseMap map;
    AddFrames(map, 4);
    map.SetFrameRate(2.0f);
    map.SetAnimationDelay(1.0f);
    Clock(0.25f);
    // (0.25 - 1.0) * 2 is -1.5, cut towards zero to -1, and 4 - 1 gives frame 3. Rounding down to
    // -2 would give frame 2.
    EXPECT_EQ(3, map.GetCurrentFrame());
    Clock(0.75f);
    // (0.75 - 1.0) * 2 is -0.5, which is cut to 0 and therefore is the first frame, not the last.
    EXPECT_EQ(0, map.GetCurrentFrame());
}

TEST_F(MapState, ChangingTheRateKeepsTheFrame)
{
    DiffuseMap map;
    AddFrames(map, 10);
    map.SetFrameRate(2.0f);
    Clock(2.0f);
    EXPECT_EQ(4, map.GetCurrentFrame());
    map.ChangeFrameRate(1.0f);
    // At 2 s the new rate counted from time zero would give frame 2. The change has to shift the
    // animation's start so that frame 4 stays, and one second later at the new rate frame 5
    // follows.
    EXPECT_EQ(4, map.GetCurrentFrame());
    Clock(3.0f);
    EXPECT_EQ(5, map.GetCurrentFrame());
}

TEST_F(MapState, TransformAnimationScrollsInTheThirdRow)
{
    DiffuseMap map;
    AddFrames(map, 1);
    TextureTransformAnimation animation;
    animation.x = 0.5f;
    map.SetTransformAnimation(animation, 0.0f);
    Clock(2.0f);
    map.UpdateTransform();
    // Two seconds at 0.5 a second scroll by 1. The offset stands in the fourth row and again in
    // the third, because Direct3D extends a two-dimensional coordinate to (u, v, 1) and so takes
    // its translation from the third row.
    const D3DXMATRIX expected(1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1);
    ExpectMatrix(expected, *map.GetTransformMatrix());
    EXPECT_EQ(DWORD(D3DTTFF_COUNT2), map.GetTransformFlags());
}

TEST_F(MapState, TransformAnimationRotatesAboutItsCentre)
{
    DiffuseMap map;
    AddFrames(map, 1);
    TextureTransformAnimation animation;
    animation.RotZ = D3DX_PI / 2;
    animation.RotCenterX = 0.5f;
    animation.RotCenterY = 0.5f;
    // The second argument is the time the animation has already run: one second at a quarter turn
    // a second, with the clock still at zero.
    map.SetTransformAnimation(animation, 1.0f); // a quarter turn already
    map.SetTransformOffset(0.25f, 0.0f);
    map.UpdateTransform();
    D3DXVECTOR2 corner(1.0f, 0.5f);
    D3DXVECTOR4 moved;
    // D3DXVec2Transform treats the point as (x, y, 0, 1), so this checks the translation in the
    // fourth row. The corner is (0.5, 0) from the centre, turns to (0, 0.5), lands on (0.5, 1) and
    // is then moved by the offset of 0.25.
    D3DXVec2Transform(&moved, &corner, map.GetTransformMatrix());
    EXPECT_NEAR(0.5f + 0.25f, moved.x, 1e-5f);
    EXPECT_NEAR(1.0f, moved.y, 1e-5f);
}

TEST_F(MapState, HasChangedReportsOnceUnlessFramesAnimate)
{
    DiffuseMap map;
    map.AddTexture(Fake(0));
    EXPECT_TRUE(map.HasChanged());
    EXPECT_FALSE(map.HasChanged());
    map.SetAddressModes(D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR);
    EXPECT_TRUE(map.HasChanged());
    map.SetFrameRate(1.0f);
    // The first call could still be reporting the rate change itself; the second shows that a
    // running frame animation counts as a change at every query.
    EXPECT_TRUE(map.HasChanged());
    EXPECT_TRUE(map.HasChanged());
}

TEST_F(MapState, AssignmentCopiesStateAndTimers)
{
    DiffuseMap source;
    AddFrames(source, 4);
    source.SetFrameRate(1.0f);
    source.SetAlpha(40);
    source.SetTexCoordIndex(2);
    Clock(2.0f);
    DiffuseMap copy;
    copy = source;
    EXPECT_EQ(40, copy.GetAlpha());
    EXPECT_EQ(DWORD(2), copy.GetTexCoordIndex());
    EXPECT_EQ(source.GetTextures()[3], copy.GetTextures()[3]);
    Clock(3.0f);
    // The copy follows the source's clock: 3 s at one frame a second is frame 3. Had its time
    // started at the assignment, at 2 s, it would show frame 1.
    EXPECT_EQ(3, copy.GetCurrentFrame());
}

TEST_F(MapState, EnvironmentWithoutCubeUsesTheSphereMap)
{
    EnvironmentMap map;
    EXPECT_EQ(DWORD(D3DTSS_TCI_CAMERASPACENORMAL), map.GetTexCoordIndex());
    EXPECT_EQ(DWORD(D3DTTFF_COUNT2), map.GetTransformFlags());
    map.UpdateTransform();
    // The matrix takes a normal's x and y from -1..1 to 0..1 and flips y, as v runs downwards: the
    // normal (0, 1, 0) gives (0.5, 0), the top middle of the picture.
    const D3DXMATRIX sphere(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    ExpectMatrix(sphere, *map.GetTransformMatrix());
    EXPECT_EQ(nullptr, map.GetCurrentTexture());
    map.AddTexture(Fake(0));
    EXPECT_EQ(Fake(0), map.GetCurrentTexture());
}

// Without a projector (as in the player) a projection map keeps its own
// transform; with one, camera-space positions go through the world to the
// projector and onto its picture, and both cameras recompute their views.
TEST_F(MapState, AProjectorThrowsThePictureFromItsOwnView)
{
    ProjectionMap map;
    AddFrames(map, 1);
    FixedCamera camera(Translation(0.0f, 0.0f, 10.0f));
    FixedCamera projector(Translation(-20.0f, 0.0f, 0.0f));
    SetActiveViewCamera(&camera);
    map.UpdateTransform();
    D3DXMATRIX identity;
    ExpectMatrix(*D3DXMatrixIdentity(&identity), *map.GetTransformMatrix());
    // With no projector set the transform does not depend on the active camera, so the camera is
    // not asked to update.
    EXPECT_EQ(0, camera.updates);

    ProjectionMap::SetProjectorCamera(&projector);
    // The sizes act as half extents: u is 0.5 + x / (2 * 100) and v is 0.5 - y / (2 * 50).
    map.SetProjectionSize(100.0f, 50.0f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round); // the last projection does not feed the next
        map.UpdateTransform();
        // Camera space (30, 25, 0) is world (30, 25, -10), projector space
        // (10, 25, -10): the picture's point (0.5 + 10 / 200, 0.5 - 25 / 100).
        const D3DXVECTOR4 position(30.0f, 25.0f, 0.0f, 1.0f);
        D3DXVECTOR4 picture;
        D3DXVec4Transform(&picture, &position, map.GetTransformMatrix());
        EXPECT_NEAR(0.55f, picture.x, 1e-5f);
        EXPECT_NEAR(0.25f, picture.y, 1e-5f);
    }
    EXPECT_EQ(2, camera.updates);
    EXPECT_EQ(2, projector.updates);
    EXPECT_TRUE(map.HasChanged());
    // Both cameras are locals but their pointers are held globally, so they must be cleared before
    // the test returns.
    ProjectionMap::SetProjectorCamera(nullptr);
    SetActiveViewCamera(nullptr);
}

class EnvironmentCube : public TestSupport::RealDeviceTest {
protected:
    void TearDown() override
    {
        // This runs even when a failed assertion leaves the test early, so the pointer to the
        // test's local camera does not reach the next test.
        SetActiveViewCamera(nullptr);
        RealDeviceTest::TearDown();
    }
    ULONG References(IUnknown* object)
    {
        // COM offers no call to read the count, but Release returns the new one, so adding and
        // dropping a reference gives the present value.
        object->AddRef();
        return object->Release();
    }
};

TEST_F(EnvironmentCube, FollowsTheCameraAndHoldsItsReferences)
{
    IDirect3DCubeTexture9* first = nullptr;
    IDirect3DCubeTexture9* second = nullptr;
    ASSERT_HRESULT_SUCCEEDED(m_pDevice->CreateCubeTexture(8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &first, nullptr));
    ASSERT_HRESULT_SUCCEEDED(m_pDevice->CreateCubeTexture(8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &second, nullptr));
    {
        // The maps live in a block of their own so that their references are gone before the final
        // releases below expect zero.
        EnvironmentMap map;
        map.SetCubeTexture(first);
        EXPECT_TRUE(map.IsCubeComplete());
        EXPECT_EQ(DWORD(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR), map.GetTexCoordIndex());
        EXPECT_EQ(DWORD(D3DTTFF_COUNT3), map.GetTransformFlags());
        EXPECT_EQ(first, map.GetCurrentTexture());

        D3DXMATRIX view;
        D3DXMatrixIdentity(&view);
        FixedCamera camera(view);
        SetActiveViewCamera(&camera);
        map.UpdateTransform();
        D3DXMATRIX rotation, scaling;
        D3DXMatrixRotationX(&rotation, -D3DX_PI / 2);
        D3DXMatrixScaling(&scaling, 1, 1, -1);
        // With an identity view the product swaps y and z: (0, 1, 0) turns to (0, 0, -1) and is
        // flipped to (0, 0, 1), while (0, 0, 1) becomes (0, 1, 0).
        const D3DXMATRIX expected = rotation * scaling;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], (*map.GetTransformMatrix())[i], 1e-5f);

        EnvironmentMap other;
        other.SetCubeTexture(second);
        // One reference belongs to this test, which created the cube, and one to the map.
        EXPECT_EQ(2u, References(first));
        EXPECT_EQ(2u, References(second));
        other = map; // gives `second` back, takes `first`
        EXPECT_EQ(first, other.GetCubeTexture());
        EXPECT_EQ(3u, References(first));
        EXPECT_EQ(1u, References(second));
        // The copy constructor must take a reference of its own, as the destructors of map, other
        // and copied each give one back.
        EnvironmentMap copied(map);
        EXPECT_EQ(first, copied.GetCubeTexture());
        EXPECT_EQ(4u, References(first));
    }
    EXPECT_EQ(0u, first->Release());
    EXPECT_EQ(0u, second->Release());
}

} // namespace

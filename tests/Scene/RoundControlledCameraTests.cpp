// The orbit debug camera: its view along the axis with "up" away from the
// centre, the keys that move it over the sphere, the mouse turning with its
// pitch limit, and its saved states.
#include "DebugCameraInputFake.h"

#include <cmath>
#include <cstring>

namespace {

// Feeds faked keys and cursor positions to the orbit camera and compares its position, axis and
// roll with values worked out by hand. One HandleInput call stands for one frame, so a held key
// acts once per call and a mouse drag needs one call to begin and another to turn. Keys stay held
// in the shared input fake until released, which the tests use to combine them. The checks with
// saved states depend on a camera being destroyed before the next one is made.
void ExpectRoundCameraVectorNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

D3DXVECTOR3 InView(const Camera& camera, const D3DXVECTOR3& world)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &world, &camera.GetViewMatrix());
    return out;
}

// The angle is in radians between the line from the centre to the camera and the view axis. A
// quarter turn means a level view, and smaller values look further away from the centre.
float AngleFromUp(const CRoundControlledCamera& camera)
{
    D3DXVECTOR3 up = *camera.GetPosition() - camera.GetCentre();
    D3DXVec3Normalize(&up, &up);
    return std::acos(D3DXVec3Dot(&up, &camera.GetViewAxis()));
}

} // namespace

TEST_F(DebugCameraTest, TheOrbitCameraLooksAlongItsAxisWithUpAwayFromTheCentre)
{
    CRoundControlledCamera camera(false);
    ExpectRoundCameraVectorNear(D3DXVECTOR3(0.0f, 0.0f, 20000.0f), *camera.GetPosition(), 0.0f);
    ExpectRoundCameraVectorNear(D3DXVECTOR3(0.0f, 0.0f, 0.0f), InView(camera, D3DXVECTOR3(0, 0, 20000)), 1e-2f);
    // The camera looks along +Y from (0, 0, 20000), so a point 10 further along Y is 10 deep in
    // the view, and a point 1 further from the centre is 1 up.
    ExpectRoundCameraVectorNear(D3DXVECTOR3(0.0f, 0.0f, 10.0f), InView(camera, D3DXVECTOR3(0, 10, 20000)), 1e-2f);
    ExpectRoundCameraVectorNear(D3DXVECTOR3(0.0f, 1.0f, 0.0f), InView(camera, D3DXVECTOR3(0, 0, 20001)), 1e-2f);
    EXPECT_FLOAT_EQ(20000.0f, camera.GetWorldMatrix()._43);
}

TEST_F(DebugCameraTest, TheOrbitKeysTravelOverTheSphere)
{
    struct Case {
        int key;
        D3DXVECTOR3 direction; // where the position goes from (0, 0, 20000), looking along +Y
        float radius;
    };
    // One call turns the position by 0.01 rad about the centre, which moves it sideways by 20000 *
    // sin(0.01), about 200. The altitude keys change the radius by 100 and nothing else.
    const float step = 20000.0f * std::sin(0.01f);
    const Case cases[] = {
            {VK_LEFT, D3DXVECTOR3(-1, 0, 0), 20000.0f},
            {VK_RIGHT, D3DXVECTOR3(1, 0, 0), 20000.0f},
            {VK_UP, D3DXVECTOR3(0, 1, 0), 20000.0f},
            {VK_DOWN, D3DXVECTOR3(0, -1, 0), 20000.0f},
            {VK_END, D3DXVECTOR3(0, 0, 0), 20100.0f},
            {VK_INSERT, D3DXVECTOR3(0, 0, 0), 19900.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CRoundControlledCamera camera(false);
        input.Release();
        input.Hold(c.key);
        camera.HandleInput();
        const D3DXVECTOR3 p = *camera.GetPosition();
        EXPECT_NEAR(c.radius, D3DXVec3Length(&p), 0.05f);
        EXPECT_NEAR(c.direction.x * step, p.x, 0.05f);
        EXPECT_NEAR(c.direction.y * step, p.y, 0.05f);
        EXPECT_NEAR(1.5707964f, AngleFromUp(camera), 1e-4f) << "the axis turns with the position";
    }

    CRoundControlledCamera camera(false);
    input.Release();
    input.Hold(VK_DELETE);
    camera.HandleInput();
    // Delete takes 0.01 off the roll; the two calls with Page Down then add 0.02, which ends at
    // 0.01.
    EXPECT_FLOAT_EQ(-0.01f, camera.GetRoll());
    input.Release();
    input.Hold(VK_NEXT);
    camera.HandleInput();
    camera.HandleInput();
    EXPECT_FLOAT_EQ(0.01f, camera.GetRoll());
    // Page Down is still held and End joins it below. With the roll and altitude keys switched
    // off, neither may have an effect.
    camera.SetOptions(true, false, true, false);
    camera.HandleInput();
    input.Hold(VK_END);
    camera.HandleInput();
    EXPECT_FLOAT_EQ(0.01f, camera.GetRoll()) << "roll keys off";
    EXPECT_NEAR(20000.0f, D3DXVec3Length(camera.GetPosition()), 0.05f) << "altitude keys off";
}

TEST_F(DebugCameraTest, TheMouseTurnsTheAxisWithinThePitchLimits)
{
    CRoundControlledCamera camera(false);
    input.cursor = POINT {200, 200};
    camera.HandleInput();
    EXPECT_EQ(0, input.hides) << "without the left button nothing turns";

    input.Hold(VK_LBUTTON);
    // The first call with the button down hides the cursor and notes where it is, without turning.
    camera.HandleInput(); // the drag starts here
    EXPECT_EQ(1, input.hides);
    input.cursor = POINT {300, 200};
    // 100 pixels to the right turn the axis by 0.2 rad, 0.002 per pixel. The next 105 pixels add
    // 0.21, for 0.41 in total.
    camera.HandleInput();
    ExpectRoundCameraVectorNear(D3DXVECTOR3(std::sin(0.2f), std::cos(0.2f), 0.0f), camera.GetViewAxis(), 1e-4f);

    // Past the edge of the cursor's box: put back at 200, the whole movement still counts.
    input.cursor = POINT {405, 200};
    camera.HandleInput();
    EXPECT_EQ(200, input.cursor.x);
    ExpectRoundCameraVectorNear(D3DXVECTOR3(std::sin(0.41f), std::cos(0.41f), 0.0f), camera.GetViewAxis(), 1e-4f);

    // The level view at about 1.571 already lies inside the new range, yet the axis still goes to
    // the middle, (1.5 + 1.6) / 2 = 1.55.
    camera.SetPitchLimits(1.5f, 1.6f);
    EXPECT_NEAR(1.55f, AngleFromUp(camera), 1e-4f) << "the axis turns to the middle of the range";
    // Moving down 190 pixels would take the angle to 1.607, past 1.6. The turn is dropped but the
    // cursor position is kept, so the next move is measured from 390: 100 pixels up give 1.55 -
    // 0.03 = 1.52.
    input.cursor = POINT {200, 390}; // -0.057 rad: out of range, undone
    camera.HandleInput();
    EXPECT_NEAR(1.55f, AngleFromUp(camera), 1e-4f);
    input.cursor = POINT {200, 290}; // the mouse up: 0.03 rad nearer to "up", inside
    camera.HandleInput();
    EXPECT_NEAR(1.52f, AngleFromUp(camera), 1e-4f);

    input.Hold(VK_LBUTTON, false);
    camera.HandleInput();
    EXPECT_EQ(1, input.shows);
    EXPECT_EQ(200, input.cursor.x) << "put back where the drag began";
    EXPECT_EQ(200, input.cursor.y);
}

TEST_F(DebugCameraTest, TheOrbitDistanceIsMeasuredFromTheCentre)
{
    CRoundControlledCamera camera(false);
    camera.SetCentre(D3DXVECTOR3(100.0f, 0.0f, 0.0f));
    camera.SetPositionAndAxis(D3DXVECTOR3(100.0f, 0.0f, 50.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    // The camera moves along its line from the centre, here straight up Z, so x stays at 100. A
    // distance taken from the origin would have shifted x as well.
    camera.SetDistance(400.0f);
    ExpectRoundCameraVectorNear(D3DXVECTOR3(100.0f, 0.0f, 400.0f), *camera.GetPosition(), 1e-3f);
}

TEST_F(DebugCameraTest, TheOrbitCameraKeepsItsCentreAxisAndRollInItsStates)
{
    {
        // The inner block matters: the states reach the file when this camera is destroyed, and
        // the next one reads them.
        CRoundControlledCamera camera(true);
        EXPECT_FALSE(camera.WasStateRecalled());
        camera.SetCentre(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        camera.SetPositionAndAxis(D3DXVECTOR3(1.0f, 2.0f, 503.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        input.Hold(VK_NEXT);
        input.Hold(VK_CONTROL);
        input.Hold('1');
        // One call both rolls and saves. The stored roll is already 0.01, so the roll key is
        // handled before the state is taken.
        camera.HandleInput();
        input.Release();
        EXPECT_EQ(1, camera.GetState(1).valid);
        EXPECT_FLOAT_EQ(0.01f, camera.GetState(1).roll);
        for (float r : camera.GetState(1).rotation) EXPECT_EQ(0.0f, r) << "no rotation from the orbit camera";
    }
    ASSERT_EQ(1280u, StateFile().size()) << "written when the camera ends";

    CRoundControlledCamera next(true);
    EXPECT_TRUE(next.WasStateRecalled());
    ExpectRoundCameraVectorNear(D3DXVECTOR3(1.0f, 2.0f, 3.0f), next.GetCentre(), 0.0f);
    ExpectRoundCameraVectorNear(D3DXVECTOR3(1.0f, 2.0f, 503.0f), *next.GetPosition(), 0.0f);
    EXPECT_FLOAT_EQ(0.01f, next.GetRoll());

    // The file exists by now, so only the constructor argument keeps this camera from recalling a
    // state.
    CRoundControlledCamera unsaved(false);
    EXPECT_FALSE(unsaved.WasStateRecalled()) << "a camera that saves nothing reads nothing";
}

TEST_F(DebugCameraTest, TheSlotTakesAnOrbitCameraToo)
{
    CControlledCamera* camera = CRoundControlledCamera::GetInstance(false);
    ASSERT_NE(nullptr, camera);
    // The base class hands back the same object, so both classes share one slot.
    EXPECT_EQ(camera, CControlledCamera::GetInstance(nullptr));
    input.Hold(VK_END);
    // Called on the base class, yet End moves the camera out by 100, from 20000 to 20100.
    CControlledCamera::PollInstance(); // the orbit camera's own input handling
    EXPECT_NEAR(20100.0f, D3DXVec3Length(camera->GetPosition()), 0.05f);
}

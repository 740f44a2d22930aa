// The free-flying debug camera: creation from a scene camera or the saved
// start state, movement per poll under the keys and the mouse, the cursor
// rule, and the ten saved states with their file.
#include "DebugCameraInputFake.h"

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/ObjectInformation.h"

#include "LogCapture.h"

#include <cmath>
#include <cstring>

namespace {

const float kPi = 3.14159265f;

// The camera's own space is Y-up: world (x, y, z) is own (x, z, y), so world (10, 20, 30) reads
// here as (10, 30, 20).
D3DXVECTOR3 Own(const CControlledCamera* camera)
{
    return camera->GetOwnPosition();
}

void ExpectVectorNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A scene camera at (world) position p with a perspective projection of those planes.
std::unique_ptr<Camera> SceneCamera(const D3DXVECTOR3& p, float nearPlane, float farPlane)
{
    std::unique_ptr<Camera> camera(new Camera("MainCamera01"));
    // 16:9 differs from the 4:3 default, so a projection that was not taken over from this camera
    // would show.
    camera->SetAspectRatio(1.7777778f);
    camera->SetNearPlane(nearPlane);
    camera->SetFarPlane(farPlane);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, p.x, p.y, p.z);
    camera->SetWorldMatrix(world);
    return camera;
}

// Builds one record as the state file holds it. The rotation is a turn of 0.5 rad about Y, which a
// test can recognise by _11 = cos(0.5) = 0.878 after a recall.
ControlledCameraState SavedState(const D3DXVECTOR3& position, float nearPlane, float farPlane, float fov)
{
    ControlledCameraState state;
    // Zeroes the fields not set below as well, so the bytes written to a file are the same on each
    // run.
    std::memset(&state, 0, sizeof(state));
    std::memcpy(state.position, &position, sizeof(state.position));
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&rotation, 0.5f);
    std::memcpy(state.rotation, &rotation, sizeof(state.rotation));
    state.valid = 1;
    state.nearPlane = nearPlane;
    state.farPlane = farPlane;
    state.fov = fov;
    return state;
}

// The length is passed explicitly because the records contain zero bytes, at which a plain C
// string would end.
std::string StateBytes(const ControlledCameraState* states, int count)
{
    return std::string(reinterpret_cast<const char*>(states), sizeof(ControlledCameraState) * count);
}

} // namespace

TEST_F(DebugCameraTest, StartsFromTheSceneCameraOrFromItsOwnDefaults)
{
    // No state file, no scene camera: the far view of the camera's own.
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ("ControlledCamera", camera->GetName());
    EXPECT_EQ(camera, CControlledCamera::PeekInstance());
    EXPECT_EQ(camera, CControlledCamera::GetInstance(nullptr)) << "one camera per process";
    EXPECT_FLOAT_EQ(100.0f, camera->GetNearPlane());
    EXPECT_FLOAT_EQ(260000.0f, camera->GetFarPlane());
    EXPECT_FLOAT_EQ(40.0f, camera->GetMoveSpeed());
    EXPECT_FLOAT_EQ(1.0471976f, camera->GetFOV());

    // From a scene camera: its place, its projection and a speed of far / 200.
    CControlledCamera::SetInstance(nullptr);
    // Dropping the first camera ended it without a saved record, so no start state competes with
    // the scene camera here.
    std::unique_ptr<Camera> scene = SceneCamera(D3DXVECTOR3(10.0f, 20.0f, 30.0f), 10.0f, 10000.0f);
    camera = CControlledCamera::GetInstance(scene.get());
    EXPECT_NEAR(10.0f, camera->GetNearPlane(), 1e-3f);
    EXPECT_NEAR(10000.0f, camera->GetFarPlane(), 1.0f);
    // 10000 / 200 = 50, where the camera's own default speed is 40.
    EXPECT_NEAR(50.0f, camera->GetMoveSpeed(), 1e-2f);
    ExpectVectorNear(D3DXVECTOR3(10.0f, 30.0f, 20.0f), Own(camera), 1e-4f);
    ExpectVectorNear(D3DXVECTOR3(10.0f, 20.0f, 30.0f), *camera->GetPosition(), 1e-4f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(scene->GetProjectionMatrix()[i], camera->GetProjectionMatrix()[i]);
    float pitch;
    float yaw;
    camera->GetAngles(&pitch, &yaw);
    // An unturned scene camera looks along world -Z, which is straight down. In own space that is
    // -Y, reached from +Z by a pitch of a quarter turn about X.
    EXPECT_FLOAT_EQ(kPi / 2.0f, pitch);
    EXPECT_FLOAT_EQ(0.0f, yaw);
}

TEST_F(DebugCameraTest, TheViewPlacesTheCameraAtItsWorldPositionLookingAlongItsOwnZ)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    camera->SetPosition(5.0f, 7.0f, -3.0f); // own Y-up space: world (5, -3, 7)
    camera->UpdateViewMatrix();
    const D3DXMATRIX& view = camera->GetViewMatrix();
    D3DXVECTOR3 eye;
    const D3DXVECTOR3 worldEye(5.0f, -3.0f, 7.0f);
    // The eye itself must land on the view-space origin, which checks the swap of Y and Z together
    // with the translation.
    D3DXVec3TransformCoord(&eye, &worldEye, &view);
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 0.0f), eye, 1e-4f);
    // Own +Z (ahead) is world +Y; own +Y (up) is world +Z.
    D3DXVECTOR3 ahead;
    // Ten units from the eye along world +Y, so the point should show up at depth 10 on the view
    // axis.
    const D3DXVECTOR3 worldAhead(5.0f, 7.0f, 7.0f);
    D3DXVec3TransformCoord(&ahead, &worldAhead, &view);
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 10.0f), ahead, 1e-4f);
    D3DXVECTOR3 above;
    const D3DXVECTOR3 worldAbove(5.0f, -3.0f, 8.0f);
    D3DXVec3TransformCoord(&above, &worldAbove, &view);
    ExpectVectorNear(D3DXVECTOR3(0.0f, 1.0f, 0.0f), above, 1e-4f);
    // The world matrix follows the view update and carries the height, own Y = 7, in its world Z
    // element.
    EXPECT_FLOAT_EQ(7.0f, camera->GetWorldMatrix()._43);
}

TEST_F(DebugCameraTest, EachMovementKeyMovesOneSpeedPerPollAndAFifthWithCapsLock)
{
    struct Case {
        int key;
        bool letters;
        D3DXVECTOR3 step; // in own space, identity rotation
    };
    // The steps are unit directions, scaled below by the speed of 40: VK_LEFT gives (-40, 0, 0),
    // and (-8, 0, 0) with Caps Lock. The last two rows hold a key from the set that is not chosen
    // and must not move the camera.
    const Case cases[] = {
            {VK_LEFT, false, D3DXVECTOR3(-1, 0, 0)},
            {VK_RIGHT, false, D3DXVECTOR3(1, 0, 0)},
            {VK_UP, false, D3DXVECTOR3(0, 0, 1)},
            {VK_DOWN, false, D3DXVECTOR3(0, 0, -1)},
            {VK_END, false, D3DXVECTOR3(0, 1, 0)},
            {VK_INSERT, false, D3DXVECTOR3(0, -1, 0)},
            {'A', true, D3DXVECTOR3(-1, 0, 0)},
            {'D', true, D3DXVECTOR3(1, 0, 0)},
            {'W', true, D3DXVECTOR3(0, 0, 1)},
            {'S', true, D3DXVECTOR3(0, 0, -1)},
            {'R', true, D3DXVECTOR3(0, 1, 0)},
            {'F', true, D3DXVECTOR3(0, -1, 0)},
            {'W', false, D3DXVECTOR3(0, 0, 0)}, // letters are not movement keys unless chosen
            {VK_UP, true, D3DXVECTOR3(0, 0, 0)},
    };
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    for (const Case& c : cases) {
        for (bool caps : {false, true}) {
            SCOPED_TRACE(
                    testing::Message() << "key " << c.key << (c.letters ? " letters" : "") << (caps ? " caps" : ""));
            // One camera serves all the cases, so its key set and position are set anew for each
            // of them.
            camera->SetLetterKeys(c.letters);
            camera->SetPosition(0.0f, 0.0f, 0.0f);
            // Without the release the key of the previous case would still be down and its step
            // would be added to this one.
            input.Release();
            // Caps Lock counts by its toggled state, not by being held down, so the fake sets it
            // apart from the held keys.
            input.Toggle(VK_CAPITAL, caps);
            input.Hold(c.key);
            camera->HandleInput();
            ExpectVectorNear(c.step * 40.0f * (caps ? 0.2f : 1.0f), Own(camera), 1e-4f);
        }
    }
}

TEST_F(DebugCameraTest, TheWheelMovesAlongTheViewInPlaceOfTheKeys)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    input.Hold(VK_UP); // the wheel wins over the forward key
    // The third argument is the wheel: three steps move 40 * 3 * 0.05 = 6 units. Had the forward
    // key counted too, the camera would stand at 46.
    input.Move(0, 0, 3);
    camera->HandleInput();
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 40.0f * 3.0f * 0.05f), Own(camera), 1e-4f);
}

TEST_F(DebugCameraTest, MouseTurnsWhileAButtonIsHeldAndPutsTheCursorBack)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    // This movement is used up by the poll even though it turns nothing. Otherwise the drag below
    // would start with 200 counts and turn by 0.4 rad.
    input.Move(100, 0);
    camera->HandleInput();
    EXPECT_FLOAT_EQ(1.0f, camera->GetRotation()._11) << "no button, no turn";

    // The drag starts here, and this is the place the cursor has to return to, whatever it does in
    // between.
    input.cursor = POINT {300, 200};
    input.Hold(VK_LBUTTON);
    input.Move(100, 0);
    camera->HandleInput();
    D3DXMATRIX expected;
    // One mouse count turns by 0.002 rad, so 100 counts give a yaw of 0.2.
    D3DXMatrixRotationY(&expected, 0.2f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], camera->GetRotation()[i], 1e-5f);
    // The cursor moves but the mouse counts do not, so this poll puts the cursor back without
    // turning the camera further.
    input.cursor = POINT {350, 260};
    camera->HandleInput();
    input.Hold(VK_LBUTTON, false);
    // The button is already up when this poll runs, yet the cursor must go back to the start of
    // the drag one last time.
    input.cursor = POINT {10, 10};
    camera->HandleInput();
    ASSERT_EQ(3u, input.cursorSets.size()) << "two polls of the drag and one at its end";
    for (const POINT& p : input.cursorSets) {
        EXPECT_EQ(300, p.x);
        EXPECT_EQ(200, p.y);
    }
    camera->HandleInput();
    EXPECT_EQ(3u, input.cursorSets.size()) << "the cursor is put back once";
    SCOPED_TRACE("the left button only turns");
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 0.0f), Own(camera), 1e-6f);
}

TEST_F(DebugCameraTest, NeverTurnsWithinAHundredthOfARadianOfTheVertical)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    // Looking 0.02 rad below straight up.
    D3DXMATRIX tilt;
    // The minus sign tips own +Z upwards: the y of the view direction becomes sin(pi / 2 - 0.02) =
    // cos(0.02).
    D3DXMatrixRotationX(&tilt, -(kPi / 2.0f - 0.02f));
    camera->SetRotation(tilt);
    const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 before;
    D3DXVec3TransformNormal(&before, &ahead, &camera->GetRotation());
    ASSERT_NEAR(std::cos(0.02f), before.y, 1e-5f);

    input.Hold(VK_LBUTTON);
    // Pitch and yaw are judged separately. The pitch is refused as a whole and not cut down to the
    // limit, while the 50 counts across still yaw by 0.1 rad.
    input.Move(50, -10); // would pitch by -0.02 rad, past the limit
    camera->HandleInput();
    D3DXVECTOR3 after;
    D3DXVec3TransformNormal(&after, &ahead, &camera->GetRotation());
    EXPECT_NEAR(before.y, after.y, 1e-5f) << "the pitch stays";
    // So near the vertical the horizontal part of the direction is just 0.02 long. A yaw of 0.1
    // shifts it by about 0.002, hence the small threshold.
    EXPECT_GT(std::fabs(after.x - before.x) + std::fabs(after.z - before.z), 1e-4f) << "the yaw turns";

    // Five counts pitch by 0.01 rad, from 0.02 to 0.03 off the vertical.
    input.Move(0, 5); // away from the vertical: allowed
    camera->HandleInput();
    D3DXVec3TransformNormal(&after, &ahead, &camera->GetRotation());
    EXPECT_NEAR(std::cos(0.03f), std::fabs(after.y), 1e-4f);
}

TEST_F(DebugCameraTest, TheRightButtonPansAndTheMiddleButtonOrbitsTheOrigin)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    input.Hold(VK_RBUTTON);
    input.Move(2, 1);
    camera->HandleInput();
    // Right is own +X; up is side x forward = (1,0,0) x (0,0,1) = (0,-1,0).
    ExpectVectorNear(D3DXVECTOR3(40.0f * 2 * 0.3f, -40.0f * 1 * 0.3f, 0.0f), Own(camera), 1e-4f);

    // The right button has to be up before the orbit, or the camera would pan as well and leave
    // the circle.
    input.Release();
    camera->SetPosition(0.0f, 0.0f, -500.0f);
    input.Hold(VK_MBUTTON);
    // 200 counts turn by 0.4 rad, which takes the camera about 500 * sin(0.4) = 195 units
    // sideways. With no object selected the centre is the origin.
    input.Move(200, 0);
    camera->HandleInput();
    const D3DXVECTOR3 p = Own(camera);
    EXPECT_NEAR(500.0f, D3DXVec3Length(&p), 1e-2f) << "the distance to the centre stays";
    EXPECT_GT(std::fabs(p.x), 100.0f) << "the camera went round";
}

TEST_F(DebugCameraTest, TheMiddleButtonOrbitsTheSelectedObject)
{
    GeomObject selected("Boulder");
    D3DXMATRIX at;
    D3DXMatrixTranslation(&at, 100.0f, 200.0f, 0.0f);
    selected.SetWorldMatrix(at);
    // The selection is shared by the whole process. It is taken back right after the poll, before
    // the checks, so that it does not keep pointing at the local object.
    ObjectInformationView::GetInstance()->Select(&selected);

    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    camera->SetPosition(100.0f, 0.0f, 0.0f); // 200 short of the boulder along own Z
    input.Hold(VK_MBUTTON);
    input.Move(300, 0);
    camera->HandleInput();
    ObjectInformationView::GetInstance()->Select(nullptr);

    const D3DXVECTOR3 centre(100.0f, 0.0f, 200.0f); // the boulder in the camera's own space
    const D3DXVECTOR3 offset = Own(camera) - centre;
    EXPECT_NEAR(200.0f, D3DXVec3Length(&offset), 1e-2f);
    // 300 counts make a yaw of 0.6 rad, so the offset along own Z goes from -200 to -200 *
    // cos(0.6), about -165.
    EXPECT_NEAR(-200.0f * std::cos(0.6f), offset.z, 1e-2f) << "turned by the yaw about the boulder";
}

TEST_F(DebugCameraTest, ACursorOutsideTheWindowMovesNothingButTheTotalsFollow)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    // With the cursor out here, the held button, the held key and the mouse movement must all go
    // without effect.
    input.cursor = POINT {700, 100};
    input.Hold(VK_LBUTTON);
    input.Hold(VK_UP);
    input.Move(300, 40);
    camera->HandleInput();
    EXPECT_TRUE(camera->IsCursorOutside());
    EXPECT_FLOAT_EQ(1.0f, camera->GetRotation()._11);
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 0.0f), Own(camera), 1e-6f);

    input.cursor = POINT {100, 100};
    // The forward key is let go but the left button stays down, so movement left over from outside
    // would show as a turn: 300 counts are 0.6 rad, and _11 would drop to 0.825.
    input.Hold(VK_UP, false);
    camera->HandleInput();
    EXPECT_FALSE(camera->IsCursorOutside());
    EXPECT_FLOAT_EQ(1.0f, camera->GetRotation()._11) << "no jump when the cursor comes back";
}

TEST_F(DebugCameraTest, DisabledInputOnlyFollowsTheMouse)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    // Disabled input must still take in the mouse totals. If it did not, the 100 counts would turn
    // the camera by 0.2 rad at the first enabled poll, as the button is still held.
    camera->SetInputDisabled(true);
    input.Hold(VK_UP);
    input.Hold(VK_LBUTTON);
    input.Move(100, 0);
    camera->HandleInput();
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 0.0f), Own(camera), 1e-6f);
    camera->SetInputDisabled(false);
    input.Hold(VK_UP, false);
    camera->HandleInput();
    EXPECT_FLOAT_EQ(1.0f, camera->GetRotation()._11) << "the movement while disabled is not replayed";
}

TEST_F(DebugCameraTest, CtrlDigitSavesADigitRecallsAndTheNextRunStartsFromRecordOne)
{
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    camera->SetPosition(1.0f, 2.0f, 3.0f);
    // With Ctrl down a digit stores the current state in the record of that number; without Ctrl
    // the same digit recalls it.
    input.Hold(VK_CONTROL);
    input.Hold('1');
    camera->HandleInput();
    EXPECT_EQ(1, camera->GetState(1).valid);
    input.Release();

    // A digit without a saved record changes nothing.
    camera->SetPosition(9.0f, 9.0f, 9.0f);
    input.Hold('3');
    camera->HandleInput();
    EXPECT_FALSE(camera->WasStateRecalled());
    ExpectVectorNear(D3DXVECTOR3(9.0f, 9.0f, 9.0f), Own(camera), 0.0f);
    input.Release();

    input.Hold('1');
    camera->HandleInput();
    EXPECT_TRUE(camera->WasStateRecalled());
    // The tolerance is zero because a recall copies the stored floats without arithmetic.
    ExpectVectorNear(D3DXVECTOR3(1.0f, 2.0f, 3.0f), Own(camera), 0.0f);

    // The camera's end writes all ten records, 1,280 bytes; the next run starts from record 1.
    CControlledCamera::SetInstance(nullptr);
    const std::string file = StateFile();
    // An ASSERT, since the copy below takes its length from the file and would overrun the ten
    // records if the file were longer.
    ASSERT_EQ(1280u, file.size());
    ControlledCameraState states[10];
    std::memcpy(states, file.data(), file.size());
    EXPECT_EQ(1, states[1].valid);
    EXPECT_EQ(0, states[3].valid);
    EXPECT_FLOAT_EQ(100.0f, states[1].nearPlane);
    EXPECT_FLOAT_EQ(260000.0f, states[1].farPlane);
    // Record 1 starts at byte 128, a tenth of the 1,280. Its bytes 12 to 35 must be zero in a
    // record saved by this camera.
    for (int i = 12; i < 36; ++i) EXPECT_EQ(0, file[128 + i]) << "no orbit data from the free camera";

    // The scene camera is there to lose: a valid record 1 takes precedence over its position and
    // its planes.
    std::unique_ptr<Camera> scene = SceneCamera(D3DXVECTOR3(500.0f, 500.0f, 500.0f), 10.0f, 10000.0f);
    camera = CControlledCamera::GetInstance(scene.get());
    ExpectVectorNear(D3DXVECTOR3(1.0f, 2.0f, 3.0f), Own(camera), 0.0f);
    EXPECT_FLOAT_EQ(260000.0f, camera->GetFarPlane());
    // From a record the speed is far * 0.0025 = 650. The scene camera would have given 50.
    EXPECT_FLOAT_EQ(260000.0f * 0.0025f, camera->GetMoveSpeed());
}

TEST_F(DebugCameraTest, ARecordWithoutAFieldOfViewKeepsTheCurrentOne)
{
    ControlledCameraState states[10];
    std::memset(states, 0, sizeof(states));
    states[4] = SavedState(D3DXVECTOR3(4.0f, 5.0f, 6.0f), 3.0f, 3000.0f, 0.0f);
    states[5] = SavedState(D3DXVECTOR3(7.0f, 8.0f, 9.0f), 4.0f, 4000.0f, 0.5f);
    // The file has to exist before the camera does, because the records are loaded when the
    // instance is created. Record 1 is left empty, so the camera still starts from its defaults.
    ASSERT_TRUE(WriteStateFile(StateBytes(states, 10)));
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    const float fov = camera->GetFOV();
    const D3DXMATRIX projection = camera->GetProjectionMatrix();

    input.Hold('4');
    camera->HandleInput();
    ExpectVectorNear(D3DXVECTOR3(4.0f, 5.0f, 6.0f), Own(camera), 0.0f);
    EXPECT_FLOAT_EQ(3.0f, camera->GetNearPlane());
    EXPECT_FLOAT_EQ(3000.0f, camera->GetFarPlane());
    // A stored field of view of zero means that none was saved, so the recall takes the planes but
    // leaves the angle.
    EXPECT_FLOAT_EQ(fov, camera->GetFOV());
    EXPECT_FLOAT_EQ(std::cos(0.5f), camera->GetRotation()._11);
    EXPECT_TRUE(projection == camera->GetProjectionMatrix()) << "a recall does not rebuild the projection";

    // Digit 4 must be up before 5 goes down, so that one poll sees a single digit.
    input.Release();
    input.Hold('5');
    camera->HandleInput();
    EXPECT_FLOAT_EQ(0.5f, camera->GetFOV());
}

TEST_F(DebugCameraTest, AShortOrDamagedStateFileFillsOnlyTheWholeRecordsItHolds)
{
    ControlledCameraState states[10];
    std::memset(states, 0, sizeof(states));
    states[0] = SavedState(D3DXVECTOR3(1.0f, 1.0f, 1.0f), 5.0f, 800.0f, 1.0f);
    states[1] = SavedState(D3DXVECTOR3(2.0f, 2.0f, 2.0f), 5.0f, 800.0f, 1.0f);
    ControlledCameraState damaged[10];
    std::memcpy(damaged, states, sizeof(states));
    // One NaN in the position is enough to reject the whole record.
    damaged[1].position[1] = std::nanf("");
    struct Case {
        const char* name;
        std::string bytes;
        bool logged;
    };
    // The first file ends 72 bytes into record 1 (200 - 128) and is accepted without a message.
    // The second is complete, and its bad record is named in the log.
    const Case cases[] = {
            {"record 1 cut short", StateBytes(states, 2).substr(0, 200), false},
            {"record 1 not finite", StateBytes(damaged, 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A camera writes the state file when it ends, so the previous one must go before the new
        // file is written, or it would overwrite it.
        CControlledCamera::SetInstance(nullptr);
        ASSERT_TRUE(WriteStateFile(c.bytes));
        // The capture has to exist before the camera is created, since the message comes while the
        // file is being loaded.
        const TestSupport::LogCapture log;
        CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
        EXPECT_EQ(1, camera->GetState(0).valid) << "the whole records before it count";
        EXPECT_EQ(0, camera->GetState(1).valid);
        // Record 0 is valid with a near plane of 5, but a start state comes from record 1, so the
        // default of 100 stays.
        EXPECT_FLOAT_EQ(100.0f, camera->GetNearPlane()) << "no start state";
        EXPECT_EQ(c.logged, log.Contains("ControlledCameraStates.bin: record 1 holds a number that is not finite"));
    }
}

TEST_F(DebugCameraTest, TheTimerPollsWhateverCameraTheSlotHolds)
{
    CControlledCamera::PollInstance(); // an empty slot: nothing happens
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    // The test accepts a run in which no timer was started here, but not a second one.
    EXPECT_LE(input.timers, 1);
    if (input.timers) {
        // 20 ms make 50 polls a second, so the default speed of 40 per poll comes to 2000 units a
        // second.
        EXPECT_EQ(20u, input.timerMilliseconds);
    }
    input.Hold(VK_UP);
    // The static poll has to reach the camera in the slot and handle its input just as a direct
    // call would.
    CControlledCamera::PollInstance();
    ExpectVectorNear(D3DXVECTOR3(0.0f, 0.0f, 40.0f), Own(camera), 1e-4f);
}

TEST_F(DebugCameraTest, EachCameraTakesItsOwnKeys)
{
    struct Case {
        int key;
        // One answer per camera and key set. Buttons, Ctrl, Caps Lock and digits do not depend on
        // the set, W needs the letters, and Delete and Page Down belong to the orbit camera with
        // the arrows.
        bool freeArrows, freeLetters, orbitArrows, orbitLetters;
    };
    const Case cases[] = {
            {VK_LBUTTON, true, true, true, true},
            {VK_RBUTTON, true, true, false, false},
            {VK_MBUTTON, true, true, false, false},
            {VK_SHIFT, true, true, false, false},
            {VK_CONTROL, true, true, true, true},
            {VK_CAPITAL, true, true, true, true},
            {'0', true, true, true, true},
            {'9', true, true, true, true},
            {255, true, true, true, true},
            {'W', false, true, false, true},
            {'X', false, false, false, false},
            {VK_END, true, true, true, false},
            {VK_LEFT, true, true, true, false},
            {VK_INSERT, true, true, true, false},
            {VK_DELETE, false, false, true, false},
            {VK_NEXT, false, false, true, false},
            {VK_ESCAPE, false, false, false, false},
            {VK_F2, false, false, false, false},
    };
    // Both cameras are plain locals and not the instance in the slot, so the two can stand side by
    // side.
    CControlledCamera freeCamera;
    CRoundControlledCamera orbitCamera(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The previous case left the letters on, so both cameras go back to the arrow keys before
        // the first pair of checks.
        freeCamera.SetLetterKeys(false);
        orbitCamera.SetLetterKeys(false);
        EXPECT_EQ(c.freeArrows, freeCamera.IsHandledKey(c.key));
        EXPECT_EQ(c.orbitArrows, orbitCamera.IsHandledKey(c.key));
        freeCamera.SetLetterKeys(true);
        orbitCamera.SetLetterKeys(true);
        EXPECT_EQ(c.freeLetters, freeCamera.IsHandledKey(c.key));
        EXPECT_EQ(c.orbitLetters, orbitCamera.IsHandledKey(c.key));
    }
}

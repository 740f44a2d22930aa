// The camera and arcball utilities and the device-free D3DUtil helpers.
#include <gtest/gtest.h>

#include "Utils/ArcBall.h"
#include "Utils/D3DCamera.h"
#include "DrawingUtils/D3DUtil.h"

#include <cmath>
#include <cstring>

namespace {

::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f)
{
    // Compares each component separately, not the distance between the points. A NaN component
    // makes its comparison false and so counts as a mismatch.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
            && std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << "," << actual.y << "," << actual.z << ") instead of ("
                                         << expected.x << "," << expected.y << "," << expected.z << ")";
}

::testing::AssertionResult Near(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f)
{
    // Walks the 16 elements row by row. The message counts from 1 like the _41 style of member
    // names: i = 12 is row 3, column 0 and is reported as element 41.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i / 4][i % 4] - expected.m[i / 4][i % 4]) > tolerance)
            return ::testing::AssertionFailure()
                    << "element " << i / 4 + 1 << i % 4 + 1 << " is " << actual.m[i / 4][i % 4] << " instead of "
                    << expected.m[i / 4][i % 4];
    }
    return ::testing::AssertionSuccess();
}

// Transforms a direction, so the translation row of the matrix has no effect and the callers test
// the rotation alone.
D3DXVECTOR3 TransformNormal(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &v, &m);
    return out;
}

TEST(D3DUtilTest, EachCubeFaceViewLooksDownItsAxisWithItsUp)
{
    struct Face {
        D3DXVECTOR3 look, up;
    };
    // The order is that of the Direct3D cube faces: +x, -x, +y, -y, +z, -z. The two y faces need
    // an up vector along z, because y is parallel to their look direction.
    const Face faces[6] = {
            {{1, 0, 0}, {0, 1, 0}},
            {{-1, 0, 0}, {0, 1, 0}},
            {{0, 1, 0}, {0, 0, -1}},
            {{0, -1, 0}, {0, 0, 1}},
            {{0, 0, 1}, {0, 1, 0}},
            {{0, 0, -1}, {0, 1, 0}},
    };
    for (DWORD f = 0; f < 6; ++f) {
        const D3DXMATRIX view = D3DUtil_GetCubeMapViewMatrix(f);
        // View space is left-handed with z going into the screen, so a correct view matrix carries
        // the look direction to +z and the up vector to +y.
        EXPECT_TRUE(Near(TransformNormal(faces[f].look, view), D3DXVECTOR3(0, 0, 1))) << "face " << f;
        EXPECT_TRUE(Near(TransformNormal(faces[f].up, view), D3DXVECTOR3(0, 1, 0))) << "face " << f;
    }
}

TEST(D3DUtilTest, TrackballRotationCarriesThePointOnTheBallToItsFront)
{
    // The centre of the ball is already at the front, so the result must be exactly the identity
    // quaternion, compared without a tolerance.
    EXPECT_EQ(D3DUtil_GetRotationFromPoint(0.0f, 0.0f, 1.0f), D3DXQUATERNION(0, 0, 0, 1));

    struct Case {
        float sx, sy;
    };
    // Each point lies inside the unit circle; outside it, the square root below would get a
    // negative number.
    const Case cases[] = {{0.3f, 0.0f}, {-0.2f, 0.4f}, {0.5f, -0.1f}};
    for (const Case& c : cases) {
        const D3DXQUATERNION q = D3DUtil_GetRotationFromPoint(c.sx, c.sy, 1.0f);
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &q);
        // Lifts the screen point onto the unit ball. For (-0.2, 0.4) the depth is the square root
        // of 1 - 0.04 - 0.16 = 0.8, about 0.894.
        const D3DXVECTOR3 onBall(c.sx, c.sy, std::sqrt(1.0f - c.sx * c.sx - c.sy * c.sy));
        EXPECT_TRUE(Near(TransformNormal(onBall, rotation), D3DXVECTOR3(0, 0, 1))) << "point " << c.sx << "," << c.sy;
    }
}

TEST(D3DUtilTest, LightInitialiserMakesAWhiteLightAlongItsPosition)
{
    D3DLIGHT9 light;
    // Fills the light with non-zero garbage, so the checks for 0 below hold only if the
    // initialiser clears those fields itself.
    std::memset(&light, 0x55, sizeof(light));
    D3DUtil_InitLight(light, D3DLIGHT_DIRECTIONAL, 0.0f, 3.0f, 4.0f);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Specular.g, 0.0f);
    EXPECT_EQ(light.Position.z, 4.0f);
    // The direction is the position scaled to length 1: (0, 3, 4) has length 5, which gives (0,
    // 0.6, 0.8).
    EXPECT_TRUE(Near(D3DXVECTOR3(light.Direction.x, light.Direction.y, light.Direction.z), D3DXVECTOR3(0, 0.6f, 0.8f)));
    EXPECT_EQ(light.Range, 1000.0f);
    EXPECT_EQ(light.Attenuation0, 0.0f);
}

TEST(CameraTest, StartsAtTheOriginLookingAlongZ)
{
    // No parameters are set, so this pins the constructor's defaults. An identity view means the
    // eye is at the origin, looking along +z with y up.
    CD3DCamera camera;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_TRUE(Near(camera.GetViewMatrix(), identity));
    EXPECT_TRUE(Near(camera.GetBillboardMatrix(), identity));
    EXPECT_FLOAT_EQ(camera.GetFov(), D3DX_PI / 4.0f);
    EXPECT_EQ(camera.GetFarPlane(), 1000.0f);
    D3DXMATRIX projection;
    // The reference uses the default lens: a field of view of 45 degrees, a square aspect ratio
    // and planes at 1 and 1000.
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4.0f, 1.0f, 1.0f, 1000.0f);
    EXPECT_TRUE(Near(camera.GetProjMatrix(), projection));
}

TEST(CameraTest, ViewAndBillboardFollowTheEye)
{
    CD3DCamera camera;
    camera.SetViewParams(D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    EXPECT_TRUE(Near(camera.GetViewDir(), D3DXVECTOR3(-1, 0, 0)));
    D3DXVECTOR3 eyeInView;
    // This transform includes the translation, unlike TransformNormal. The eye must land on the
    // origin of view space, which proves the position part of the view matrix.
    D3DXVec3TransformCoord(&eyeInView, &camera.GetEyePt(), &camera.GetViewMatrix());
    EXPECT_TRUE(Near(eyeInView, D3DXVECTOR3(0, 0, 0)));
    // The billboard turns a quad facing -z to face the camera, without moving it.
    EXPECT_TRUE(Near(TransformNormal(D3DXVECTOR3(0, 0, -1), camera.GetBillboardMatrix()), D3DXVECTOR3(1, 0, 0)));
    // The plain inverse of the view matrix would carry the eye position here, 10 in this case, and
    // would shift each billboard by it.
    EXPECT_EQ(camera.GetBillboardMatrix()._41, 0.0f);
}

// Packs client coordinates as mouse messages carry them, x in the low word and y in the high word.
LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

TEST(ArcBallTest, ScreenPointsLieOnTheBallOrItsRim)
{
    CD3DArcBall ball;
    // Half the window is one ball radius on each axis: 100 pixels across and 50 down. So (150, 50)
    // is 0.5 to the right, and its depth is the square root of 1 - 0.25.
    ball.SetWindow(200, 100, 1.0f);
    EXPECT_TRUE(Near(ball.ScreenToVector(100, 50), D3DXVECTOR3(0, 0, 1)));
    EXPECT_TRUE(Near(ball.ScreenToVector(150, 50), D3DXVECTOR3(0.5f, 0, std::sqrt(0.75f))));
    // Screen y grows downwards while the ball's y grows upwards, so the top edge gives +1.
    EXPECT_TRUE(Near(ball.ScreenToVector(100, 0), D3DXVECTOR3(0, 1, 0)));
    // This point is (400 - 100) / 100 = 3 radii out, so it is scaled back to length 1 with no
    // depth left.
    EXPECT_TRUE(Near(ball.ScreenToVector(400, 50), D3DXVECTOR3(1, 0, 0))) << "outside: on the rim";
}

TEST(ArcBallTest, LeftDragTurnsRightAndMiddleDragsMove)
{
    CD3DArcBall ball;
    ball.SetWindow(200, 200, 1.0f);
    // The translation radius scales the right and middle drags below; the distances expected there
    // assume 1.
    ball.SetTranslationRadius(1.0f);

    EXPECT_TRUE(ball.HandleMouseMessages(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100)));
    EXPECT_TRUE(ball.IsBeingDragged());
    // The drag runs from the front of the ball to the point 0.5 to the right, so the turn comes
    // from those two points.
    ball.HandleMouseMessages(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(150, 100));
    ball.HandleMouseMessages(nullptr, WM_LBUTTONUP, 0, At(150, 100));
    EXPECT_FALSE(ball.IsBeingDragged());
    // A horizontal drag turns about the vertical axis only.
    const D3DXMATRIX& r = *ball.GetRotationMatrix();
    EXPECT_TRUE(Near(TransformNormal(D3DXVECTOR3(0, 1, 0), r), D3DXVECTOR3(0, 1, 0)));
    // The bound is loose on purpose of showing a turn only: the two drag points lie 30 degrees
    // apart on the ball, and the cosine of 30 degrees is already about 0.87.
    EXPECT_LT(TransformNormal(D3DXVECTOR3(0, 0, 1), r).z, 0.99f) << "it did turn";

    // Without the button held a move turns nothing.
    const D3DXMATRIX before = *ball.GetRotationMatrix();
    // The button state travels in the message itself, and 0 means that none is held.
    ball.HandleMouseMessages(nullptr, WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_EQ(*ball.GetRotationMatrix(), before);

    ball.HandleMouseMessages(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, At(100, 100));
    // Each move counts from the previous mouse position, so the steps add up. Moving up the screen
    // lowers y yet raises the translation along y.
    ball.HandleMouseMessages(nullptr, WM_MOUSEMOVE, MK_RBUTTON, At(150, 50));
    ball.HandleMouseMessages(nullptr, WM_MOUSEMOVE, MK_RBUTTON, At(200, 0));
    EXPECT_FLOAT_EQ(ball.GetTranslationMatrix()->_41, 1.0f); // two steps of 50/200 x 2
    EXPECT_FLOAT_EQ(ball.GetTranslationMatrix()->_42, 1.0f);

    ball.HandleMouseMessages(nullptr, WM_MBUTTONDOWN, MK_MBUTTON, At(0, 100));
    ball.HandleMouseMessages(nullptr, WM_MOUSEMOVE, MK_MBUTTON, At(0, 60));
    EXPECT_FLOAT_EQ(ball.GetTranslationMatrix()->_43, 1.0f); // 40/200 x 5

    // A message the ball does not handle returns false, so the caller can tell it apart from a
    // handled one.
    EXPECT_FALSE(ball.HandleMouseMessages(nullptr, WM_KEYDOWN, 0, 0));
}

} // namespace

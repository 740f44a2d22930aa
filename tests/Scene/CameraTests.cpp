// Cameras: projection parameters recovered from the file's matrix, the view
// from the world matrix, the animated field of view, the height lock and
// activation.
#include "Scene/Camera.h"
#include "SceneRecords.h"

#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/ActiveCameraView.h"
#include "Graphics/TexMap/MapKinds.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace SceneRecords;

namespace {

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The record lives on this stack frame, so the returned camera has to hold what it needs once the
// constructor is done. The world matrix is the identity, which leaves the projection as the one
// thing that varies.
std::unique_ptr<Camera> FromFile(const D3DXMATRIX& projection)
{
    ScenePack::Camera record;
    FillCamera(&record, "Camera01_01", Identity(), projection);
    return std::unique_ptr<Camera>(new Camera(record));
}

TEST(Camera, RecoversPerspectiveAndOrthographicParametersFromTheFile)
{
    D3DXMATRIX perspective;
    // The parameters can be read back from single elements: _22 / _11 is the aspect ratio, -_43 /
    // _33 the near plane and _43 / (1 - _33) the far plane. Here _33 is 1000 / 999, so 1 - _33
    // keeps few float digits and the far plane gets the wide tolerance of 0.5.
    D3DXMatrixPerspectiveFovLH(&perspective, 0.785398f, 1.3333334f, 1.0f, 1000.0f);
    std::unique_ptr<Camera> camera = FromFile(perspective);
    EXPECT_NEAR(0.785398f, camera->GetFOV(), 1e-5f);
    EXPECT_NEAR(1.3333334f, camera->GetAspectRatio(), 1e-5f);
    EXPECT_NEAR(1.0f, camera->GetNearPlane(), 1e-3f);
    EXPECT_NEAR(1000.0f, camera->GetFarPlane(), 0.5f);
    EXPECT_FALSE(camera->IsOrthographic());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(perspective[i], camera->GetProjectionMatrix()[i], 1e-3f);

    D3DXMATRIX ortho;
    // An orthographic matrix has _34 = 0 and _44 = 1. The size comes from 2 / _11 = 2 / 0.01 = 200
    // and 2 / _22 = 2 / 0.02 = 100.
    D3DXMatrixOrthoLH(&ortho, 200.0f, 100.0f, 5.0f, 505.0f);
    camera = FromFile(ortho);
    EXPECT_TRUE(camera->IsOrthographic());
    EXPECT_NEAR(200.0f, camera->GetOrthoWidth(), 1e-3f);
    EXPECT_NEAR(100.0f, camera->GetOrthoHeight(), 1e-3f);
    EXPECT_NEAR(5.0f, camera->GetNearPlane(), 1e-3f);
    EXPECT_NEAR(505.0f, camera->GetFarPlane(), 1e-2f);
}

TEST(Camera, NamedCamerasStartFromTheDefaults)
{
    Camera camera("Debug");
    EXPECT_FLOAT_EQ(1.5707964f, camera.GetFOV());
    EXPECT_FLOAT_EQ(10.0f, camera.GetNearPlane());
    EXPECT_FLOAT_EQ(10000.0f, camera.GetFarPlane());
    EXPECT_FLOAT_EQ(1.3333334f, camera.GetAspectRatio());
    EXPECT_EQ(2, camera.GetType());
}

TEST(Camera, HorizontalFieldOfViewKeepsTheWidthOfAFourByThreeView)
{
    Camera camera("Wide");
    camera.SetFOV(D3DX_PI / 3.0f);
    camera.SetAspectRatio(16.0f / 9.0f);
    camera.SetHorizontalFOV(true);
    D3DXMATRIX expected;
    // The half width of the 4:3 view is tan(30°) * 1.3333 = 0.770. Divided by 16:9 it gives a half
    // height of 0.433, so the vertical field shrinks from 60 to about 46.8 degrees.
    const float fov = 2.0f * std::atan(std::tan(D3DX_PI / 6.0f) * 1.3333334f / 1.7777778f);
    D3DXMatrixPerspectiveFovLH(&expected, fov, 16.0f / 9.0f, 10.0f, 10000.0f);
    EXPECT_NEAR(expected._22, camera.GetProjectionMatrix()._22, 1e-5f);
    // At 4:3 the correction factor is 1 and the plain 60 degree field returns, _22 = 1.732. The
    // new aspect ratio has to reach the projection with no further call.
    camera.SetAspectRatio(1.3333334f);
    EXPECT_NEAR(1.0f / std::tan(D3DX_PI / 6.0f), camera.GetProjectionMatrix()._22, 1e-4f);
}

TEST(Camera, TheViewLooksAlongTheNegativeZAxisOfTheWorldMatrix)
{
    Camera camera("Above");
    camera.SetLocalPosition(0.0f, 0.0f, 10.0f);
    camera.UpdateWorldMatrix(Identity());
    const D3DXVECTOR3 direction = camera.GetViewDirection();
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 inView;
    // View space is left-handed: +z points ahead, so a camera at height 10 looking down sees the
    // origin at z = +10.
    D3DXVec3TransformCoord(&inView, &origin, &camera.GetViewMatrix());
    EXPECT_NEAR(10.0f, inView.z, 1e-5f) << "the origin lies 10 units in front";
    EXPECT_NEAR(0.0f, inView.x, 1e-5f);
    EXPECT_NEAR(-1.0f, direction.z, 1e-5f);
    EXPECT_NEAR(1.0f, camera.GetUpVector().y, 1e-5f);

    // With a target the view turns to it with world +Z up.
    camera.SetTargetPoint(10.0f, 0.0f, 10.0f);
    const D3DXVECTOR3 target(10.0f, 0.0f, 10.0f);
    // The target lies 10 units along +X from the camera. The view has to be updated after the
    // target is set, and the target then falls on the view axis.
    camera.UpdateViewMatrix();
    D3DXVec3TransformCoord(&inView, &target, &camera.GetViewMatrix());
    EXPECT_NEAR(0.0f, inView.x, 1e-4f);
    EXPECT_NEAR(0.0f, inView.y, 1e-4f);
    EXPECT_NEAR(10.0f, std::fabs(inView.z), 1e-4f);
}

TEST(Camera, FieldOfViewChangesAlongACosineEase)
{
    // The timer is global and keeps its time between tests, so the start time is set before the
    // animation begins.
    GetGlobalTimer()->SetTime(0.0f);
    Camera camera("Zoom");
    camera.SetFOV(0.5f);
    camera.SetFOVAnimated(1.0f, 2.0f);
    GetGlobalTimer()->SetTime(1.0f);
    camera.UpdateViewMatrix();
    // Halfway through the two seconds the ease is (1 - cos(pi / 2)) / 2 = 0.5, which gives 0.5 +
    // 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(0.75f, camera.GetFOV(), 1e-5f);
    // Past the end, at 2.5 of 2 seconds, the field rests exactly on its target and does not swing
    // back with the cosine.
    GetGlobalTimer()->SetTime(2.5f);
    camera.UpdateViewMatrix();
    EXPECT_FLOAT_EQ(1.0f, camera.GetFOV());
    camera.SetFOVAnimated(0.2f, 0.0f);
    EXPECT_FLOAT_EQ(0.2f, camera.GetFOV()) << "no time: at once";
}

TEST(Camera, TheHeightLockKeepsTheFirstHeightItSees)
{
    Camera camera("Walker");
    camera.SetLocalPosition(0.0f, 0.0f, 120.0f);
    camera.UpdateWorldMatrix(Identity());
    camera.LockHeight();
    camera.UpdateViewMatrix();
    // The new height of 300 must give way to the locked 120 once both updates have run, while the
    // sideways move to x = 5 goes through.
    camera.SetLocalPosition(5.0f, 0.0f, 300.0f);
    camera.UpdateWorldMatrix(Identity());
    camera.UpdateViewMatrix();
    EXPECT_FLOAT_EQ(120.0f, camera.GetWorldMatrix()._43);
    EXPECT_FLOAT_EQ(5.0f, camera.GetWorldMatrix()._41);
}

TEST(Camera, ActivationPublishesViewProjectionAndPlanes)
{
    std::unique_ptr<Camera> camera(new Camera("Main"));
    camera->SetLocalPosition(0.0f, 0.0f, 50.0f);
    camera->UpdateWorldMatrix(Identity());
    camera->Activate();
    EXPECT_EQ(camera.get(), Camera::GetActive());
    // The addresses are compared: the active view is the camera's own matrix and no copy, so it
    // must be withdrawn when the camera dies.
    EXPECT_EQ(&camera->GetViewMatrix(), GetActiveCameraView());
    CResourceManager* cache = CResourceManager::Instance();
    // Looking down from z = 50, view depth is 50 - z, so _43 is 50 in both matrices.
    EXPECT_FLOAT_EQ(camera->GetViewMatrix()._43, cache->GetTransform(D3DTS_VIEW)->_43);
    EXPECT_FLOAT_EQ(camera->GetProjectionMatrix()._22, cache->GetTransform(D3DTS_PROJECTION)->_22);
    // A point in front of the camera is inside all six planes; one behind is not.
    const D3DXPLANE* planes = Camera::GetActiveFrustumPlanes();
    // The plane normals point inwards: a point is outside as soon as one signed distance is
    // negative.
    auto inside = [planes](const D3DXVECTOR3& p) {
        for (int i = 0; i < 6; ++i)
            if (planes[i].a * p.x + planes[i].b * p.y + planes[i].c * p.z + planes[i].d < 0.0f) return false;
        return true;
    };
    EXPECT_TRUE(inside(D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(inside(D3DXVECTOR3(0.0f, 0.0f, 100.0f)));
    // At depth 50 the default 90 degree field at 4:3 reaches about 66.7 units to either side, so x
    // = 1000 is far out.
    EXPECT_FALSE(inside(D3DXVECTOR3(1000.0f, 0.0f, 0.0f)));
    camera.reset();
    EXPECT_EQ(nullptr, Camera::GetActive()) << "a deleted camera is no longer the active one";
    EXPECT_EQ(nullptr, GetActiveCameraView());
}

// A scene camera as a projection map's projector: the map recomputes the
// views of projector and active camera, so a projector moved since its last
// view still throws its picture from where it now stands.
TEST(Camera, AProjectorCameraIsFollowedWhereItNowStands)
{
    std::unique_ptr<Camera> camera(new Camera("Main"));
    std::unique_ptr<Camera> projector(new Camera("Projector"));
    camera->UpdateWorldMatrix(Identity());
    camera->Activate();
    projector->UpdateWorldMatrix(Identity());
    projector->UpdateViewMatrix();
    // Taken by value, since a reference would follow the recomputed view and the comparison below
    // would say nothing.
    const D3DXMATRIX stale = projector->GetViewMatrix();
    projector->SetLocalPosition(40.0f, 0.0f, 0.0f);
    // The projector's view is deliberately not updated after the move; that is left to
    // UpdateTransform.
    projector->UpdateWorldMatrix(Identity());

    ProjectionMap map;
    // The address is made up, so nothing on this path may read through the texture pointer.
    map.AddTexture(reinterpret_cast<IDirect3DBaseTexture9*>(uintptr_t(0x1000)));
    ProjectionMap::SetProjectorCamera(projector.get());
    map.UpdateTransform();
    // The projector pointer is static and would outlive the local camera, so it is cleared before
    // the test ends.
    ProjectionMap::SetProjectorCamera(nullptr);
    EXPECT_FALSE(stale == projector->GetViewMatrix()) << "the projector's view was recomputed";
    // The projector's own position lands in the middle of the picture.
    D3DXVECTOR3 onAxis(40.0f, 0.0f, 0.0f);
    D3DXVECTOR4 inCamera, picture;
    // The map's matrix starts from the active camera's view space, so the world point goes there
    // first. D3DXVec4Transform does not divide by w; 0.5 is the middle of the 0 to 1 texture
    // range.
    D3DXVec3Transform(&inCamera, &onAxis, &camera->GetViewMatrix());
    D3DXVec4Transform(&picture, &inCamera, map.GetTransformMatrix());
    EXPECT_NEAR(0.5f, picture.x, 1e-4f);
    EXPECT_NEAR(0.5f, picture.y, 1e-4f);
    camera.reset();
}

} // namespace

// The eased interpolator and the camera switcher: the ease's shape and its exact landing, the rest-move-arrive cycle
// between viewpoints, least-use choice without repeats, and a switcher without viewpoints or without a camera, which
// must leave the camera where it is instead of crashing.
#include "Cameras/CameraSwitcher.h"
#include "Cameras/VectorInterpolator.h"

#include "Scene/Camera.h"
#include "Scene/Object.h"
#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

const D3DXVECTOR3 kOrigin(0.0f, 0.0f, 0.0f);

// Puts a free-standing object at a world position (outside a scene no hierarchy walk does it).
void Place(Object* object, float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    object->SetLocalMatrix(m);
    object->SetWorldMatrix(m);
}

TEST(VectorInterpolator, EasesFromRestToRestAndLandsExactly)
{
    VectorInterpolator v(kOrigin, D3DXVECTOR3(10.0f, -20.0f, 4.0f), 4.0f);
    EXPECT_FALSE(v.IsMoving());
    v.Begin();
    ASSERT_TRUE(v.IsMoving());
    v.Advance(1.0f); // a quarter of the way in time, (1 - cos(pi/4)) / 2 of the way in space
    EXPECT_NEAR(v.GetCurrent().x, 10.0f * 0.1464466f, 1e-4f);
    v.Advance(1.0f);
    EXPECT_NEAR(v.GetCurrent().x, 5.0f, 1e-4f);
    EXPECT_NEAR(v.GetCurrent().y, -10.0f, 1e-4f);
    v.Advance(5.0f); // past the end: exactly the end, and at rest
    EXPECT_EQ(v.GetCurrent(), D3DXVECTOR3(10.0f, -20.0f, 4.0f));
    EXPECT_FALSE(v.IsMoving());
    EXPECT_FLOAT_EQ(v.GetElapsed(), 4.0f);
}

TEST(VectorInterpolator, ZeroDurationJumpsAtTheFirstStepAndBeginAtTheEndDoesNothing)
{
    VectorInterpolator v(kOrigin, D3DXVECTOR3(1.0f, 2.0f, 3.0f), 0.0f);
    v.Begin();
    v.Advance(0.0f);
    EXPECT_EQ(v.GetCurrent(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));

    VectorInterpolator still(kOrigin, kOrigin, 5.0f);
    still.Begin();
    EXPECT_FALSE(still.IsMoving());
    EXPECT_FLOAT_EQ(still.GetElapsed(), 5.0f);
}

TEST(VectorInterpolator, LerpFloat)
{
    EXPECT_FLOAT_EQ(LerpFloat(0.25f, 4.0f, 8.0f), 5.0f);
}

// Viewpoint cameras with their look-at dummies, placed along the x axis.
class SwitcherTest : public ::testing::Test {
protected:
    void AddViewpoints(int count)
    {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "Camera%02i_01", i + 1);
            cameras.emplace_back(new Camera(std::string(name)));
            Place(cameras.back().get(), 100.0f * float(i + 1), 0.0f, 2.0f);
            std::snprintf(name, sizeof(name), "Camera_dummy%02i_01", i + 1);
            targets.emplace_back(new Object(std::string(name)));
            Place(targets.back().get(), 100.0f * float(i + 1), 50.0f, 0.0f);
            switcher.AddCamera(cameras.back().get(), targets.back().get());
        }
    }
    void SetTiming(float move, float restMin, float restMax)
    {
        *tuning.GetValuePtr("Camera.InterpolationTime") = move;
        *tuning.GetValuePtr("Camera.WaitInPositionMin") = restMin;
        *tuning.GetValuePtr("Camera.WaitInPositionMax") = restMax;
        switcher.Init(tuning);
    }
    // Steps until the switcher picks its next destination; returns the viewpoint it left.
    Camera* RunToNextArrival()
    {
        Camera* destination = switcher.GetTo().first;
        for (int i = 0; i < 10000 && switcher.GetTo().first == destination; ++i) switcher.Update(0.5f);
        return switcher.GetFrom().first;
    }

    TuningControl tuning;
    CameraSwitcher switcher;
    // Scene objects are allocated through their own aligned allocation. The switcher sets the moved camera's local
    // position; the scene's hierarchy walk would then make it the world position.
    std::unique_ptr<Camera> mainCameraObject = std::make_unique<Camera>(std::string("MainCamera01"));
    Camera& mainCamera = *mainCameraObject;
    std::vector<std::unique_ptr<Camera>> cameras;
    std::vector<std::unique_ptr<Object>> targets;
};

TEST_F(SwitcherTest, WithoutViewpointsTheCameraStaysWhereItIs)
{
    Place(&mainCamera, 3.0f, 4.0f, 5.0f);
    switcher.SetCamera(&mainCamera);
    switcher.Init(tuning);
    for (int i = 0; i < 3; ++i) switcher.Update(1.0f);
    EXPECT_EQ(*mainCamera.GetLocalPosition(), D3DXVECTOR3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(switcher.GetFrom().first, nullptr);
}

TEST_F(SwitcherTest, WithoutACameraTheCycleStillRuns)
{
    AddViewpoints(2);
    SetTiming(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 10; ++i) switcher.Update(0.5f);
    EXPECT_NE(switcher.GetFrom().first, nullptr);
}

TEST_F(SwitcherTest, FirstFrameJumpsToAViewpointAndRestsThere)
{
    AddViewpoints(3);
    switcher.SetCamera(&mainCamera);
    SetTiming(10.0f, 5.0f, 8.0f);
    switcher.Update(0.04f);
    Camera* from = switcher.GetFrom().first;
    ASSERT_NE(from, nullptr);
    EXPECT_NE(switcher.GetTo().first, from);
    EXPECT_EQ(*mainCamera.GetLocalPosition(), *from->GetPosition());
    EXPECT_GE(switcher.GetWait(), 5.0f);
    EXPECT_LE(switcher.GetWait(), 8.0f);
    // Resting: the frames count the wait down and nothing moves.
    const float wait = switcher.GetWait();
    switcher.Update(1.0f);
    EXPECT_FLOAT_EQ(switcher.GetWait(), wait - 1.0f);
    EXPECT_EQ(*mainCamera.GetLocalPosition(), *from->GetPosition());
}

TEST_F(SwitcherTest, MovesEasedBetweenTwoViewpointsWhileLookingBetweenTheirTargets)
{
    AddViewpoints(2);
    switcher.SetCamera(&mainCamera);
    SetTiming(10.0f, 2.0f, 2.0f);
    switcher.Update(0.0f);
    const D3DXVECTOR3 start = *switcher.GetFrom().first->GetPosition();
    const D3DXVECTOR3 end = *switcher.GetTo().first->GetPosition();
    switcher.Update(2.5f); // the rest is over; its last half second starts the move
    switcher.Update(4.5f); // half the move: half the way
    const D3DXVECTOR3 middle = (start + end) * 0.5f;
    EXPECT_NEAR(mainCamera.GetLocalPosition()->x, middle.x, 1e-3f);
    EXPECT_NEAR(switcher.GetTargetInterpolator().GetCurrent().y, 50.0f, 1e-3f);
    switcher.Update(6.0f); // arrived a second ago: the next destination is chosen and that second rested
    EXPECT_EQ(*mainCamera.GetLocalPosition(), end);
    EXPECT_EQ(*switcher.GetFrom().first->GetPosition(), end);
    EXPECT_FLOAT_EQ(switcher.GetWait(), 1.0f);
}

TEST_F(SwitcherTest, EightViewpointsAreVisitedEvenlyAndNeverTwiceInARow)
{
    AddViewpoints(8);
    switcher.SetCamera(&mainCamera);
    SetTiming(1.0f, 0.5f, 1.0f);
    std::srand(7);
    std::map<Camera*, int> visits;
    Camera* previous = nullptr;
    for (int arrival = 0; arrival < 80; ++arrival) {
        Camera* at = RunToNextArrival();
        ASSERT_NE(at, previous);
        ++visits[at];
        previous = at;
    }
    ASSERT_EQ(visits.size(), 8u);
    for (const auto& entry : visits) {
        EXPECT_GE(entry.second, 8) << entry.first->GetName();
        EXPECT_LE(entry.second, 12) << entry.first->GetName();
    }
}

TEST_F(SwitcherTest, OneViewpointIsReachedAndKept)
{
    AddViewpoints(1);
    switcher.SetCamera(&mainCamera);
    SetTiming(1.0f, 0.1f, 0.1f);
    for (int i = 0; i < 50; ++i) switcher.Update(0.3f);
    EXPECT_EQ(*mainCamera.GetLocalPosition(), *cameras[0]->GetPosition());
}

TEST_F(SwitcherTest, InitPutsTheCameraBackToTheViewpointItCameFrom)
{
    AddViewpoints(2);
    switcher.SetCamera(&mainCamera);
    SetTiming(10.0f, 0.0f, 0.0f);
    switcher.Update(0.0f);
    switcher.Update(3.0f); // on the way
    const D3DXVECTOR3 from = *switcher.GetFrom().first->GetPosition();
    ASSERT_NE(*mainCamera.GetLocalPosition(), from);
    SetTiming(7.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(switcher.GetPositionInterpolator().GetDuration(), 7.0f);
    EXPECT_FALSE(switcher.GetPositionInterpolator().IsMoving());
    EXPECT_EQ(switcher.GetPositionInterpolator().GetCurrent(), from);
}

TEST_F(SwitcherTest, ForbiddenTransitionsHoldInBothDirectionsByGroup)
{
    AddViewpoints(3);
    switcher.AddForbiddenTransition(1, 3);
    EXPECT_TRUE(switcher.IsForbiddenTransition(cameras[0].get(), cameras[2].get()));
    EXPECT_TRUE(switcher.IsForbiddenTransition(cameras[2].get(), cameras[0].get()));
    EXPECT_FALSE(switcher.IsForbiddenTransition(cameras[0].get(), cameras[1].get()));
    const auto sameGroup = std::make_unique<Camera>(std::string("Camera03_07"));
    EXPECT_TRUE(switcher.IsForbiddenTransition(sameGroup.get(), cameras[0].get()));
}

} // namespace

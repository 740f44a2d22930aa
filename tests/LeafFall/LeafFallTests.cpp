// The leaf fall over a small scene built here (three leaf shapes and a dummy, no device): clones under names of their
// own for two falls, nothing without shapes or a dummy, the count rules of the presets, the preset mix and the start
// interval counted over simulated time with a fixed seed, leaves starting inside their box and falling to sleep, and
// the noise values bound to the tuning tree; a leaf's drift noise moves its direction by the noise's value.
#include <gtest/gtest.h>

#include <LogCapture.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LeafFall/FallingLeaf.h"
#include "LeafFall/LeafFall.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/Timer.h"
#include "Utils/TuningControl/TuningControl.h"

using TestSupport::LogCapture;

namespace {

const D3DXVECTOR3 kDummyPosition(10.0f, 20.0f, 30.0f);

class LeafFallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::srand(20);
        for (int i = 1; i <= 3; ++i) scene.AddObject(new GeomObject(FormatString("Falling%02d", i)));
        Object* dummy = new Object("Dummy_falling01");
        D3DXMATRIX at;
        D3DXMatrixTranslation(&at, kDummyPosition.x, kDummyPosition.y, kDummyPosition.z);
        dummy->SetLocalMatrix(at);
        scene.AddObject(dummy);
        scene.GetRoot()->UpdateHierarchy();
    }

    // The three shapes and the dummy, one preset for all three levels, a steady fall straight down.
    void SetUpFall(LeafFall& fall, int leaves, float interval)
    {
        fall.SetScene(&scene);
        for (int i = 1; i <= 3; ++i) fall.AddLeafInstance(FormatString("Falling%02d", i));
        fall.SetLeafDummy("Dummy_falling01");
        fall.SetTuning(&tuning, "Test");
        fall.SetMaxNumLeafs(leaves);
        fall.SetMinNumLeafs(leaves);
        fall.SetMedNumLeafs(leaves);
        for (auto set : {&LeafFall::SetMaxMinInterval, &LeafFall::SetMaxMaxInterval, &LeafFall::SetMinMinInterval,
                     &LeafFall::SetMinMaxInterval, &LeafFall::SetMedMinInterval, &LeafFall::SetMedMaxInterval})
            (fall.*set)(interval);
        fall.SetMaxLeavesTime(1000.0f);
        fall.SetMinLeavesTime(1000.0f);
        fall.SetMedLeavesTime(1000.0f);
        fall.SetAreaSize(10.0f, 20.0f, 4.0f);
        fall.SetBaseFallDirection(0.0f, 0.0f, -1.0f);
        fall.SetMinSpeed(2.0f);
        fall.SetMaxSpeed(3.0f);
    }

    // Declared first: the falls' bindings point into their leaves and go with them.
    TuningControl tuning;
    Scene scene {nullptr};
};

TEST_F(LeafFallTest, TwoFallsFromTheSameShapesCloneUnderNamesOfTheirOwn)
{
    LogCapture log;
    LeafFall farFall, nearFall;
    SetUpFall(farFall, 12, 0.5f);
    SetUpFall(nearFall, 8, 0.5f);
    ASSERT_EQ(12, farFall.GetLeafCount());
    ASSERT_EQ(8, nearFall.GetLeafCount());
    std::set<std::string> names;
    for (const LeafFall* fall : {&farFall, &nearFall})
        for (int i = 0; i < fall->GetLeafCount(); ++i) {
            GeomObject* clone = fall->GetLeaf(i)->GetObject();
            SCOPED_TRACE(clone->GetName());
            names.insert(clone->GetName());
            // In the scene's name map, so the scene draws and updates it.
            EXPECT_EQ(clone, scene.GetGeomObject(clone->GetName()));
            EXPECT_EQ(scene.GetRoot(), clone->GetParent());
            EXPECT_FALSE(clone->IsVisible()) << "asleep until started";
            EXPECT_EQ(2, clone->GetModifierCount()) << "tumbled and shaken by the scene's update";
        }
    EXPECT_EQ(20u, names.size());
    EXPECT_FALSE(log.Contains("already exists")) << log.Messages();
    // The first fall keeps the plain running number.
    EXPECT_EQ(farFall.GetLeaf(0)->GetObject()->GetName().substr(9), "0");
}

TEST_F(LeafFallTest, WithoutShapesNoCloneIsMadeAndNothingFalls)
{
    LogCapture log;
    LeafFall fall;
    fall.SetScene(&scene);
    fall.AddLeafInstance("Falling11");
    fall.SetLeafDummy("Dummy_falling01");
    fall.SetMaxNumLeafs(50);
    EXPECT_EQ(0, fall.GetLeafCount());
    EXPECT_EQ(0, fall.GetLeafInstanceCount());
    EXPECT_TRUE(log.Contains("Error at LeafFall::AddLeafInstance, failed to get object 'Falling11'"));
    for (int i = 0; i < 20; ++i) fall.Update(0.1f);
    EXPECT_EQ(0.0f, fall.GetElapsedTime());
    EXPECT_EQ(0, fall.GetActiveLeafCount());
}

TEST_F(LeafFallTest, WithoutADummyThePoolFillsButNothingFalls)
{
    LogCapture log;
    LeafFall fall;
    SetUpFall(fall, 6, 0.5f);
    fall.SetLeafDummy("Dummy_falling02");
    EXPECT_TRUE(log.Contains("Error at LeafFall::SetLeafDummy, failed to get object 'Dummy_falling02'"));
    EXPECT_EQ(nullptr, fall.GetLeafDummy());
    EXPECT_EQ(6, fall.GetLeafCount());
    for (int i = 0; i < 20; ++i) fall.Update(0.1f);
    EXPECT_EQ(0.0f, fall.GetElapsedTime());
    EXPECT_EQ(0, fall.GetActiveLeafCount());
}

TEST_F(LeafFallTest, CountRulesOfThePresets)
{
    struct Case {
        const char* what;
        int max, min, med;
        uint32_t wantMax, wantMin, wantMed;
    };
    const Case cases[] = {
            {"in range", 100, 25, 60, 100, 25, 60},
            {"Min above Max", 100, 150, 60, 100, 0, 60},
            {"Min of 0", 100, 0, 60, 100, 0, 60},
            {"Med below Min", 100, 25, 10, 100, 25, 25},
            {"Med above Max", 100, 25, 101, 100, 25, 25},
            {"Med of 0 with a Min of 0", 100, 0, 0, 100, 0, 0},
            {"negative Max", -5, 3, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeafFall fall;
        fall.SetMaxNumLeafs(c.max);
        fall.SetMinNumLeafs(c.min);
        fall.SetMedNumLeafs(c.med);
        EXPECT_EQ(c.wantMax, fall.GetMaxPreset().nNumLeafs);
        EXPECT_EQ(c.wantMin, fall.GetMinPreset().nNumLeafs);
        EXPECT_EQ(c.wantMed, fall.GetMedPreset().nNumLeafs);
    }
}

TEST_F(LeafFallTest, ThePoolOnlyGrows)
{
    LeafFall fall;
    SetUpFall(fall, 10, 0.5f);
    fall.SetMaxNumLeafs(4);
    EXPECT_EQ(10, fall.GetLeafCount());
    EXPECT_EQ(4u, fall.GetMaxPreset().nNumLeafs);
    fall.SetMaxNumLeafs(15);
    EXPECT_EQ(15, fall.GetLeafCount());
}

TEST_F(LeafFallTest, TheBaseFallDirectionIsNormalisedUnlessZero)
{
    LeafFall fall;
    fall.SetBaseFallDirection(0.4f, 0.0f, -1.0f);
    EXPECT_NEAR(0.3714f, fall.GetBaseFallDirection().x, 1e-4f);
    EXPECT_EQ(0.0f, fall.GetBaseFallDirection().y);
    EXPECT_NEAR(-0.9285f, fall.GetBaseFallDirection().z, 1e-4f);
    fall.SetBaseFallDirection(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 zero = fall.GetBaseFallDirection();
    EXPECT_TRUE(zero.x == 0.0f && zero.y == 0.0f && zero.z == 0.0f);
}

// One preset for all levels: a leaf starts every interval (the first at once) until the number is in the air, and
// never more. With steps of 1/8 s and an interval of 0.5 s the next start comes on the fifth step after the last.
TEST_F(LeafFallTest, LeavesStartOneIntervalApartUpToTheNumber)
{
    LeafFall fall;
    SetUpFall(fall, 4, 0.5f);
    fall.SetMinSpeed(0.01f);
    fall.SetMaxSpeed(0.01f);
    for (int step = 1; step <= 40; ++step) {
        fall.Update(0.125f);
        SCOPED_TRACE(step);
        ASSERT_EQ(4, fall.GetCurrentNumLeafs());
        EXPECT_EQ(std::min(4, 1 + (step - 1) / 5), fall.GetActiveLeafCount());
    }
}

TEST_F(LeafFallTest, StartIntervalsLieBetweenTheShortestAndTheLongest)
{
    LeafFall fall;
    SetUpFall(fall, 400, 0.0f);
    for (auto set : {&LeafFall::SetMaxMinInterval, &LeafFall::SetMinMinInterval, &LeafFall::SetMedMinInterval})
        (fall.*set)(0.25f);
    for (auto set : {&LeafFall::SetMaxMaxInterval, &LeafFall::SetMinMaxInterval, &LeafFall::SetMedMaxInterval})
        (fall.*set)(1.0f);
    fall.SetMinSpeed(0.01f);
    fall.SetMaxSpeed(0.01f);
    const float dt = 0.0625f;
    std::vector<float> starts;
    int active = 0;
    for (int step = 1; step <= 960; ++step) { // one simulated minute
        fall.Update(dt);
        if (fall.GetActiveLeafCount() > active) starts.push_back(fall.GetElapsedTime());
        active = fall.GetActiveLeafCount();
    }
    ASSERT_GT(starts.size(), 50u);
    float shortest = 1e9f, longest = 0.0f;
    for (size_t i = 1; i < starts.size(); ++i) {
        shortest = std::min(shortest, starts[i] - starts[i - 1]);
        longest = std::max(longest, starts[i] - starts[i - 1]);
    }
    EXPECT_GT(shortest, 0.25f);
    EXPECT_LE(longest, 1.0f + dt);
    EXPECT_LT(shortest, 0.4f) << "the draws spread over the range";
    EXPECT_GT(longest, 0.9f);
}

TEST_F(LeafFallTest, ANumberOfZeroStartsNoLeaf)
{
    LeafFall fall;
    SetUpFall(fall, 5, 0.5f);
    fall.SetMaxNumLeafs(0);
    fall.SetMinNumLeafs(0);
    fall.SetMedNumLeafs(0);
    for (int step = 0; step < 100; ++step) fall.Update(0.1f);
    EXPECT_EQ(0, fall.GetCurrentNumLeafs());
    EXPECT_EQ(0, fall.GetActiveLeafCount());
}

// Three different presets: the mix in force always lies between two neighbouring ones, changes only when its time is
// up, and over many draws reaches from the Max preset to the Min preset.
TEST_F(LeafFallTest, ThePresetMixDriftsBetweenTheLevels)
{
    LeafFall fall;
    SetUpFall(fall, 30, 0.5f);
    fall.SetMinNumLeafs(2);
    fall.SetMedNumLeafs(10);
    fall.SetMaxMinInterval(0.2f);
    fall.SetMedMinInterval(1.0f);
    fall.SetMinMinInterval(3.0f);
    fall.SetMaxLeavesTime(4.0f);
    fall.SetMedLeavesTime(6.0f);
    fall.SetMinLeavesTime(8.0f);
    fall.SetMinSpeed(0.01f);
    fall.SetMaxSpeed(0.01f);
    std::set<int> numbers;
    int changes = 0;
    float changeAt = fall.GetNextChangeTime();
    for (int step = 1; step <= 2400; ++step) { // five simulated minutes
        fall.Update(0.125f);
        if (fall.GetNextChangeTime() != changeAt) {
            ++changes;
            // The new mix starts when the old one's time is up and lasts its own time.
            EXPECT_GT(fall.GetElapsedTime(), changeAt);
            EXPECT_FLOAT_EQ(fall.GetElapsedTime() + fall.GetCurrentLeavesTime(), fall.GetNextChangeTime());
            changeAt = fall.GetNextChangeTime();
        }
        const int n = fall.GetCurrentNumLeafs();
        numbers.insert(n);
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 30);
        // Between Med and Max the interval eases with the number, between Min and Med likewise.
        const float interval = fall.GetCurrentMinInterval();
        ASSERT_GE(interval, 0.2f - 1e-5f);
        ASSERT_LE(interval, 3.0f + 1e-5f);
        if (n > 10) {
            ASSERT_LE(interval, 1.0f + 1e-5f);
        }
        if (n < 10) {
            ASSERT_GE(interval, 1.0f - 1e-5f);
        }
        ASSERT_LE(fall.GetActiveLeafCount(), 30);
    }
    EXPECT_GT(changes, 30);
    EXPECT_GT(numbers.size(), 10u);

    // Many fresh mixes reach both ends.
    int lowest = 30, highest = 0;
    for (int i = 0; i < 4000; ++i) {
        fall.ChangeIntensity();
        lowest = std::min(lowest, fall.GetCurrentNumLeafs());
        highest = std::max(highest, fall.GetCurrentNumLeafs());
    }
    EXPECT_LE(lowest, 3);
    EXPECT_GE(highest, 29);
}

TEST_F(LeafFallTest, LeavesStartInsideTheirBoxAndFallToSleep)
{
    LeafFall fall;
    SetUpFall(fall, 20, 0.0f);
    fall.SetScale(0.5f);
    const D3DXVECTOR3 half(5.0f, 10.0f, 2.0f);
    float minZ = 1e9f, maxZ = -1e9f;
    for (int i = 0; i < 2000; ++i) {
        const D3DXVECTOR3 p = fall.GetSpawnPoint() - kDummyPosition;
        ASSERT_TRUE(std::fabs(p.x) <= half.x && std::fabs(p.y) <= half.y && std::fabs(p.z) <= half.z);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    EXPECT_LT(minZ, -1.9f);
    EXPECT_GT(maxZ, 1.9f);

    const float dt = 0.1f;
    fall.Update(dt);
    ASSERT_EQ(1, fall.GetActiveLeafCount());
    FallingLeaf* leaf = nullptr;
    for (int i = 0; i < fall.GetLeafCount(); ++i)
        if (fall.GetLeaf(i)->IsActive()) leaf = fall.GetLeaf(i);
    ASSERT_NE(nullptr, leaf);
    const D3DXVECTOR3 start = leaf->GetPosition();
    const D3DXVECTOR3 offset = start - kDummyPosition;
    EXPECT_TRUE(std::fabs(offset.x) <= half.x && std::fabs(offset.y) <= half.y && std::fabs(offset.z) <= half.z);
    EXPECT_GE(leaf->GetSpeed(), 2.0f);
    EXPECT_LE(leaf->GetSpeed(), 3.0f);
    GeomObject* clone = leaf->GetObject();
    EXPECT_TRUE(clone->IsVisible());
    // The clone stands at the leaf, at the fall's scale.
    EXPECT_FLOAT_EQ(0.5f, clone->GetLocalMatrix()._11);
    EXPECT_FLOAT_EQ(0.5f, clone->GetLocalMatrix()._33);
    EXPECT_FLOAT_EQ(start.z, clone->GetLocalMatrix()._43);

    // Straight down at its speed (no noise is set), then asleep and hidden once below height 0.
    leaf->Update(dt);
    EXPECT_NEAR(start.z - dt * leaf->GetSpeed(), leaf->GetPosition().z, 1e-4f);
    EXPECT_FLOAT_EQ(start.x, leaf->GetPosition().x);
    int steps = 0;
    while (leaf->IsActive() && steps < 1000) {
        EXPECT_GE(leaf->GetPosition().z, 0.0f);
        leaf->Update(dt);
        ++steps;
    }
    EXPECT_FALSE(leaf->IsActive());
    EXPECT_FALSE(clone->IsVisible());
    EXPECT_LT(leaf->GetPosition().z, 0.0f);
    EXPECT_GT(steps, 80) << "about 32 m at 2 to 3 m/s";
}

TEST_F(LeafFallTest, ALeafStartedBelowGroundSleepsAtItsFirstStep)
{
    LeafFall fall;
    SetUpFall(fall, 1, 0.0f);
    fall.SetAreaSize(0.0f, 0.0f, 100.0f); // from 20 m below ground to 80 m up
    int startedBelow = 0;
    for (int round = 0; round < 40; ++round) {
        FallingLeaf* leaf = fall.GetLeaf(0);
        leaf->Start(fall.GetSpawnPoint());
        const bool below = leaf->GetPosition().z < 0.0f;
        leaf->Update(0.01f);
        EXPECT_EQ(!below, leaf->IsActive());
        startedBelow += below ? 1 : 0;
        leaf->SetActive(false);
    }
    EXPECT_GT(startedBelow, 0);
}

TEST_F(LeafFallTest, TheLeavesFollowTheirNoiseValues)
{
    {
        LeafFall fall;
        SetUpFall(fall, 3, 0.5f);
        *tuning.GetValuePtr("Test.Noise.Rotation.Strength.y") = 2.5f;
        tuning.SetValue("Test.Noise.Rotation.Strength.y", 2.5f);
        *tuning.GetValuePtr("Test.Noise.Translation.Frequency.z") = 0.75f;
        tuning.SetValue("Test.Noise.Translation.Frequency.z", 0.75f);
        for (int i = 0; i < fall.GetLeafCount(); ++i) {
            D3DXVECTOR3 strength, frequency;
            fall.GetLeaf(i)->GetRotation().GetStrength(&strength);
            fall.GetLeaf(i)->GetTranslation().GetFrequency(&frequency);
            EXPECT_FLOAT_EQ(2.5f, strength.y);
            EXPECT_FLOAT_EQ(0.75f, frequency.z);
        }
        // A sideways noise on the fall direction moves a leaf off its straight line.
        *tuning.GetValuePtr("Test.Noise.BaseFallDirection.Strength.x") = 1.0f;
        tuning.SetValue("Test.Noise.BaseFallDirection.Strength.x", 1.0f);
        D3DXVECTOR3 strength;
        fall.GetLeaf(0)->GetDriftNoise().GetStrength(&strength);
        EXPECT_FLOAT_EQ(1.0f, strength.x);
    }
    // The fall is gone: its leaves' callbacks went with it.
    tuning.NotifyAll();
}

// The drift adds its noise to the direction it is given, axis by axis; an axis without strength adds nothing.
TEST(MyNoiseTranslation, AddsItsValueToTheDirection)
{
    GetGlobalTimer()->SetTime(2.75f);
    const D3DXVECTOR3 direction(0.4f, 0.0f, -1.0f);
    const struct {
        const char* what;
        D3DXVECTOR3 strength;
    } cases[] = {{"no strength", {0, 0, 0}}, {"sideways only", {1.5f, 0, 0}}, {"every axis", {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMyNoiseTranslation drift;
        CNoiseCoord twin;
        for (CNoiseCoord* noise : {static_cast<CNoiseCoord*>(&drift), &twin}) {
            noise->SetStartOffset(12.5f, -40.25f, 3.125f);
            noise->SetStrength(c.strength);
            noise->SetFrequency(0.8f, 1.3f, 0.6f);
        }
        const D3DXVECTOR3 moved = drift.Translate(direction);
        const D3DXVECTOR3 value = twin.Evaluate();
        EXPECT_FLOAT_EQ(direction.x + value.x, moved.x);
        EXPECT_FLOAT_EQ(direction.y + value.y, moved.y);
        EXPECT_FLOAT_EQ(direction.z + value.z, moved.z);
        for (int axis = 0; axis < 3; ++axis) {
            if ((&c.strength.x)[axis] == 0.0f) {
                EXPECT_EQ((&direction.x)[axis], (&moved.x)[axis]) << axis;
            }
        }
        if (c.strength.x != 0.0f) {
            EXPECT_NE(direction.x, moved.x) << "a noise with strength moves the direction";
        }
    }
}

} // namespace

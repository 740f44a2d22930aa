// The object tree: the key-frame track on its step grid, playback, blended
// starts, events and key callbacks, links between parents and children,
// clones, the three billboard kinds and damaged records.
#include "Scene/Camera.h"
#include "Scene/Object.h"
#include "Scene/ObjectModifier.h"
#include "SceneRecords.h"

#include "LogCapture.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace SceneRecords;

namespace {

// Drives Object through its public calls and checks the matrices, links and log lines that result.
// The animation tests share one source of time, the global timer: a test starts a window at the
// current clock, moves the clock, updates the world matrix and reads the local matrix back. Since
// the timer outlives a test, SetUp puts it back to zero first. The tree tests own their objects
// themselves and hand plain pointers to AddChild, so links have to be undone before a linked
// object goes out of scope.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { Clock(0.0f); }
    static void Clock(float seconds) { GetGlobalTimer()->SetTime(seconds); }
    static D3DXMATRIX Identity()
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }
    // Evaluates the object's animation at the given global time.
    static void EvaluateAt(Object& object, float seconds)
    {
        // The clock has to move before the update, which samples the animation at the timer's
        // current value. With an identity parent the world matrix of a plain object equals its
        // local matrix.
        Clock(seconds);
        object.UpdateWorldMatrix(Identity());
    }
};

// Frame times and the end are milliseconds, as in the record, while keyTimes are the same moments
// in seconds. Each entry of steps is the index of the key in force at that grid step; stepDuration
// is in milliseconds again.
struct GridCase {
    const char* label;
    std::vector<int> times;
    int end;
    std::vector<int32_t> steps;
    std::vector<float> keyTimes;
    float stepDuration;
};

TEST_F(ObjectTest, KeyFramesAreLaidOnARegularStepGrid)
{
    // With frames at 0, 33 and 133 ms the first gap makes a step of a thirtieth, and the second
    // gap of 100 ms spans three of them. Key 1 therefore fills steps 1 to 3 and key 2 lands on
    // step 4, which gives {0, 1, 1, 1, 2}.
    const GridCase cases[] = {
            {"thirtieths", {0, 33, 67, 100}, 100, {0, 1, 2, 3}, {0.0f, 0.033f, 0.067f, 0.1f}, 33.333332f},
            {"a gap of three frames", {0, 33, 133}, 133, {0, 1, 1, 1, 2}, {0.0f, 0.033f, 0.133f}, 33.333332f},
            {"two frames 100 ms apart", {0, 100}, 100, {0, 1}, {0.0f, 0.1f}, 100.0f},
            // 34 ms counts as a thirtieth, but the step then comes from the end.
            {"34 ms apart", {0, 34, 68}, 68, {0, 1, 2}, {0.0f, 0.034f, 0.068f}, 34.0f},
            {"a single frame", {0}, 0, {0}, {0.0f}, 0.0f},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The track starts without frames because the loop adds its own, with key i at x = 10 * i.
        // Key 0 is thus the one at x = 0, which the last check relies on.
        ScenePack::ObjectProperties record = Track("track", {}, c.end);
        for (size_t i = 0; i < c.times.size(); ++i)
            AddFrame(&record, c.times[i], Translation(10.0f * float(i), 0.0f, 0.0f));
        std::unique_ptr<Object> object(new Object(record));
        EXPECT_EQ(c.steps, object->GetStepTable());
        // An assert, not an expectation: the loop after it indexes the object's key times up to
        // the expected count and would read past the end of a shorter list.
        ASSERT_EQ(c.keyTimes.size(), object->GetKeyTimes().size());
        for (size_t i = 0; i < c.keyTimes.size(); ++i) EXPECT_NEAR(c.keyTimes[i], object->GetKeyTimes()[i], 1e-6f);
        EXPECT_NEAR(c.stepDuration, object->GetStepDuration(), 1e-4f);
        EXPECT_FLOAT_EQ(0.0f, object->GetLocalMatrix()._41) << "the first frame is the local matrix";
    }
}

TEST_F(ObjectTest, PlaybackInterpolatesAndRestsWhenThePlayCountIsUsedUp)
{
    // The two keys stand at x = 0 and x = 10, one second apart, so x is ten times the progress
    // through the window: 0.25 s gives 2.5.
    std::unique_ptr<Object> object(new Object(Track("door", {0, 1000}, 1000)));
    object->StartAnimation(0, 1000, 1.0f, 2, false, false, 0.0f);
    EvaluateAt(*object, 0.25f);
    EXPECT_NEAR(2.5f, object->GetLocalMatrix()._41, 1e-4f);
    EXPECT_NEAR(2.5f, object->GetWorldMatrix()._41, 1e-4f);
    // One pass of 1 s is complete and the second is at 0.5 s, so x is back at 5.
    EvaluateAt(*object, 1.5f);
    EXPECT_NEAR(5.0f, object->GetLocalMatrix()._41, 1e-4f) << "second pass, half way";
    EXPECT_TRUE(object->IsAnimationStarted(false));
    // Exactly two passes have run. The time is not wrapped to the window start, which would give x
    // = 0; the object stops and keeps the last key.
    EvaluateAt(*object, 2.0f);
    EXPECT_FALSE(object->IsAnimationStarted(false));
    EXPECT_FLOAT_EQ(10.0f, object->GetLocalMatrix()._41) << "rests at the window end";

    // Started at clock 2.0 and evaluated at 2.5, half way through the window. Playing would give x
    // = 5, so x = 0 shows that the object went straight to the window start.
    object->StartAnimation(0, 1000, 1.0f, 0, false, true, 0.0f);
    EvaluateAt(*object, 2.5f);
    EXPECT_FALSE(object->IsAnimationStarted(false));
    EXPECT_FLOAT_EQ(0.0f, object->GetLocalMatrix()._41) << "play count 0 with return to start";
}

TEST_F(ObjectTest, AnUnmovedClockChangesNothingAndSpeedZeroFreezes)
{
    std::unique_ptr<Object> object(new Object(Track("door", {0, 1000}, 1000)));
    object->StartAnimation(0, 1000, 1.0f, -1, false, false, 0.0f);
    EvaluateAt(*object, 0.5f);
    // A position the track does not contain serves as a marker. Had the second evaluation at 0.5 s
    // sampled the track again, x would have become 5.
    object->SetLocalPosition(-7.0f, 0.0f, 0.0f);
    EvaluateAt(*object, 0.5f);
    EXPECT_FLOAT_EQ(-7.0f, object->GetLocalMatrix()._41);
    object->SetAnimationSpeed(0.0f);
    // This time the clock does move, from 0.5 to 0.9 s, so only the zero speed can keep the marker
    // in place. A frozen animation still counts as started.
    EvaluateAt(*object, 0.9f);
    EXPECT_FLOAT_EQ(-7.0f, object->GetLocalMatrix()._41);
    EXPECT_TRUE(object->IsAnimationStarted(false));
}

TEST_F(ObjectTest, AWindowThatStartsAfterItsEndRunsOverTheTrackEnd)
{
    std::unique_ptr<Object> object(new Object(Track("wheel", {0, 1000, 2000, 3000}, 3000)));
    // The window runs from 2000 ms to the track end at 3000 and on from 0 to 500, 1500 ms in all.
    // After 0.5 s the progress is a third and the track time 2500 ms, half way between key 2 at x
    // = 20 and key 3 at x = 30.
    object->StartAnimation(2000, 500, 1.0f, -1, false, false, 0.0f);
    EvaluateAt(*object, 0.5f);
    EXPECT_NEAR(0.5f / 1.5f, object->GetAnimationProgress(), 1e-4f) << "window of 3.0 - 1.5 s";
    EXPECT_NEAR(2500.0f, object->GetAnimationTimeMs(), 0.1f);
    EXPECT_NEAR(25.0f, object->GetLocalMatrix()._41, 1e-3f);
}

TEST_F(ObjectTest, RecordsWithoutFramesOrWithShortMatricesLoadAsIdentity)
{
    // The capture stands before the objects so that it receives the messages written while they
    // load.
    TestSupport::LogCapture log;
    ScenePack::ObjectProperties none;
    none.set_name("empty");
    ScenePack::ObjectProperties shortMatrix;
    shortMatrix.set_name("short");
    ScenePack::MatrixFrame* frame = shortMatrix.add_matrixframe();
    // Five values of 3 instead of sixteen: a matrix filled in part would show the threes, whereas
    // the whole frame is expected to fall back to identity. The good frame at 33 ms must survive
    // next to it.
    for (int i = 0; i < 5; ++i) frame->mutable_matrix()->add_values(3.0f);
    AddFrame(&shortMatrix, 33, Translation(1.0f, 2.0f, 3.0f));
    shortMatrix.set_animtimeend(33);
    // These times run backwards and hold a duplicate.
    ScenePack::ObjectProperties jumbled = Track("jumbled", {100, 0, 0, 50}, 100);
    // The gaps are 1 ms and nearly 2,000,000,000 ms, so a grid with a step of 1 ms would need
    // about two billion entries.
    ScenePack::ObjectProperties huge = Track("huge", {0, 1, 2000000000}, -1);

    for (const ScenePack::ObjectProperties* record : {&none, &shortMatrix, &jumbled, &huge}) {
        SCOPED_TRACE(record->name());
        std::unique_ptr<Object> object(new Object(*record));
        // Even the record without frames ends up with one key, so playback has a matrix to read.
        EXPECT_TRUE(object->GetMatrixFrameCount() >= 1);
        // The window of 100 ms reaches past the end of the short track at 33 ms, and the other
        // objects may have a single key. No matrix is checked here; the two evaluations only have
        // to get through.
        object->StartAnimation(0, 100, 1.0f, -1, false, false, 0.0f);
        EvaluateAt(*object, 0.02f);
        EvaluateAt(*object, 0.07f);
    }
    std::unique_ptr<Object> empty(new Object(none));
    EXPECT_TRUE(Identity() == empty->GetLocalMatrix());
    std::unique_ptr<Object> shortOne(new Object(shortMatrix));
    EXPECT_TRUE(Identity() == shortOne->GetKeyMatrices()[0]);
    EXPECT_FLOAT_EQ(1.0f, shortOne->GetKeyMatrices()[1]._41);
    EXPECT_TRUE(log.Contains("Object \"empty\" has no matrix frame"));
    EXPECT_TRUE(log.Contains("Object \"short\": matrix frame 0 holds 5 of 16 values, identity used"));
    EXPECT_TRUE(log.Contains("Object \"jumbled\": matrix frame times are not usable, animation dropped"));
    EXPECT_TRUE(log.Contains("Object \"huge\": matrix frame times are not usable, animation dropped"));
}

TEST_F(ObjectTest, FrameTimesAtTheEndsOfTheIntRangeDropTheTrackInsteadOfOverflowing)
{
    // Gaps of 2^32 ms over a step of 1 ms overflowed an int to a negative step count, and the step table's resize
    // then threw out of the constructor.
    const int lowest = std::numeric_limits<int>::min();
    const int highest = std::numeric_limits<int>::max();
    // In the first case the second gap is 2^32 - 2 ms, beyond an int. In the second it is 2^31 - 2
    // ms, which fits an int but would still need a table of that many 1 ms steps. Two frames at
    // one time leave a gap of zero, which cannot serve as a step.
    const struct {
        const char* label;
        ScenePack::ObjectProperties record;
    } cases[] = {
            {"lowest, next, highest", Track("a", {lowest, lowest + 1, highest}, -1)},
            {"zero, one, highest", Track("c", {0, 1, highest}, highest)},
            {"a step of one over the whole range", Track("d", {lowest, lowest + 1, lowest + 2, highest}, 0)},
            {"frames at one time", Track("e", {highest, highest}, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestSupport::LogCapture log;
        // A count of zero marks the track as unusable. The object built from the same record still
        // has one step and one key, so the two numbers differ on purpose.
        EXPECT_EQ(0u, Object::CountKeySteps(c.record));
        std::unique_ptr<Object> object;
        // The lines below dereference the object, so a throwing constructor has to end the test
        // here.
        ASSERT_NO_THROW(object.reset(new Object(c.record)));
        EXPECT_EQ(1u, object->GetStepTable().size());
        EXPECT_EQ(1u, object->GetMatrixFrameCount());
        EXPECT_TRUE(log.Contains("matrix frame times are not usable, animation dropped")) << log.Messages();
        object->StartAnimation(0, 100, 1.0f, -1, false, false, 0.0f);
        EvaluateAt(*object, 0.05f);
    }
    // The counterpart with a usable track: the count equals the length of the step table {0, 1, 1,
    // 1, 2}, last key included.
    EXPECT_EQ(5u, Object::CountKeySteps(Track("usable", {0, 33, 133}, 133))) << "a gap of three frames";
}

TEST_F(ObjectTest, ChildrenFollowTheirParentAndRemovalClearsTheLink)
{
    std::unique_ptr<Object> root(new Object("root"));
    std::unique_ptr<Object> parent(new Object("parent"));
    std::unique_ptr<Object> child(new Object("child"));
    root->AddChild(parent.get());
    parent->AddChild(child.get());
    parent->SetLocalPosition(1.0f, 2.0f, 3.0f);
    child->SetLocalPosition(10.0f, 0.0f, 0.0f);
    // One walk from the root places the parent before its child, so x becomes 1 + 10 = 11, while z
    // = 3 comes from the parent alone.
    root->UpdateHierarchy();
    EXPECT_FLOAT_EQ(11.0f, child->GetPosition()->x);
    EXPECT_FLOAT_EQ(3.0f, child->GetPosition()->z);
    EXPECT_EQ("parent", child->GetParentName());

    // Moving the child to the root removes it from its old parent first.
    root->AddChild(child.get());
    EXPECT_FALSE(parent->HasChildren());
    EXPECT_EQ(root.get(), child->GetParent());
    EXPECT_EQ(2u, root->GetChildren().size());

    root->RemoveChild(child.get());
    EXPECT_EQ(nullptr, child->GetParent()) << "the removed child keeps no link to its old parent";
    EXPECT_EQ(1u, root->GetChildren().size());
    root->RemoveChild(child.get()); // absent: nothing happens
    EXPECT_TRUE(root->HasChildren());
    parent.reset();
    root->RemoveChild(root->GetChildren()[0]);
    EXPECT_FALSE(root->HasChildren());
    // Attaching again after the old parent is gone is safe.
    root->AddChild(child.get());
    EXPECT_EQ(root.get(), child->GetParent());
}

TEST_F(ObjectTest, AParentThatWouldCloseACycleIsRefused)
{
    // root - a - b - c: each case links child under parent.
    struct Case {
        const char* parent;
        const char* child;
        bool linked;
    };
    // The refused cases put an object under itself or under something below it. Moving c up to a,
    // or b up to the root, only shortens a branch, so these links are made.
    const Case cases[] = {
            {"a", "a", false},
            {"b", "a", false},
            {"c", "a", false},
            {"c", "b", false},
            {"a", "c", true},
            {"root", "b", true},
            {"c", "root", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " under " + c.parent);
        // Each case builds a fresh chain because a link that succeeds changes it. The object named
        // "c" is the variable d, since c is already the loop's case.
        Object root("root"), a("a"), b("b"), d("c");
        root.AddChild(&a);
        a.AddChild(&b);
        b.AddChild(&d);
        std::map<std::string, Object*> byName = {{"root", &root}, {"a", &a}, {"b", &b}, {"c", &d}};
        Object* parent = byName[c.parent];
        Object* child = byName[c.child];
        Object* oldParent = child->GetParent();
        TestSupport::LogCapture log;
        EXPECT_EQ(parent->AddChild(child), c.linked);
        // A refused link must leave the old one in place: after trying a under c, a still hangs
        // under root.
        EXPECT_EQ(child->GetParent(), c.linked ? parent : oldParent);
        EXPECT_EQ(log.Contains("it would become its own ancestor"), !c.linked) << log.Messages();
        // Every walk up from a leaf ends at a root.
        int depth = 0;
        // The bound of 10 makes a cycle fail the check below instead of looping forever; the chain
        // has only four objects.
        for (const Object* o = &d; o != nullptr && depth < 10; o = o->GetParent()) ++depth;
        EXPECT_LT(depth, 10);
    }
}

TEST_F(ObjectTest, NoLinkMakesATreeDeeperThanTheCap)
{
    // A chain from the top down to the deepest level allowed.
    std::vector<std::unique_ptr<Object>> chain;
    chain.emplace_back(new Object("top"));
    // Index and depth agree: the top is at 0 and chain[i] sits i links below it, so the loop
    // leaves kMaxObjectDepth + 1 objects.
    for (int i = 1; i <= kMaxObjectDepth; ++i) {
        chain.emplace_back(new Object("level" + std::to_string(i)));
        ASSERT_TRUE(chain[size_t(i) - 1]->AddChild(chain.back().get()));
    }
    Object* deepest = chain.back().get();
    // Depth and height both count links, not objects, which is why each equals the cap although
    // the chain holds one object more.
    EXPECT_EQ(kMaxObjectDepth, deepest->GetDepth());
    EXPECT_EQ(kMaxObjectDepth, chain[0]->GetSubtreeHeight(1000));

    {
        SCOPED_TRACE("a leaf one level too deep hangs under the top");
        Object leaf("leaf");
        TestSupport::LogCapture log;
        EXPECT_FALSE(deepest->CanAdopt(&leaf));
        // True does not mean that the leaf hangs under the object that was asked. Where CanAdopt
        // refuses for depth, AddChild falls back to the top of that tree, and the leaf sits at
        // depth 1.
        EXPECT_TRUE(deepest->AddChild(&leaf));
        EXPECT_EQ(chain[0].get(), leaf.GetParent());
        EXPECT_TRUE(log.Contains("Object \"leaf\" would sit deeper than 256 levels under \"level256\": placed under "
                                 "\"top\"."))
                << log.Messages();
        // The leaf is a local of this block and the tree holds only a pointer to it, so it has to
        // be taken out before the block ends.
        chain[0]->RemoveChild(&leaf);
    }
    {
        SCOPED_TRACE("a subtree two levels tall fits under the top only from where it stops at the cap");
        Object stem("stem"), bud("bud");
        stem.AddChild(&bud);
        // Under level 255 the stem would be at 256 and its bud at 257, one too deep. Under level
        // 254 they come to 255 and 256, which just fits.
        EXPECT_FALSE(chain[size_t(kMaxObjectDepth) - 1]->CanAdopt(&stem));
        EXPECT_TRUE(chain[size_t(kMaxObjectDepth) - 2]->CanAdopt(&stem));
        // The bud is declared last and so destroyed first; unlinking it keeps the stem from
        // holding a pointer to a destroyed object.
        stem.RemoveChild(&bud);
    }
    {
        SCOPED_TRACE("the whole chain is too tall to hang under anything: refused, left where it was");
        Object other("other");
        TestSupport::LogCapture log;
        // The fallback to the top cannot help here, because "other" is itself the top: the deepest
        // object would land at depth 257.
        EXPECT_FALSE(other.AddChild(chain[0].get()));
        EXPECT_EQ(nullptr, chain[0]->GetParent());
        EXPECT_FALSE(other.HasChildren());
        EXPECT_TRUE(log.Contains("Object \"top\" not linked under \"other\": it would sit deeper than 256 levels."))
                << log.Messages();
    }
    // The walks down a tree at the cap end.
    chain[0]->UpdateHierarchy();
    chain[0]->Invalidate();
    // Taken apart from the deepest link upwards, so no object is still linked when the vector
    // destroys them.
    for (size_t i = chain.size() - 1; i > 0; --i) chain[i - 1]->RemoveChild(chain[i].get());
}

TEST_F(ObjectTest, ClonesShareTheTrackUntilMadeUnique)
{
    std::unique_ptr<Object> root(new Object("root"));
    std::unique_ptr<Object> source(new Object(Track("leaf", {0, 500, 2000}, 2000)));
    std::unique_ptr<Object> child(new Object("stem"));
    root->AddChild(source.get());
    source->AddChild(child.get());
    // The clone takes over the parent pointer but not the children.
    std::unique_ptr<Object> clone(new Object(*source, "leaf_1"));
    EXPECT_EQ("leaf_1", clone->GetName());
    EXPECT_FALSE(clone->HasChildren());
    EXPECT_EQ(root.get(), clone->GetParent());
    // The addresses are compared, not the contents: both objects refer to one and the same list of
    // matrices.
    EXPECT_EQ(&source->GetKeyMatrices(), &clone->GetKeyMatrices());

    // Made unique before the reversal, so that the clone turns round its own keys and the source's
    // stay as they are.
    clone->MakeKeyFramesUnique();
    clone->SetReversed(true);
    // Setting the same direction again has to change nothing; a second reversal would restore the
    // original order.
    clone->SetReversed(true);
    // Each time becomes the track length minus itself, in reverse order: 2 - 2 = 0, 2 - 0.5 = 1.5
    // and 2 - 0 = 2. Key 0 then holds the former last matrix, at x = 20.
    const std::vector<float> reversed = {0.0f, 1.5f, 2.0f};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(reversed[i], clone->GetKeyTimes()[i], 1e-6f);
    EXPECT_FLOAT_EQ(20.0f, clone->GetKeyMatrices()[0]._41);
    EXPECT_FLOAT_EQ(0.0f, source->GetKeyMatrices()[0]._41) << "the source is untouched";
    EXPECT_NEAR(0.5f, source->GetKeyTimes()[1], 1e-6f);
}

TEST_F(ObjectTest, AnAxialBillboardTurnsItsYAxisTowardTheCamera)
{
    std::unique_ptr<Camera> camera(new Camera("viewer"));
    camera->SetLocalPosition(3.0f, 4.0f, 9.0f);
    camera->UpdateWorldMatrix(Identity());
    Object::SetCurrentCamera(camera.get());
    ScenePack::ObjectProperties record = Track("bb_tree", {0}, 0);
    std::unique_ptr<Object> tree(new Object(record));
    tree->SetBillboard(true);
    tree->UpdateWorldMatrix(Identity());
    const D3DXMATRIX& w = tree->GetWorldMatrix();
    // Only the offset in the XY plane counts: (3, 4) divided by its length 5 gives the Y axis
    // (0.6, 0.8). The camera's height of 9 plays no part, and the X axis is the perpendicular
    // (0.8, -0.6).
    EXPECT_NEAR(0.6f, w._21, 1e-5f);
    EXPECT_NEAR(0.8f, w._22, 1e-5f);
    EXPECT_NEAR(0.8f, w._11, 1e-5f);
    EXPECT_NEAR(-0.6f, w._12, 1e-5f);

    // Camera straight above: no direction to turn to, and no NaN either.
    camera->SetLocalPosition(0.0f, 0.0f, 9.0f);
    camera->UpdateWorldMatrix(Identity());
    tree->UpdateWorldMatrix(Identity());
    // The offset in the XY plane is now (0, 0), and dividing by its length would put NaN into the
    // matrix.
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(tree->GetWorldMatrix()[i]));
    // The current camera is a static pointer shared by all objects, so it is cleared before this
    // test's camera is destroyed.
    Object::SetCurrentCamera(nullptr);
}

// The full kind points the local Y axis at the camera and the local Z axis along the camera's up direction, keeping
// the object's scale and position; the camera-up kind only turns about the local Z axis, its Y axis against the
// camera's up direction. The camera stands at (3, 4, 9), turned 30 degrees about Z: its up direction is (-0.5, 0.866, 0).
TEST_F(ObjectTest, FullAndCameraUpBillboardsTurnTowardTheCamera)
{
    std::unique_ptr<Camera> camera(new Camera("viewer"));
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 6.0f);
    // Vectors are rows here, so the left factor acts first: the camera turns about itself and is
    // then moved. The other order would swing its position round the origin.
    camera->SetLocalMatrix(turn * Translation(3.0f, 4.0f, 9.0f));
    camera->UpdateWorldMatrix(Identity());
    camera->Activate();
    Object::SetCurrentCamera(camera.get());
    const D3DXVECTOR3 up(-0.5f, 0.8660254f, 0.0f);

    // The full kind's axes from the camera's position and up direction.
    D3DXVECTOR3 d(2.0f, 3.0f, 8.0f), c, u;
    D3DXVec3Normalize(&d, &d);
    D3DXVec3Cross(&c, &d, &up);
    D3DXVec3Normalize(&c, &c);
    // Taking out the part of the up direction that lies along d leaves a Z axis at right angles to
    // the Y axis. The three axes then satisfy x = y cross z.
    u = up - d * D3DXVec3Dot(&d, &up);
    D3DXVec3Normalize(&u, &u);
    // For the camera-up kind y is the negated up direction, (0.5, -0.866, 0), z stays (0, 0, 1),
    // and x = y cross z gives (-0.866, -0.5, 0).
    const struct {
        const char* name;
        bool full;
        D3DXVECTOR3 x, y, z;
        D3DXVECTOR3 scale;
    } cases[] = {
            {"tree", true, c, d, u, D3DXVECTOR3(2.0f, 2.0f, 2.0f)},
            {"bb3_sign", false, D3DXVECTOR3(-0.8660254f, -0.5f, 0.0f), D3DXVECTOR3(0.5f, -0.8660254f, 0.0f),
                    D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Object> object(new Object(Track(k.name, {0}, 0)));
        // The "bb3_sign" object gets no setter call: its name is what makes it a billboard, and
        // the assert below depends on that.
        if (k.full) {
            object->SetBillboard(true);
            object->SetAxialBillboard(false);
        }
        ASSERT_TRUE(object->IsBillboard());
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, k.scale.x, k.scale.y, k.scale.z);
        object->SetLocalMatrix(scale * Translation(1.0f, 1.0f, 1.0f));
        object->UpdateWorldMatrix(Identity());
        const D3DXMATRIX& w = object->GetWorldMatrix();
        // The rows of the world matrix are the axes times the object's scale, so the full kind's
        // rows have length 2, not 1.
        const D3DXVECTOR3 axes[3] = {k.x * k.scale.x, k.y * k.scale.y, k.z * k.scale.z};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(axes[row][column], w(row, column), 1e-4f) << "row " << row << ", column " << column;
        EXPECT_NEAR(1.0f, w._41, 1e-5f);
        EXPECT_NEAR(1.0f, w._42, 1e-5f);
        EXPECT_NEAR(1.0f, w._43, 1e-5f);
    }
    Object::SetCurrentCamera(nullptr);
}

// A blended start moves from the local matrix it finds toward the key after the window start over the blend time,
// then plays the track from the window start; a blend under 5 ms is a plain start.
TEST_F(ObjectTest, ABlendedStartMovesFromWhereTheObjectStandsThenPlaysTheTrack)
{
    // From x = -20 toward the key at x = 10 in 0.5 s: half way is -5, and the blend ends at 10.
    // The track then begins at its own start, so clock 0.75 is 0.25 s into it and x drops to 2.5.
    // The 4 ms blend is skipped, and 0.25 s gives 2.5 at once.
    const struct {
        float blendTime;
        std::vector<std::pair<float, float>> positions; // clock, x
    } cases[] = {
            {0.5f, {{0.25f, -5.0f}, {0.5f, 10.0f}, {0.75f, 2.5f}, {1.0f, 5.0f}}},
            {0.004f, {{0.25f, 2.5f}, {0.5f, 5.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blendTime);
        // The case before left the clock at its last position, and a start counts from the current
        // clock.
        Clock(0.0f);
        std::unique_ptr<Object> door(new Object(Track("door", {0, 1000}, 1000)));
        door->SetLocalMatrix(Translation(-20.0f, 0.0f, 0.0f));
        door->StartAnimationBlended(0, 1000, 1.0f, c.blendTime, -1, false, false, 0.0f);
        for (const auto& p : c.positions) {
            EvaluateAt(*door, p.first);
            EXPECT_NEAR(p.second, door->GetLocalMatrix()._41, 1e-4f) << "at " << p.first << " s";
        }
    }
}

// Events fire as the track time passes them, also across the wrap of a looping window, once each; key callbacks
// run for the key in force, and none once the track has reached its end.
TEST_F(ObjectTest, AnimationEventsAndKeyCallbacksFireAsTheTrackPassesThem)
{
    std::unique_ptr<Object> wheel(new Object(Track("wheel", {0, 1000, 2000}, 2000)));
    std::vector<std::pair<int32_t, float>> fired;
    std::vector<int> keys;
    // The callback receives the track time reached by the update, not the time of the event: the
    // event at 0.4 s reports 0.5 when the clock moves from 0 to 0.5.
    for (const auto& e : {std::make_pair(0.4f, 1), std::make_pair(1.2f, 2), std::make_pair(1.8f, 3)})
        wheel->AddAnimationEvent(
                e.first, [&fired](int32_t value, Object*, float t) { fired.emplace_back(value, t); }, e.second);
    // The key is captured by value because the loop variable is gone by the time the callback
    // runs.
    for (int key : {0, 1, 2}) wheel->AddKeyCallback(key, [&keys, key] { keys.push_back(key); });
    wheel->StartAnimation(0, 2000, 1.0f, 2, false, false, 0.0f);

    // The window is 2 s long and plays twice. Clock 2.5 is track time 0.5 after 1.5, so the events
    // at 1.8 and 0.4 were passed and the one at 1.2 was not. Clock 4.5 is past both plays: the
    // time goes from 0.5 to the end at 2.0 and passes 1.2 and 1.8.
    const struct {
        float clock;
        std::vector<std::pair<int32_t, float>> events;
        std::vector<int> keys;
    } steps[] = {
            {0.5f, {{1, 0.5f}}, {0}},
            // The same frame again.
            {0.5f, {}, {}},
            {1.5f, {{2, 1.5f}}, {1}},
            // Wrapped: the event before the new time and the one past the last time, in list order.
            {2.5f, {{1, 0.5f}, {3, 0.5f}}, {0}},
            // Played out: rests at the end, without key callbacks.
            {4.5f, {{2, 2.0f}, {3, 2.0f}}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.clock);
        fired.clear();
        keys.clear();
        EvaluateAt(*wheel, step.clock);
        EXPECT_EQ(step.events, fired);
        EXPECT_EQ(step.keys, keys);
    }
}

TEST_F(ObjectTest, ModifiersAreFoundByNameAndQueuedOnesJoinAtTheNextWalk)
{
    // Each application raises the world z by one, so z counts how many modifiers ran in a walk.
    struct Shift : ObjectModifier {
        explicit Shift(const char* n) : name(n) { }
        void Apply(Object* object) override
        {
            D3DXMATRIX m = object->GetWorldMatrix();
            m._43 += 1.0f;
            object->SetWorldMatrix(m);
        }
        const std::string& GetName() const override { return name; }
        std::string name;
    };
    // Two share the name "noise" so that the lookup by name and occurrence can be tested. All
    // three are declared before the object and outlive it, as it gets only pointers to them.
    Shift a("noise"), b("spin"), c("noise");
    std::unique_ptr<Object> object(new Object("bat"));
    object->AddModifier(&a);
    object->AddModifier(&b);
    object->QueueModifier(&c);
    // Occurrences count from zero, so 1 asks for the second "noise". It is still queued and cannot
    // be found until the next walk.
    EXPECT_EQ(nullptr, object->FindModifier("noise", 1));
    object->UpdateHierarchy();
    EXPECT_FLOAT_EQ(2.0f, object->GetPosition()->z) << "the queued modifier is not applied yet";
    EXPECT_EQ(&c, object->FindModifier("noise", 1));
    // Three modifiers take the indices 0 to 2; an index on either side of that range gives null.
    EXPECT_EQ(nullptr, object->GetModifier(3));
    EXPECT_EQ(nullptr, object->GetModifier(-1));
    object->RemoveModifier(&b);
    EXPECT_EQ(2, object->GetModifierCount());
}

} // namespace

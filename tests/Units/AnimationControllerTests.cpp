// The animation controller: named matrix, mesh and skeletal animations
// started, stopped and measured; the object's own range behind the markers;
// the script entry points; and the skinning modifiers it attaches.
#include "Scene.pb/Scene.pb.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Units/AnimationController.h"
#include "Units/SkeletalAnimationModifier.h"

#include "FakeMeshes.h"
#include "Graphics/BufferManager.h"
#include "MeshRecords.h"
#include "LogCapture.h"
#include "UnitsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogCapture;

// Covers the animation controller and the skinning modifier on real objects, with mesh state faked
// where no vertex buffer is needed. The controller tests register animations in frames at 30 per
// second, start them by name, advance the fixture's clock through NextFrame and then read progress
// back from the animated object. The skinning tests place bones, let the modifier record that pose
// as the bind pose, move a bone and compare blended vertices with sums done by hand. Order matters
// throughout: a bone has to stand in its bind pose before it is added, and the clock has to move
// before a modifier makes another pass.
D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// An object whose own track runs from 0 to 2 s (frame time 1/30 s).
std::unique_ptr<Object> AnimatedObject(const std::string& name)
{
    // The record's range is in milliseconds, as are the key times below, whereas the controller is
    // given frames. Frame 30 of this track is therefore the key at 1000 ms, halfway through the
    // object's own range.
    ScenePack::ObjectProperties record;
    record.set_name(name);
    record.set_animtimestart(0);
    record.set_animtimeend(2000);
    auto object = std::make_unique<Object>(record);
    object->AddMatrixFrame(0, Translation(0, 0, 0));
    object->AddMatrixFrame(1000, Translation(10, 0, 0));
    object->AddMatrixFrame(2000, Translation(20, 0, 0));
    return object;
}

// Base for the controller tests. Each test gets a fresh "Deer", and the Lua state from the parent
// fixture is there for the script entry points. Controllers are locals of the tests and keep a raw
// pointer to the object, which the fixture owns and which outlives them.
class AnimationControllerTest : public TestSupport::LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        object = AnimatedObject("Deer");
    }
    // One frame of the clock, and the object's animation evaluated for it.
    void Frame()
    {
        // The clock has to advance before the matrix update, because the update evaluates the
        // track at the current time. The tests rely on a step of 0.1 s: three calls bring a one
        // second animation to 0.3.
        NextFrame();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        object->UpdateWorldMatrix(identity);
    }

    // Owned here and lent to the controllers through get(); it is released only after the test
    // body, and the controllers in it, are gone.
    std::unique_ptr<Object> object;
};

TEST_F(AnimationControllerTest, MatrixAnimationStartsRunsAndStops)
{
    AnimationController controller;
    controller.AddMatrixAnimation("walk", object.get(), 0, 30);
    EXPECT_FALSE(controller.IsAnyAnimationStarted());
    // 30 frames at 30 per second give 1 s, known from registration alone, before anything has been
    // started.
    EXPECT_FLOAT_EQ(controller.GetAnimationLength("walk"), 1.0f);

    ASSERT_TRUE(controller.Start(0.0f, "walk", -1, true, false));
    EXPECT_TRUE(controller.IsAnimationStarted("walk"));
    EXPECT_TRUE(controller.IsAnyAnimationStarted());
    // GetCurrent is compared by address, so it must hand back the stored entry itself and not a
    // copy of it.
    EXPECT_EQ(controller.GetCurrent(), controller.FindEntry("walk"));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_NEAR(controller.GetProgress("walk"), 0.3f, 1e-4f);

    controller.SetAnimationSpeed("walk", 2.0f); // current and running: applies at once
    EXPECT_FLOAT_EQ(object->GetAnimationSpeed(), 2.0f);
    // The length is the playing time at the current speed: 1 s of frames at speed 2 lasts 0.5 s.
    EXPECT_FLOAT_EQ(controller.GetAnimationLength("walk"), 0.5f);
    controller.Stop("walk");
    // A stop shows up as speed zero on the object, which is why the speed is checked here and not
    // a separate stopped flag.
    EXPECT_FLOAT_EQ(object->GetAnimationSpeed(), 0.0f);
}

TEST_F(AnimationControllerTest, FirstOfTwoEqualNamesWinsAndUnknownNamesAreLogged)
{
    // Both entries are stored under one name, and lookup takes the earlier. Their lengths differ
    // on purpose: 30 frames are 1 s and 60 frames are 2 s, so the 1.0 below shows that measuring
    // picks the same entry as starting does.
    auto other = AnimatedObject("Fox");
    AnimationController controller;
    controller.AddMatrixAnimation("idle", object.get(), 0, 30);
    controller.AddMatrixAnimation("idle", other.get(), 0, 60);
    ASSERT_TRUE(controller.Start(0.0f, "idle", 1, false, false));
    EXPECT_TRUE(object->IsAnimationStarted(false));
    EXPECT_FALSE(other->IsAnimationStarted(false));
    EXPECT_FLOAT_EQ(controller.GetAnimationLength("idle"), 1.0f);

    LogCapture log;
    // Kept to show that a failed start leaves the controller as it was: "idle" stays current and
    // its start time is not overwritten.
    const float before = controller.GetStartTime();
    EXPECT_FALSE(controller.Start(0.0f, "run", 1, false, false));
    EXPECT_FALSE(controller.StartBlended(0.5f, "run", 1, 0.0f, false, false));
    controller.Stop("run");
    controller.SetAnimationSpeed("run", 2.0f);
    EXPECT_EQ(controller.GetAnimationLength("run"), 0.0f);
    EXPECT_FALSE(controller.IsAnimationStarted("run"));
    EXPECT_EQ(controller.GetProgress("run"), 0.0f);
    // The wording differs from method to method ("with given name", "with name", and a form of its
    // own for IsAnimationStarted), so the texts are compared as they stand. GetProgress also meets
    // the unknown name above, but only its zero result is checked, not a message.
    for (const char* line : {"Error at function AnimationController::Start no animation with given name \"run\".",
                 "Error at function AnimationController::StartBlended no animation with given name \"run\".",
                 "Error at function AnimationController::Stop no animation with given name \"run\".",
                 "Error at function AnimationController::SetAnimationSpeed no animation with given name \"run\".",
                 "Error at function AnimationController::GetAnimationLength no animation with name \"run\".",
                 "ERROR: At function AnimationController::IsAnimationStarted trying to get status of unknown animation "
                 "\"run\"."}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    EXPECT_EQ(controller.GetCurrent(), controller.FindEntry("idle"));
    EXPECT_EQ(controller.GetStartTime(), before);
}

TEST_F(AnimationControllerTest, NotStartedBeforeTheFirstStartEvenWhileTheObjectAnimates)
{
    AnimationController controller;
    controller.AddMatrixAnimation("walk", object.get(), 0, 30);
    // Started directly on the object over the very range that "walk" covers, 0 to 1000 ms. The
    // controller must still answer no, since a matching range on the object is not enough without
    // a start of its own.
    object->StartAnimation(0, 1000, 1.0f, -1, false, false, 0.0f);
    EXPECT_FALSE(controller.IsAnimationStarted("walk"));
    EXPECT_EQ(controller.GetProgress("walk"), 0.0f);
}

TEST_F(AnimationControllerTest, MarkersStandForTheObjectsOwnRangeEverywhere)
{
    AnimationController controller;
    // OwnStart and OwnEnd are markers, not frame numbers. Each place that turns frames into time
    // has to recognise them first, so length, blended start, plain start and progress are all
    // exercised with the same entry.
    controller.AddMatrixAnimation("all", object.get(), AnimationController::OwnStart, AnimationController::OwnEnd);
    // The object's own 2 s, not the marker values' difference of one frame back.
    EXPECT_FLOAT_EQ(controller.GetAnimationLength("all"), 2.0f);
    ASSERT_TRUE(controller.StartBlended(0.5f, "all", 1, 0.0f, false, false));
    EXPECT_TRUE(object->IsAnimationStarted(false));
    ASSERT_TRUE(controller.Start(0.0f, "all", 1, false, false));
    for (int i = 0; i < 10; ++i) Frame();
    // Ten steps of 0.1 s make 1 s, half of the object's own 2 s. Had the markers been converted as
    // ordinary frames, neither this nor the length above would hold.
    EXPECT_NEAR(controller.GetProgress("all"), 0.5f, 1e-4f);
}

TEST_F(AnimationControllerTest, MeshAnimationsPlayAndStopTheirVertexFrames)
{
    TestSupport::FakeMeshes meshes;
    GeomObject body("Body");
    AnimationController controller;
    // Frames become milliseconds at 30 per second: 15 / 30 s is 500 ms and 45 / 30 s is 1500 ms,
    // the two values the fake records below.
    controller.AddMeshAnimation("breathe", &body, 15, 45);
    ASSERT_TRUE(controller.Start(0.5f, "breathe", 2, false, true));
    EXPECT_EQ(meshes.Of(&body).startMs, 500);
    EXPECT_EQ(meshes.Of(&body).endMs, 1500);
    EXPECT_TRUE(controller.IsAnimationStarted("breathe"));
    // The fake does not play anything, so progress is set by hand; reading it back shows that the
    // controller asks the mesh and does not work it out from the clock.
    meshes.Of(&body).progress = 0.25f;
    EXPECT_FLOAT_EQ(controller.GetProgress("breathe"), 0.25f);

    controller.Stop("breathe");
    EXPECT_EQ(meshes.Of(&body).speed, 0.0f);

    LogCapture log;
    // Vertex frames cannot be blended, so this start is refused before it reaches the mesh: the
    // entry stays current and the count of starts remains at the one made above.
    EXPECT_FALSE(controller.StartBlended(0.2f, "breathe", 1, 0.0f, false, false));
    EXPECT_TRUE(log.Contains(
            "Error at function AnimationController::StartBlended impossible to start mesh animation with blending."));
    EXPECT_EQ(controller.GetCurrent(), controller.FindEntry("breathe"));
    EXPECT_EQ(meshes.Of(&body).starts, 1);
}

TEST_F(AnimationControllerTest, StartWithParametersChoosesTheStartAndStampsTheTime)
{
    AnimationController controller;
    controller.AddMatrixAnimation("walk", object.get(), 0, 30);
    // Four steps put the clock at 0.4 s, so that a stamped time can be told from zero and from the
    // offset of 0.2.
    for (int i = 0; i < 4; ++i) NextFrame();
    AnimationParameters empty;
    LogCapture log;
    // Parameters without a name are refused with a message that says Start, although the call is
    // StartWithParameters.
    EXPECT_FALSE(controller.StartWithParameters(empty));
    EXPECT_TRUE(log.Contains("Error at function AnimationController::Start wrong animation parameters."));

    AnimationParameters plain;
    plain.name = "walk";
    plain.offset = 0.2f;
    ASSERT_TRUE(controller.StartWithParameters(plain));
    // The call writes the current time back into the caller's parameters. The controller's own
    // start time is 0.4 - 0.2 = 0.2, as if the animation had begun an offset earlier.
    EXPECT_NEAR(plain.startTime, 0.4f, 1e-5f);
    EXPECT_NEAR(controller.GetStartTime(), 0.2f, 1e-5f); // a plain start counts back by the offset
    // The copy still carries the offset of 0.2, yet the start time becomes 0.4: with a blend time
    // set, the blended start is chosen and the offset is not subtracted.
    AnimationParameters blended = plain;
    blended.blendTime = 0.3f;
    ASSERT_TRUE(controller.StartWithParameters(blended));
    EXPECT_NEAR(controller.GetStartTime(), 0.4f, 1e-5f);
}

TEST_F(AnimationControllerTest, SkeletalAnimationsShareOneModifierPerSkinnedBody)
{
    TestSupport::FakeMeshes meshes;
    // Declared before the controllers so that it is destroyed after them. A controller detaches
    // its modifier from the body on destruction, and the body has to exist at that moment.
    Scene scene(nullptr);
    auto* body = new GeomObject("Body");
    auto* skeleton = new Object("Deer_Bip01");
    scene.AddObject(body);
    scene.AddObject(skeleton);
    meshes.Of(body).meshCount = 2;
    {
        AnimationController controller;
        controller.AddSkeletalAnimation("walk", 0, 30, &scene, "Deer_Bip01", "Body");
        // Same skeleton and same body as "walk", so a second entry is added but the modifier is
        // reused. A second modifier would skin the vertices twice in each frame.
        controller.AddSkeletalAnimation("run", 30, 50, &scene, "Deer_Bip01", "Body");
        EXPECT_EQ(controller.GetEntryCount(), 2u);
        EXPECT_EQ(controller.GetSkinningCount(), 1u);
        EXPECT_EQ(body->GetModifierCount(), 1);
        // Culling is turned off while the body is skinned and comes back when the controller goes,
        // as checked after the inner scope.
        EXPECT_FALSE(meshes.Of(body).culling);

        LogCapture log;
        // A missing body or a missing skeleton adds no entry at all, so the count stays at two and
        // no half-made animation can be started later.
        controller.AddSkeletalAnimation("x", 0, 1, &scene, "Deer_Bip01", "Nobody");
        controller.AddSkeletalAnimation("y", 0, 1, &scene, "Nothing", "Body");
        EXPECT_TRUE(log.Contains("Error while adding animation no GeomObject with name \"Nobody\""));
        EXPECT_TRUE(log.Contains("Error while adding animation no object with name \"Nothing\""));
        EXPECT_EQ(controller.GetEntryCount(), 2u);
    }
    // The controller took its modifier away again.
    EXPECT_EQ(body->GetModifierCount(), 0);
    EXPECT_TRUE(meshes.Of(body).culling);

    // For a mesh marked as hardware skinned the controller attaches no modifier, but the animation
    // itself is still registered and can be found by name.
    meshes.Of(body).hardware = true;
    AnimationController hardware;
    hardware.AddSkeletalAnimation("walk", 0, 30, &scene, "Deer_Bip01", "Body");
    EXPECT_EQ(hardware.GetSkinningCount(), 0u);
    EXPECT_EQ(hardware.GetEntryCount(), 1u);
}

TEST_F(AnimationControllerTest, ScriptEntryPointsReadLastArgumentFirst)
{
    AnimationController controller;
    LogCapture log;
    // Start from an empty stack, so that the lua_gettop checks below measure exactly what the
    // entry point consumed.
    lua_settop(L, 0);
    lua_pushstring(L, "walk");
    lua_pushnumber(L, 0.9); // frames are truncated
    // 30.7 ends up as 30: rounding would give 31 and a different length. The checks on start and
    // end below pin both cuts.
    lua_pushnumber(L, 30.7);
    controller.AddAnimation(L, object.get());
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_NE(controller.FindEntry("walk"), nullptr);
    EXPECT_EQ(controller.FindEntry("walk")->start, 0);
    EXPECT_EQ(controller.FindEntry("walk")->end, 30);

    lua_pushstring(L, "walk");
    lua_pushnumber(L, 1);
    // Arguments are taken from the top of the stack, so the boolean pushed last is accepted and
    // this number is the one that fails. Lua's own truth test would take 1 as true; the entry
    // point insists on a real boolean.
    lua_pushnumber(L, 1); // a number where a boolean belongs
    lua_pushboolean(L, 0);
    controller.Start(L);
    EXPECT_TRUE(log.Contains("Units Error: bad parameters at function AnimationController::Start"));
    EXPECT_FALSE(object->IsAnimationStarted(false));
    // A refused call may leave unread arguments behind, so the stack is emptied before the next
    // one; otherwise they would be read as part of it.
    lua_settop(L, 0);

    lua_pushstring(L, "walk");
    lua_pushnumber(L, 1);
    lua_pushboolean(L, 1);
    lua_pushboolean(L, 0);
    controller.Start(L);
    EXPECT_TRUE(object->IsAnimationStarted(false));
    EXPECT_EQ(lua_gettop(L), 0);

    lua_pushstring(L, "walk");
    // Only the name was pushed, so it lies where the flag is expected and fails the type check.
    controller.Stop(L); // the flag is read first
    EXPECT_TRUE(log.Contains("Units Error: bad parameters at function AnimationController::Stop"));
    lua_settop(L, 0);

    lua_pushstring(L, "walk");
    EXPECT_EQ(controller.GetAnimationLength(L), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -1)), 1.0f);
    lua_settop(L, 0);
    lua_pushnil(L);
    controller.GetAnimationLength(L);
    // Even with a bad argument a number is pushed, so a script that uses the result gets 0 and not
    // nil.
    EXPECT_EQ(lua_tonumber(L, -1), 0.0);
    EXPECT_TRUE(log.Contains("Units Error: bad parameters at function AnimationController::GetAnimationLength"));
    EXPECT_FALSE(log.Contains("stack size error")) << log.Messages();
}

// --- The skinning modifier -------------------------------------------------------------

class SkinningTest : public TestSupport::LuaStateTest {
protected:
    void TearDown() override
    {
        // The switch is shared by the whole process. Without this, a test that fails while
        // skinning is off would pass that state on to the tests after it.
        SkeletalAnimationModifierSSE::SetSkinningEnabled(true);
        LuaStateTest::TearDown();
    }
    // Builds a vertex with up to four influences; more would write past the arrays. Slots not
    // named keep NoBone and weight zero. A bone number is cut to one byte, so 255 given here is
    // NoBone itself.
    SkinVertex Vertex(float x, float y, float z, std::initializer_list<std::pair<int, float>> influences)
    {
        SkinVertex v {};
        v.position = D3DXVECTOR4(x, y, z, 1.0f);
        v.normal = D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f);
        for (int i = 0; i < 4; ++i) v.bones[i] = SkeletalAnimationModifierSSE::NoBone;
        int slot = 0;
        for (const auto& influence : influences) {
            v.bones[slot] = static_cast<uint8_t>(influence.first);
            v.weights[slot++] = influence.second;
        }
        return v;
    }
    void Place(Object& bone, float x, float y, float z)
    {
        bone.SetLocalMatrix(Translation(x, y, z));
        // The parent is the identity, so the world matrix equals the local one. The update is
        // needed because a bone contributes its world matrix, which a new local matrix alone does
        // not change.
        bone.UpdateWorldMatrix(Translation(0, 0, 0));
    }
};

TEST_F(SkinningTest, BonesAtTheirBindPoseReproduceTheVertexAndMovedBonesCarryIt)
{
    SkeletalAnimationModifierSSE modifier(nullptr);
    Object hip("Hip"), knee("Knee");
    Place(hip, 5, 0, 0);
    Place(knee, 0, 5, 0);
    // Adding a bone records where it stands as its bind pose, so both have to be placed first.
    // Later movement is measured from that pose.
    ASSERT_TRUE(modifier.AddBone(&hip, 0));
    ASSERT_TRUE(modifier.AddBone(&knee, 3));
    // The count is the highest index plus one, so bones 0 and 3 give four slots, two of them
    // empty.
    EXPECT_EQ(modifier.GetBoneCount(), 4);
    modifier.UpdateBoneMatrices();
    const SkinVertex v = Vertex(1, 2, 3, {{0, 0.25f}, {3, 0.75f}});
    D3DXVECTOR3 p, n;
    modifier.BlendVertex(v, p, n);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);

    Place(knee, 0, 9, 0); // the knee moves 4 along y
    modifier.UpdateBoneMatrices();
    modifier.BlendVertex(v, p, n);
    // The knee went from y = 5 to y = 9 and has weight 0.75, so the vertex rises by 3 to y = 5.
    // The hip's quarter stays where it was.
    EXPECT_NEAR(p.y, 2.0f + 0.75f * 4.0f, 1e-5f);
    EXPECT_NEAR(n.z, 1.0f, 1e-5f);
}

TEST_F(SkinningTest, TheNoBoneIndexAndTakenSlotsAreRefused)
{
    SkeletalAnimationModifierSSE modifier(nullptr);
    Object a("A"), b("B"), c("C");
    LogCapture log;
    EXPECT_TRUE(modifier.AddBone(&a, 7));
    EXPECT_FALSE(modifier.AddBone(&b, 7));
    EXPECT_TRUE(log.Contains("Error: bone B with index 7 is already present!"));
    EXPECT_EQ(modifier.GetBone(7), &a);
    // 255 marks an unused slot of every vertex: a bone there would move them all.
    EXPECT_FALSE(modifier.AddBone(&c, 255));
    // Still 8, from index 7: the refused bone did not stretch the table to 256 slots.
    EXPECT_EQ(modifier.GetBoneCount(), 8);
    EXPECT_TRUE(modifier.AddBone(&c, 256 + 2)); // indices are taken modulo 256
    EXPECT_EQ(modifier.GetBone(2), &c);

    // A vertex whose only influences are unused slots or empty bones keeps its bind pose.
    Place(a, 3, 3, 3);
    modifier.UpdateBoneMatrices();
    D3DXVECTOR3 p, n;
    modifier.BlendVertex(Vertex(1, 1, 1, {{255, 1.0f}}), p, n);
    EXPECT_EQ(p, D3DXVECTOR3(1, 1, 1));
    // Slot 40 lies beyond the eight slots in use. Its weight of 1 must be ignored, as the index
    // leads to no bone.
    modifier.BlendVertex(Vertex(1, 1, 1, {{40, 1.0f}}), p, n);
    EXPECT_EQ(p, D3DXVECTOR3(1, 1, 1));
}

TEST_F(SkinningTest, TheProcessWideSwitchLeavesTheObjectAlone)
{
    SkeletalAnimationModifierSSE modifier(nullptr);
    GeomObject body("Body");
    Place(body, 4, 5, 6);
    SkeletalAnimationModifierSSE::SetSkinningEnabled(false);
    modifier.Apply(&body);
    EXPECT_FLOAT_EQ(body.GetWorldMatrix()._41, 4.0f);
    SkeletalAnimationModifierSSE::SetSkinningEnabled(true);
    modifier.Apply(&body); // skinned vertices are in world space already
    EXPECT_FLOAT_EQ(body.GetWorldMatrix()._41, 0.0f);
    EXPECT_EQ(modifier.GetName(), "SkeletalAnimationModifierSSE");

    const float three[3] = {0.2f, 0.2f, 0.1f};
    float four[4];
    // Three weights are stored and the fourth is what is missing from one: 1 - (0.2 + 0.2 + 0.1) =
    // 0.5.
    NormaliseSkinWeights(three, four);
    EXPECT_FLOAT_EQ(four[3], 0.5f);
    EXPECT_FLOAT_EQ(four[0] + four[1] + four[2] + four[3], 1.0f);
}

TEST_F(SkinningTest, AppliedEachFrameTheMeshFollowsItsBones)
{
    TestSupport::FakeMeshes meshes;
    Scene scene(nullptr);
    auto* body = new GeomObject("Body");
    auto* hip = new Object(std::string("Hip"));
    auto* knee = new GeomObject("Knee");
    for (Object* object : {static_cast<Object*>(body), hip, static_cast<Object*>(knee)}) scene.AddObject(object);
    // The body's world matrix is applied to the bind pose, so a vertex at z = 0 is expected at z =
    // 10 after skinning, and the body's own matrix is then reset so that the offset is not added
    // twice.
    Place(*body, 0, 0, 10); // the bind pose goes to world space
    Place(*knee, 0, 0, 5);
    TestSupport::FakeMeshes::State& mesh = meshes.Of(body);
    mesh.meshCount = 1;
    // "Tail" has no object in the scene. It is reported and skipped, and the other two bones still
    // work.
    mesh.bones = {{"Hip", 0}, {"Knee", 1}, {"Tail", 2}};
    TestSupport::AddSkinVertex(mesh, D3DXVECTOR3(1, 0, 0), 1.0f, 0, 0.0f, 255);
    TestSupport::AddSkinVertex(mesh, D3DXVECTOR3(0, 1, 0), 0.5f, 0, 0.5f, 1);

    SkeletalAnimationModifierSSE modifier(&scene);
    LogCapture log;
    NextFrame();
    modifier.Apply(body);
    EXPECT_TRUE(modifier.IsBuilt());
    EXPECT_EQ(modifier.GetSkinnedMeshCount(), 1u);
    EXPECT_TRUE(log.Contains("Error: can't find bone object Tail"));
    EXPECT_FALSE(knee->IsVisible()); // bone objects are not drawn
    EXPECT_EQ(body->GetWorldMatrix()._43, 0.0f);
    EXPECT_NEAR(TestSupport::SkinPosition(mesh, 0).z, 10.0f, 1e-5f);
    EXPECT_NEAR(TestSupport::SkinPosition(mesh, 1).y, 1.0f, 1e-5f);

    Place(*knee, 0, 4, 5); // the knee moves 4 along y
    NextFrame();
    modifier.Apply(body);
    EXPECT_NEAR(TestSupport::SkinPosition(mesh, 0).y, 0.0f, 1e-5f);
    // Vertex 1 is half the hip's and half the knee's, so a move of 4 lifts it by 2, from y = 1 to
    // 3. Vertex 0 belongs to the hip alone and stays.
    EXPECT_NEAR(TestSupport::SkinPosition(mesh, 1).y, 1.0f + 2.0f, 1e-5f);
    const int locks = mesh.locks;
    modifier.Apply(body); // the clock stood still: no pass
    EXPECT_EQ(mesh.locks, locks);

    // A mesh without bone records or weights is left out, and said so.
    auto* bare = new GeomObject("Bare");
    scene.AddObject(bare);
    meshes.Of(bare).meshCount = 1;
    TestSupport::AddSkinVertex(meshes.Of(bare), D3DXVECTOR3(0, 0, 0), 1.0f, 0, 0.0f, 255);
    SkeletalAnimationModifierSSE unskinned(&scene);
    unskinned.Apply(bare);
    EXPECT_TRUE(log.Contains("Error: mesh 0 of object Bare doesn't contain bones!"));
    EXPECT_EQ(unskinned.GetSkinnedMeshCount(), 0u);

    // The knee moves again and the clock advances, so only the disabled modifier holds the vertex
    // at 3; a pass would have put it at 1 + 0.5 * 8 = 5.
    modifier.SetEnabled(false);
    Place(*knee, 0, 8, 5);
    NextFrame();
    modifier.Apply(body);
    EXPECT_NEAR(TestSupport::SkinPosition(mesh, 1).y, 3.0f, 1e-5f);
}

TEST_F(SkinningTest, ASkinnedMeshFromTheSceneFileFollowsItsSkeleton)
{
    // Position, three weights, four bone indices, a normal and one texture set.
    struct SkinnedVertex {
        float x, y, z, w0, w1, w2;
        uint8_t bones[4];
        float nx, ny, nz, u, v;
    };
    const std::vector<SkinnedVertex> vertices = {{1, 0, 0, 1, 0, 0, {0, 255, 255, 255}, 0, 0, 1, 0, 0},
            {0, 1, 0, 0.5f, 0.5f, 0, {0, 1, 255, 255}, 0, 0, 1, 1, 0},
            {0, 0, 1, 0, 1, 0, {0, 1, 255, 255}, 0, 0, 1, 0, 1}};
    ScenePack::Mesh mesh;
    MeshRecords::FillMesh(&mesh, "", D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1, 3,
            MeshRecords::Bytes(vertices), {0, 1, 2});
    mesh.add_bone()->set_name("Hip");
    mesh.mutable_bone(0)->set_index(0);
    mesh.add_bone()->set_name("Knee");
    mesh.mutable_bone(1)->set_index(1);
    Scene scene(nullptr);
    auto* body = new GeomObject(MeshRecords::ObjectRecord("Body", Translation(0, 0, 10), {{mesh}}), &scene);
    auto* hip = new Object(std::string("Hip"));
    auto* knee = new Object(std::string("Knee"));
    for (Object* object : {static_cast<Object*>(body), hip, knee}) scene.AddObject(object);
    body->UpdateWorldMatrix(Translation(0, 0, 0));
    ASSERT_FLOAT_EQ(body->GetWorldMatrix()._43, 10.0f);
    // The knee's bind position, set before the modifier is attached. Placed after that, the later
    // move would be measured from another pose.
    Place(*knee, 0, 0, 5);
    ASSERT_EQ(body->GetMeshCount(), 1u);

    AnimationController controller;
    controller.AddSkeletalAnimation("walk", 0, 30, &scene, "Hip", "Body");
    ASSERT_EQ(controller.GetSkinningCount(), 1u);
    Place(*knee, 0, 4, 5); // the knee moves 4 along y
    NextFrame();
    // Nothing calls the modifier directly here; updating the body's hierarchy is what runs it.
    body->UpdateHierarchy();
    const float* skinned = static_cast<const float*>(body->GetMesh(0)->GetVertexRange()->Lock(false));
    // The stride is in bytes and the pointer counts floats, so it is converted before it serves as
    // an index.
    const size_t stride = static_cast<size_t>(body->GetMesh(0)->GetStride()) / sizeof(float);
    EXPECT_NEAR(skinned[0], 1.0f, 1e-5f); // the hip's vertex stays, in world space
    EXPECT_NEAR(skinned[2], 10.0f, 1e-5f);
    EXPECT_NEAR(skinned[stride + 1], 3.0f, 1e-5f);     // half the knee's move
    EXPECT_NEAR(skinned[2 * stride + 1], 4.0f, 1e-5f); // the whole of it
    EXPECT_EQ(body->GetWorldMatrix()._43, 0.0f);
}

} // namespace

// Loading scene files into a scene: records become linked objects, damaged
// files load what they hold and say what was wrong, names stay unique, and
// the texture folder is mounted only while its file loads.
#include "SceneFixture.h"

#include "Graphics/BufferManager.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/LightManager.h"
#include "Scene/SceneFileAhead.h"
#include "Scene/SceneLimits.h"

#include "DeadlineClockStandIn.h"
#include "LateFolderStandIn.h"
#include "LogCapture.h"
#include "MemoryStorage.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>
#include <windows.h>

using namespace SceneRecords;

namespace {

D3DXMATRIX IdentityMatrix()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

D3DXMATRIX Projection()
{
    D3DXMATRIX m;
    // A vertical field of view of 0.785398 radians (45 degrees) at 4:3, with the near plane at 1
    // and the far plane at 1000.
    D3DXMatrixPerspectiveFovLH(&m, 0.785398f, 1.3333334f, 1.0f, 1000.0f);
    return m;
}

// A small whole scene: an image, two lights, a ground with a child, two
// cameras under a dummy.
ScenePack::Scene SmallScene()
{
    // Several tests count on this scene holding 8 records: 1 image, 2 lights, 3 objects and 2
    // cameras. The environment is not counted. A record added or removed here changes the 8 they
    // expect from ParseSceneFile and from the progress calls.
    ScenePack::Scene s;
    ScenePack::TextureImage* image = s.add_textureimage();
    image->set_name("ground.dds");
    image->set_data(std::string(64, 'x'));
    FillLight(s.add_light(), "Omni01", ScenePack::Light::POINT, Translation(0, 0, 100));
    ScenePack::Light* direct = s.add_light();
    FillLight(direct, "Direct02", ScenePack::Light::DIRECTIONAL, IdentityMatrix());
    direct->add_excludedobject("Stone01");
    FillGeomObject(s.add_geomobject(), "Ground01", IdentityMatrix());
    FillGeomObject(s.add_geomobject(), "Stone01", Translation(5, 0, 0), "Ground01");
    FillGeomObject(s.add_geomobject(), "Dummy_cameras", Translation(0, 0, 20));
    FillCamera(s.add_camera(), "MainCamera01", Translation(0, -50, 10), Projection());
    // Its own z of 3 on top of the dummy's 20 gives the world z of 23 that the linking test
    // checks.
    FillCamera(s.add_camera(), "Camera01_01", Translation(1, 2, 3), Projection(), "Dummy_cameras");
    // On loading, 0.5 becomes 0x80 and 0.25 becomes 0x40. The alpha of 0.3 does not survive: the
    // scene's ambient colour is expected as 0xFF804000, fully opaque.
    SetColor(s.mutable_environment()->mutable_ambient(), 0.5f, 0.25f, 0.0f, 0.3f);
    s.mutable_environment()->add_ambientexcludedobject("Stone01");
    return s;
}

// Keeps the calls in the order they come, so a test can check the running index as well as the
// total passed with it.
struct ProgressRecorder : Scene::CLoadingProgressHandler {
    void OnSceneLoadingProgress(int32_t index, int32_t count) override { calls.emplace_back(index, count); }
    std::vector<std::pair<int32_t, int32_t>> calls;
};

TEST_F(SceneFileTest, AWholeFileBecomesALinkedTreeOfNamedObjects)
{
    WriteScene("small.SSS", SmallScene());
    // Parsing returns the number of records and leaves the parsed file cached under its name,
    // where LoadScene finds it.
    EXPECT_EQ(8, scene->ParseSceneFile("small.SSS"));
    ProgressRecorder progress;
    TestSupport::LogCapture log;
    scene->LoadScene("small.SSS", &progress);
    EXPECT_FALSE(log.Contains("FAILED"));

    // An ASSERT, because the loop below indexes the calls and would read past the end if fewer had
    // come.
    ASSERT_EQ(8u, progress.calls.size());
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(std::make_pair(i, 8), progress.calls[size_t(i)]);

    GeomObject* ground = scene->GetGeomObject("Ground01");
    GeomObject* stone = scene->GetGeomObject("Stone01");
    Camera* main = scene->GetCamera("MainCamera01");
    // Stops the test here if one is missing, since the pointers are dereferenced below.
    ASSERT_TRUE(ground && stone && main);
    EXPECT_EQ(ground, stone->GetParent());
    EXPECT_EQ(scene->GetRoot(), ground->GetParent());
    // Ground01 was written without a parent name, yet it reports the root's name once it is
    // linked.
    EXPECT_EQ("SceneRoot", ground->GetParentName());
    EXPECT_EQ(scene->GetRoot(), main->GetParent()) << "MainCamera01 hangs directly under the root";
    EXPECT_EQ(main, scene->GetActiveCamera()) << "the first camera of the file";
    EXPECT_FLOAT_EQ(23.0f, scene->GetCamera("Camera01_01")->GetPosition()->z) << "the tree was updated once";

    // Lights share one set of names with the other objects, but the typed getter filters by kind:
    // GetGeomObject gives null for a light that GetObject finds with Object::Any.
    EXPECT_EQ(nullptr, scene->GetGeomObject("Omni01"));
    EXPECT_EQ(scene->GetLight("Omni01"), scene->GetObject("Omni01", Object::Any));
    EXPECT_EQ(2u, scene->GetLights().size());
    EXPECT_EQ(2, scene->GetLightManager()->GetLightCount());
    EXPECT_TRUE(scene->GetLight("Direct02")->IsEnabled());

    EXPECT_EQ(D3DCOLOR(0xFF804000), scene->GetAmbientColor());
    EXPECT_TRUE(ground->HasAmbientOverride());
    EXPECT_EQ(D3DCOLOR(0xFF804000), ground->GetAmbientOverride());
    // Stone01 is in the environment's list of excluded names, so it gets no override, while
    // Ground01 beside it does.
    EXPECT_FALSE(stone->HasAmbientOverride()) << "excluded from the ambient colour";
    ASSERT_EQ(1u, stone->GetExcludingLights().size());
    EXPECT_EQ(scene->GetLight("Direct02"), stone->GetExcludingLights()[0]);

    // The pattern takes in Ground01, Stone01 and Dummy_cameras. Below, a pattern that is no valid
    // expression gives an empty result instead of an exception.
    EXPECT_EQ(3u, scene->GetGeomObjectsMatching("(Ground|Stone)0.|Dummy_.*").size());
    EXPECT_EQ(2u, scene->GetObjectsMatching("Camera01_01|MainCamera01").size());
    EXPECT_TRUE(scene->GetObjectsMatching("(unclosed").empty());
}

TEST_F(SceneFileTest, ASecondFileLinksToObjectsOfTheFirst)
{
    WriteScene("small.SSS", SmallScene());
    ScenePack::Scene second;
    // The parent Stone01 is not in this file. The name is looked up among the objects already in
    // the scene, so small.SSS has to be loaded first.
    FillGeomObject(second.add_geomobject(), "Bird01", Translation(0, 0, 7), "Stone01");
    FillCamera(second.add_camera(), "UnitsCamera", IdentityMatrix(), Projection());
    WriteScene("units.SSS", second);
    scene->LoadScene("small.SSS", nullptr);
    scene->LoadScene("units.SSS", nullptr);
    GeomObject* bird = scene->GetGeomObject("Bird01");
    ASSERT_NE(nullptr, bird);
    EXPECT_EQ(scene->GetGeomObject("Stone01"), bird->GetParent());
    // The bird's own x is 0, so the 5 comes from Stone01: the link moves the bird with its parent.
    EXPECT_FLOAT_EQ(5.0f, bird->GetPosition()->x);
    EXPECT_EQ(scene->GetCamera("MainCamera01"), scene->GetActiveCamera()) << "the first file's camera stays";
}

TEST_F(SceneFileTest, TakenNamesKeepTheFirstObjectAndADroppedCameraIsNeverActive)
{
    ScenePack::Scene s;
    // The x positions 1, 2 and, in the later file, 3 tell which of the records named Twin the
    // scene kept.
    FillGeomObject(s.add_geomobject(), "Twin", Translation(1, 0, 0));
    FillGeomObject(s.add_geomobject(), "Twin", Translation(2, 0, 0));
    // This camera comes first in the file but its name is taken by an object, so it is dropped.
    // The active camera must then be the first one kept, Viewer, and not a pointer to the dropped
    // one.
    FillCamera(s.add_camera(), "Twin", IdentityMatrix(), Projection());
    FillCamera(s.add_camera(), "Viewer", IdentityMatrix(), Projection());
    WriteScene("twins.SSS", s);
    TestSupport::LogCapture log;
    scene->LoadScene("twins.SSS", nullptr);
    EXPECT_FLOAT_EQ(1.0f, scene->GetGeomObject("Twin")->GetPosition()->x);
    EXPECT_EQ(nullptr, scene->GetCamera("Twin"));
    EXPECT_EQ(scene->GetCamera("Viewer"), scene->GetActiveCamera());
    EXPECT_FALSE(log.Contains("already exists")) << "collisions inside one file are silent";

    // A second file bringing the name again is refused with a message.
    ScenePack::Scene again;
    FillGeomObject(again.add_geomobject(), "Twin", Translation(3, 0, 0));
    WriteScene("again.SSS", again);
    scene->LoadScene("again.SSS", nullptr);
    EXPECT_TRUE(log.Contains("ERROR: object \"Twin\" already exists in the scene!"));
    EXPECT_FLOAT_EQ(1.0f, scene->GetGeomObject("Twin")->GetPosition()->x);
}

TEST_F(SceneFileTest, DamagedFilesLoadWhatTheyHoldAndSaySo)
{
    const std::string whole = SmallScene().SerializeAsString();
    ScenePack::Scene missingRequired;
    FillGeomObject(missingRequired.add_geomobject(), "Kept", IdentityMatrix());
    // Only a partial serialization can write this record: its required fields are unset, and the
    // parser later reports the file for the same reason.
    missingRequired.add_material(); // no name, no colours
    ScenePack::Scene noFrames;
    // A name and nothing else. The record is valid to the parser, so the complaint comes later,
    // when the object is built without a matrix frame.
    noFrames.add_geomobject()->mutable_object()->set_name("Bare");
    ScenePack::Scene lyingLength;
    std::string lying = whole;
    lying[1] = char(0x7F); // the first record claims more bytes than follow
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // A null message asks for a silent load. A file of no bytes is a valid message without
    // records, so empty.SSS must log nothing.
    const Case cases[] = {
            {"notprotobuf.SSS", std::string("this is not a scene file at all \xff\xff\xff\xff", 36), "FAILED to parse"},
            {"truncated.SSS", whole.substr(0, whole.size() - 7), "FAILED to parse"},
            {"lying.SSS", lying, "FAILED to parse"},
            {"required.SSS", missingRequired.SerializePartialAsString(), "FAILED to parse"},
            {"noframes.SSS", noFrames.SerializePartialAsString(), "has no matrix frame"},
            {"empty.SSS", std::string(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.Write(c.name, c.bytes));
        // A new scene for each case, so that names and objects from one damaged file cannot affect
        // how the next one loads.
        std::unique_ptr<Scene> s(new Scene(nullptr));
        TestSupport::LogCapture log;
        s->LoadScene(c.name, nullptr);
        if (c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
        else
            EXPECT_EQ("", log.Messages());
        // The scene must still be usable after a damaged load: this walks whatever objects the
        // file left in it.
        s->Update();
    }
    std::unique_ptr<Scene> s(new Scene(nullptr));
    // The parser fails on this file as a whole, but the records it had read by then are still
    // turned into objects.
    s->LoadScene("required.SSS", nullptr);
    EXPECT_NE(nullptr, s->GetGeomObject("Kept")) << "the records parsed are still loaded";
    s->LoadScene("noframes.SSS", nullptr);
    ASSERT_NE(nullptr, s->GetGeomObject("Bare"));
    // Without a frame the object is still linked like the others, here under the root as it names
    // no parent.
    EXPECT_EQ(s->GetRoot(), s->GetGeomObject("Bare")->GetParent());
}

TEST_F(SceneFileTest, EachKindOfFaultInAFileIsLoggedOnceThenCountedWhenTheFileIsDone)
{
    // Three kinds of damage a file may repeat: objects without a matrix frame, first frames of three values, names
    // past the cap.
    const struct {
        const char* what;
        int bareObjects;
        int shortFrames;
        int longNames;
        std::vector<std::string> expected;
    } cases[] = {
            {"a single fault", 1, 0, 0, {"Object \"Bare0\" has no matrix frame: it stays at its parent's origin"}},
            {"three kinds, a thousand of each", 1000, 1000, 1000,
                    {"Object \"Bare0\" has no matrix frame: it stays at its parent's origin",
                            "Object \"Short0\": matrix frame 0 holds 3 of 16 values, identity used",
                            "Scene file hostile.SSS: a object name of 257 characters refused "
                            "(LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL...)",
                            "999 more messages about scene file hostile.SSS not logged, like: Object \"...\" has no "
                            "matrix frame: it stays at its parent's origin",
                            "999 more messages about scene file hostile.SSS not logged, like: Object \"...\": matrix "
                            "frame 0 holds ... of 16 values, identity used",
                            "999 more messages about scene file hostile.SSS not logged, like: Scene file ...: a object "
                            "name of ... characters refused (......)"}},
            {"one kind once, another repeated", 0, 50, 1,
                    {"Object \"Short0\": matrix frame 0 holds 3 of 16 values, identity used",
                            "Scene file hostile.SSS: a object name of 257 characters refused "
                            "(LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL...)",
                            "49 more messages about scene file hostile.SSS not logged, like: Object \"...\": matrix "
                            "frame 0 holds ... of 16 values, identity used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScenePack::Scene file;
        for (int i = 0; i < c.bareObjects; ++i)
            file.add_geomobject()->mutable_object()->set_name("Bare" + std::to_string(i));
        for (int i = 0; i < c.shortFrames; ++i) {
            ScenePack::ObjectProperties* object = file.add_geomobject()->mutable_object();
            object->set_name("Short" + std::to_string(i));
            ScenePack::MatrixFrame* frame = object->add_matrixframe();
            frame->set_time(0);
            // Three values where a matrix needs 16, so the loader falls back to the identity and
            // the object is still kept.
            for (int v = 0; v < 3; ++v) frame->mutable_matrix()->add_values(1.0f);
        }
        // The number of L's shrinks as the index grows, so that each name is exactly one character
        // past the cap of 256 and still unique: 256 L's and "0" make 257, and 254 L's and "999"
        // make 257. Equal names could be dropped as duplicates instead of being refused for their
        // length.
        for (int i = 0; i < c.longNames; ++i)
            FillGeomObject(file.add_geomobject(),
                    std::string(kMaxSceneNameLength + 1 - std::to_string(i).size(), 'L') + std::to_string(i),
                    IdentityMatrix());
        ASSERT_TRUE(folder.Write("hostile.SSS", file.SerializePartialAsString()));
        std::unique_ptr<Scene> s(new Scene(nullptr));
        TestSupport::LogCapture log;
        s->LoadScene("hostile.SSS", nullptr);
        // Compares the whole list of lines, so an extra message fails the test as surely as a
        // missing one.
        EXPECT_EQ(c.expected, log.Lines());
        // What a damaged file keeps is unchanged: the objects whose names pass.
        EXPECT_EQ(size_t(c.bareObjects + c.shortFrames), s->GetObjects().size());
        s->Update();
    }
}

TEST_F(SceneFileTest, AFileWhoseTracksAskForTooLargeStepTablesIsRefusedWhole)
{
    // A frame costs a few bytes of file but may ask for four million step entries (16 MB): five such objects pass
    // each object's bound and together ask for 80 MB.
    ScenePack::Scene s;
    // The step table has one entry for each time from 0 to the last frame, so 4,000,001 entries of
    // 4 bytes per object. Five objects take 80,000,020 bytes, which is 76 MB, past the limit of 64
    // MB. Four would take 61 MB and pass, so five is the fewest that trips it.
    for (int i = 0; i < 5; ++i) {
        ScenePack::GeomObject* geom = s.add_geomobject();
        FillGeomObject(geom, "Greedy0" + std::to_string(i), IdentityMatrix());
        AddFrame(geom->mutable_object(), 1, IdentityMatrix());
        AddFrame(geom->mutable_object(), 4000000, IdentityMatrix());
    }
    WriteScene("greedy.SSS", s);
    TestSupport::LogCapture log;
    scene->LoadScene("greedy.SSS", nullptr);
    EXPECT_TRUE(
            log.Contains("Scene file greedy.SSS refused: its key tracks take 76 MB of step tables, more than 64 MB"))
            << log.Messages();
    // The first object would fit within the limit by itself, yet it is absent: the total is judged
    // for the file, and nothing of it is kept.
    EXPECT_EQ(nullptr, scene->GetGeomObject("Greedy00"));

    // One of them alone loads.
    ScenePack::Scene one;
    *one.add_geomobject() = s.geomobject(0);
    WriteScene("one.SSS", one);
    // Greedy00 can be loaded under the same name because the refused file left no object holding
    // it.
    scene->LoadScene("one.SSS", nullptr);
    ASSERT_NE(nullptr, scene->GetGeomObject("Greedy00"));
    // One entry more than the last frame time of 4,000,000, because time 0 has an entry too.
    EXPECT_EQ(4000001u, scene->GetGeomObject("Greedy00")->GetStepTable().size());
}

TEST_F(SceneFileTest, NamesLongerThanAnyTheExporterWritesAreRefusedAndTheRestLoads)
{
    const std::string longName(5000, 'L');
    ScenePack::Scene s;
    FillLight(s.add_light(), longName, ScenePack::Light::POINT, IdentityMatrix());
    FillLight(s.add_light(), "Omni01", ScenePack::Light::POINT, IdentityMatrix());
    // The endings make the three long names differ, so none can be dropped as a duplicate of
    // another. They also set the lengths in the log: 5000 for the light, 5004 for the object and
    // 5006 for the camera.
    FillGeomObject(s.add_geomobject(), longName + "geom", IdentityMatrix());
    FillGeomObject(s.add_geomobject(), "Ground01", IdentityMatrix());
    FillCamera(s.add_camera(), longName + "camera", IdentityMatrix(), Projection());
    WriteScene("long.SSS", s);
    TestSupport::LogCapture log;
    scene->LoadScene("long.SSS", nullptr);
    EXPECT_TRUE(log.Contains("Scene file long.SSS: a light name of 5000 characters refused")) << log.Messages();
    EXPECT_TRUE(log.Contains("Scene file long.SSS: a object name of 5004 characters refused"));
    EXPECT_TRUE(log.Contains("Scene file long.SSS: a camera name of 5006 characters refused"));
    EXPECT_EQ(1u, scene->GetLights().size());
    EXPECT_NE(nullptr, scene->GetGeomObject("Ground01"));
    // The file's one camera was refused for its name, so there is none to make active.
    EXPECT_EQ(nullptr, scene->GetActiveCamera());
    // Unbinding the scene's tuning values compares names as they stand (a pattern built from a 5,000-character
    // light name recursed per character).
    scene.reset();
}

TEST_F(SceneFileTest, AnInvalidMeshNamePatternMatchesNoMeshInsteadOfThrowing)
{
    // The broken pattern is added first, so matching has to get past it to reach the valid one
    // that fits Ground01.
    scene->AddMeshNamePattern("(unclosed");
    scene->AddMeshNamePattern("Ground0\\d");
    EXPECT_NO_THROW(EXPECT_TRUE(scene->MatchesMeshNamePattern("Ground01")));
    EXPECT_FALSE(scene->MatchesMeshNamePattern("Stone01"));
}

TEST_F(SceneFileTest, AMissingFileFailsAndStaysFailedUntilParsedAgain)
{
    TestSupport::LogCapture log;
    // A count of 0 is the only sign of a missing file at this point. The message is left to
    // LoadScene.
    EXPECT_EQ(0, scene->ParseSceneFile("absent.SSS"));
    EXPECT_EQ("", log.Messages()) << "counting a missing file is silent";
    scene->LoadScene("absent.SSS", nullptr);
    EXPECT_EQ(1u, log.Count("FAILED to load scene file: absent.SSS"));
    WriteScene("absent.SSS", SmallScene());
    // The file is on disk by now, but LoadScene goes by the empty entry cached for this name and
    // does not look again, so it fails a second time.
    scene->LoadScene("absent.SSS", nullptr);
    EXPECT_EQ(2u, log.Count("FAILED to load scene file: absent.SSS")) << "the empty cache entry stays";
    // ParseSceneFile reads the file afresh and replaces the empty entry, which is what lets the
    // next LoadScene succeed.
    EXPECT_EQ(8, scene->ParseSceneFile("absent.SSS"));
    scene->LoadScene("absent.SSS", nullptr);
    EXPECT_NE(nullptr, scene->GetGeomObject("Ground01"));
}

TEST_F(SceneFileTest, ParentLoopsHangUnderTheRoot)
{
    ScenePack::Scene s;
    FillGeomObject(s.add_geomobject(), "A", IdentityMatrix(), "B");
    FillGeomObject(s.add_geomobject(), "B", IdentityMatrix(), "A");
    // The shortest loop, an object that names itself as parent.
    FillGeomObject(s.add_geomobject(), "Self", IdentityMatrix(), "Self");
    WriteScene("loop.SSS", s);
    scene->LoadScene("loop.SSS", nullptr);
    // Linked in name order: A goes under B, then B would close the loop.
    EXPECT_EQ(scene->GetGeomObject("B"), scene->GetGeomObject("A")->GetParent());
    EXPECT_EQ(scene->GetRoot(), scene->GetGeomObject("B")->GetParent());
    EXPECT_EQ(scene->GetRoot(), scene->GetGeomObject("Self")->GetParent());
    scene->GetRoot()->Invalidate(); // would never end on a loop
}

// The zeros in front make the order of the names as strings the same as that of their numbers:
// N00999 sorts before N01000, while N999 would sort after N1000. The chain test depends on this,
// because objects are linked in name order.
std::string ChainName(int i)
{
    char name[16];
    std::snprintf(name, sizeof(name), "N%05d", i);
    return name;
}

TEST_F(SceneFileTest, AParentChainDeeperThanTheCapIsCutIntoPiecesUnderTheRoot)
{
    // Each object the child of the one before; named so that children sort before their parents and are linked
    // first. The loop checks cost steps per object times the chain's length, and the walks recursed as deep.
    const int count = 2000;
    ScenePack::Scene s;
    // The records run from the top of the chain down: i = 0 writes N01999 without a parent, i = 1
    // writes N01998 under N01999, and the last writes N00000 under N00001. Linking in name order
    // therefore begins at the bottom, with N00000.
    for (int i = 0; i < count; ++i)
        FillGeomObject(s.add_geomobject(), ChainName(count - 1 - i), IdentityMatrix(), i ? ChainName(count - i) : "");
    WriteScene("chain.SSS", s);
    TestSupport::LogCapture log;
    scene->LoadScene("chain.SSS", nullptr);

    EXPECT_EQ(size_t(count), scene->GetObjects().size());
    EXPECT_EQ(kMaxObjectDepth, scene->GetRoot()->GetSubtreeHeight(kMaxObjectDepth + 10));
    // The top is named N01999; the object 256 levels under it would sit 257 deep.
    const std::string top = ChainName(count - 1), cut = ChainName(count - 1 - kMaxObjectDepth);
    EXPECT_EQ(scene->GetRoot(), scene->GetObject(top, Object::Any)->GetParent());
    // With 2000 objects and a cap of 256 the cut falls at N01743. N01999 sits at depth 1 and
    // N01744 at depth 256, so N01743 would be at 257 and goes under the root instead.
    EXPECT_EQ(scene->GetRoot(), scene->GetObject(cut, Object::Any)->GetParent());
    // The object just below the cut, N01742, keeps the parent its record names. Only the link at
    // the cap is broken, and the piece under it stays whole.
    EXPECT_EQ(scene->GetObject(cut, Object::Any),
            scene->GetObject(ChainName(count - 2 - kMaxObjectDepth), Object::Any)->GetParent());
    // The message names the parent the file asked for, N01744, and not the root the object ended
    // up under.
    EXPECT_TRUE(log.Contains("Object \"" + cut + "\": under parent \"" + ChainName(count - kMaxObjectDepth)
            + "\" it would sit deeper than 256 levels, placed under the root"))
            << log.Messages().substr(0, 2000);
    // Each cut is the same kind of fault: the first is told, the others counted.
    EXPECT_TRUE(log.Contains(std::to_string(count / kMaxObjectDepth - 1)
            + " more messages about scene file chain.SSS not logged, like: Object \"...\": under parent \"...\" it "
              "would sit deeper than ... levels, placed under the root"))
            << log.Messages().substr(0, 2000);
    // 2000 is 7 times 256 and 208 left over, which makes 8 pieces and 7 cuts: one told in full and
    // 6 counted. The counting line has dots in place of the 256, so this text is found once.
    EXPECT_EQ(1u, log.Count("it would sit deeper than 256 levels"));
    scene->Update();
}

TEST_F(SceneFileTest, CountsPastTheirCapsAreDroppedWithOneLineEach)
{
    ScenePack::Scene s;
    // Three lights more than the cap of 64, so the file holds 67, the number in the expected line.
    for (int i = 0; i < kMaxLightsPerFile + 3; ++i)
        FillLight(s.add_light(), "Light" + std::to_string(i), ScenePack::Light::POINT, IdentityMatrix());
    // Fills two separate lists, that of Light0 and that of the environment, each two names past
    // its cap of 20000. Each has to be cut and reported by itself.
    for (int i = 0; i < kMaxExcludedNames + 2; ++i) {
        const std::string name = "Object" + std::to_string(i);
        s.mutable_light(0)->add_excludedobject(name);
        s.mutable_environment()->add_ambientexcludedobject(name);
    }
    // Without an ambient colour in the file, the check that Object99 has no override would say
    // nothing about the exclusion list.
    SetColor(s.mutable_environment()->mutable_ambient(), 0.5f, 0.5f, 0.5f, 1.0f);
    // Only Object0 to Object99 exist, so most of the excluded names match nothing. They are still
    // kept in the light's list and counted against its cap.
    for (int i = 0; i < 100; ++i) FillGeomObject(s.add_geomobject(), "Object" + std::to_string(i), IdentityMatrix());
    WriteScene("crowd.SSS", s);
    TestSupport::LogCapture log;
    scene->LoadScene("crowd.SSS", nullptr);

    EXPECT_EQ(size_t(kMaxLightsPerFile), scene->GetLights().size());
    EXPECT_EQ(size_t(kMaxExcludedNames), scene->GetLight("Light0")->GetExcludedCount());
    ASSERT_NE(nullptr, scene->GetGeomObject("Object99"));
    // Light0 is the one light with a list of names, so the other 63 kept lights do not appear
    // here.
    EXPECT_EQ(1u, scene->GetGeomObject("Object99")->GetExcludingLights().size()) << "its name is in the light's list";
    EXPECT_FALSE(scene->GetGeomObject("Object99")->HasAmbientOverride());
    const char* lines[] = {
            "Scene file crowd.SSS: 67 lights, the first 64 kept",
            "Light \"Light0\": 20002 excluded object names, the first 20000 kept",
            "Scene file crowd.SSS: 20002 names excluded from the ambient colour, the first 20000 kept",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(1u, log.Count(line)) << log.Messages().substr(0, 2000);
    }
}

// Fills in the colours and the other values because a material that lacks required fields makes
// the load log a parse failure, and WriteScene would not catch it, as it serializes partially. The
// returned pointer belongs to the scene message and lives as long as it does.
ScenePack::Material* AddMaterial(ScenePack::Scene& s, const std::string& name)
{
    ScenePack::Material* material = s.add_material();
    material->set_name(name);
    SetColor(material->mutable_diffuse(), 1.0f, 1.0f, 1.0f, 1.0f);
    SetColor(material->mutable_ambient(), 1.0f, 1.0f, 1.0f, 1.0f);
    SetColor(material->mutable_specular(), 0.0f, 0.0f, 0.0f, 1.0f);
    SetColor(material->mutable_emissive(), 0.0f, 0.0f, 0.0f, 1.0f);
    material->set_power(1.0f);
    material->set_twosided(false);
    return material;
}

// An object whose first mesh frame holds meshes of no vertices, each naming a material the scene lacks.
void AddObjectOfMeshes(ScenePack::Scene& s, const std::string& name, int meshes, size_t vertexBytes = 0)
{
    ScenePack::GeomObject* geom = s.add_geomobject();
    FillGeomObject(geom, name, IdentityMatrix());
    ScenePack::MeshFrame* frame = geom->add_meshframe();
    frame->set_time(0);
    for (int m = 0; m < meshes; ++m) {
        ScenePack::Mesh* mesh = frame->add_mesh();
        // A different name for each mesh, so that no two can share a material and each one counts
        // against the record budget.
        mesh->set_materialname("Nowhere" + std::to_string(m));
        mesh->set_numvertices(0);
        // The bytes are there although the mesh declares no vertices, which lets a test charge the
        // byte budget without building any geometry.
        mesh->set_vertices(std::string(vertexBytes, '\0'));
    }
}

// One budget for every kind of record a file brings: the first record past it and all after it are refused, with
// one log line that names the kind; what came before stays.
TEST_F(SceneFileTest, RecordsPastTheFilesLoadingBudgetAreRefusedWithOneLine)
{
    // A row sets one of the two limits low and leaves the other far out of reach, so that the log
    // line can only come from the limit meant.
    struct Row {
        const char* what;
        std::function<void(ScenePack::Scene&)> fill;
        uint64_t bytes, records;
        const char* line;
        int materials;       // kept in the scene
        const char* kept;    // an object that stays, or null
        const char* refused; // an object that does not come
    };
    const uint64_t plenty = uint64_t(1) << 30;
    const Row rows[] = {
            {"materials by count",
                    [](ScenePack::Scene& s) {
                        // The first 20 materials use up the budget. The object after them is
                        // refused too, although it is of another kind: once the budget has run
                        // out, nothing more of the file is taken.
                        for (int i = 0; i < 40; ++i) AddMaterial(s, "Material" + std::to_string(i));
                        FillGeomObject(s.add_geomobject(), "After", IdentityMatrix());
                    },
                    plenty, 20, "the loading budget of 20 records runs out at a material; the rest is refused", 20,
                    nullptr, "After"},
            {"materials of one name, each replacing the last",
                    [](ScenePack::Scene& s) {
                        // Materials that replace one another still cost a record each, so the
                        // budget runs out at 20 although the scene ends up with a single material.
                        for (int i = 0; i < 40; ++i) AddMaterial(s, "Same");
                    },
                    plenty, 20, "the loading budget of 20 records runs out at a material", 1, nullptr, nullptr},
            {"meshes that each get a material of their own",
                    [](ScenePack::Scene& s) {
                        // Small fits in the 100 records with its 4 meshes. Crowded needs at least
                        // 200 and is refused whole, not cut down to the meshes that would fit. The
                        // materials made for these meshes do not show in the scene's material
                        // count, so the row expects 0.
                        AddObjectOfMeshes(s, "Small", 4);
                        AddObjectOfMeshes(s, "Crowded", 200);
                        AddObjectOfMeshes(s, "Later", 1);
                    },
                    plenty, 100, "the loading budget of 100 records runs out at an object", 0, "Small", "Crowded"},
            {"vertices by their bytes",
                    [](ScenePack::Scene& s) {
                        AddObjectOfMeshes(s, "Light", 1, 1024);
                        // The 600 KB here and the 1 KB of Light together stay below the 1 MB
                        // limit, yet Heavy is refused: the budget charges an object more than the
                        // plain size of its vertex data.
                        AddObjectOfMeshes(s, "Heavy", 1, 600 << 10);
                    },
                    uint64_t(1) << 20, 1000, "the loading budget of 1 MB runs out at an object", 0, "Light", "Heavy"},
            {"texture images by count",
                    [](ScenePack::Scene& s) {
                        for (int i = 0; i < 30; ++i) {
                            ScenePack::TextureImage* image = s.add_textureimage();
                            image->set_name("Image" + std::to_string(i));
                            image->set_data("x");
                        }
                        // Images are loaded before materials, so the budget of 10 is gone before
                        // this one is reached and the row expects no materials.
                        AddMaterial(s, "After");
                    },
                    plenty, 10, "the loading budget of 10 records runs out at a texture image", 0, nullptr, nullptr},
            {"cameras after objects",
                    [](ScenePack::Scene& s) {
                        // The 5 objects leave 2 of the 7 records, which Camera0 and Camera1 use,
                        // so Camera2 is the first refused. Object4 shows that what came before
                        // stays.
                        for (int i = 0; i < 5; ++i)
                            FillGeomObject(s.add_geomobject(), "Object" + std::to_string(i), IdentityMatrix());
                        for (int i = 0; i < 5; ++i)
                            FillCamera(s.add_camera(), "Camera" + std::to_string(i), IdentityMatrix(), Projection());
                    },
                    plenty, 7, "the loading budget of 7 records runs out at a camera", 0, "Object4", "Camera2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScenePack::Scene s;
        row.fill(s);
        WriteScene("budget.SSS", s);
        // A new scene for each row, so that materials and objects left by the row before do not
        // enter the counts. The budget has to be set before the load it limits.
        scene.reset(new Scene(nullptr));
        scene->SetLoadBudget(row.bytes, row.records);
        TestSupport::LogCapture log;
        scene->LoadScene("budget.SSS", nullptr);
        EXPECT_EQ(1u, log.Count(std::string("Scene file budget.SSS: ") + row.line)) << log.Messages().substr(0, 2000);
        EXPECT_EQ(1u, log.Count("runs out at")) << "one line for the file";
        EXPECT_EQ(row.materials, scene->GetMaterialCount());
        if (row.kept) {
            EXPECT_NE(nullptr, scene->GetObject(row.kept, Object::Any));
        }
        if (row.refused) {
            EXPECT_EQ(nullptr, scene->GetObject(row.refused, Object::Any));
        }
    }
}

// A bad image is read and refused once however many maps name it.
TEST_F(SceneFileTest, AnImageThatFailedIsNotReadAgainForTheRestOfTheFile)
{
    ScenePack::Scene s;
    ScenePack::TextureImage* image = s.add_textureimage();
    image->set_name("damaged.png");
    // The PNG signature with nothing behind it, so the file is known as a PNG but fails for want
    // of its header.
    image->set_data(std::string("\x89PNG\r\n\x1A\n", 8));
    for (int i = 0; i < 12; ++i) {
        ScenePack::TextureMap* map = AddMaterial(s, "Material" + std::to_string(i))->add_texturemap();
        // The underscore at the end comes from protobuf, which adds it because typename is a C++
        // keyword.
        map->set_typename_("Diffuse");
        map->set_texcoordchannel(1);
        // Even materials name a file that does not exist and odd ones the damaged image, six each.
        // Both kinds of failure must be remembered, so each message is expected once and not six
        // times.
        map->add_texture(i % 2 ? "damaged.png" : "missing.dds");
    }
    WriteScene("images.SSS", s);
    TestSupport::LogCapture log;
    scene->LoadScene("images.SSS", nullptr);
    // A texture that fails does not cost the material that names it.
    EXPECT_EQ(12, scene->GetMaterialCount());
    EXPECT_EQ(1u, log.Count("FAILED to find and load texture: missing.dds")) << log.Messages().substr(0, 3000);
    EXPECT_EQ(1u, log.Count("Texture damaged.png refused: a PNG without its header chunk"));
}

// A scene file or a picture on a drive that answers late holds a worker, never the loading screen: the start gives it
// up at its deadline, on the start's own clock, and the scene goes on without it.
TEST_F(SceneFileTest, AFileOrAPictureThatAnswersLateIsGivenUpAtTheStartsDeadline)
{
    ScenePack::Scene pictures;
    ScenePack::TextureMap* map = AddMaterial(pictures, "Bark")->add_texturemap();
    map->set_typename_("Diffuse");
    map->set_texcoordchannel(1);
    map->add_texture("late.jpg");
    WriteScene("pictures.SSS", pictures);
    WriteScene("late.SSS", SmallScene());
    ASSERT_TRUE(folder.Write("late.jpg", std::string("\xFF\xD8\xFF\xE0", 4)));
    // In the first case the scene file itself is late, so nothing of it arrives. In the second the
    // scene file comes in time and only its picture is late, so the material stays, without its
    // texture.
    const struct {
        const char* late;
        const char* scene;
        int materials;
    } cases[] = {
            {"late.SSS", "late.SSS", 0},
            {"late.jpg", "pictures.SSS", 1},
    };
    CStartDeadline& deadline = CStartDeadline::Instance();
    TestSupport::DeadlineClockStandIn clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.late);
        scene.reset(new Scene(nullptr));
        const TestSupport::LateFolderStandIn drive(folder.Path(), {c.late});
        // The loading screen's turns move the clock once the late read waits on its worker.
        clock.held = [&drive] { return drive.LateReadsBegun() > 0; };
        clock.Reset();
        const TestSupport::LogCapture log;
        deadline.Begin();
        scene->LoadScene(c.scene, nullptr);
        // Read before End closes the span, so that it covers the load and nothing after it.
        const double elapsed = deadline.Elapsed();
        deadline.End();
        EXPECT_EQ(1, drive.LateReadsBegun()) << "read on a worker";
        // The late name must not be among the files opened on the drawing thread, because a read
        // there would stop the loading screen for as long as the drive takes.
        for (const std::string& opened : drive.OpenedOnDrawingThread()) EXPECT_NE(c.late, opened);
        EXPECT_EQ(1u, log.Count(std::string(c.late) + " abandoned: still loading at the start's deadline of 60 s"))
                << log.Messages();
        // Fifteen turns over the 60 seconds of the deadline come to 4 seconds a turn, the same 4
        // seconds of slack that the next check allows.
        EXPECT_GE(clock.turns, 15) << "the loading screen kept its turns";
        EXPECT_LE(elapsed, CStartDeadline::DefaultSeconds + 4.0) << "given up at the turn past the deadline";
        EXPECT_EQ(c.materials, scene->GetMaterialCount());
    }
}

TEST_F(SceneFileTest, AFileOverTheSizeLimitIsRefusedUnparsed)
{
    WriteScene("small.SSS", SmallScene());
    // The image in the small scene holds 64 bytes of data by itself, so the whole file is certain
    // to be larger than this.
    scene->SetMostFileBytes(64);
    TestSupport::LogCapture log;
    EXPECT_EQ(0, scene->ParseSceneFile("small.SSS"));
    scene->LoadScene("small.SSS", nullptr);
    const std::string refusal = "Scene file small.SSS refused: its " + std::to_string(SmallScene().ByteSizeLong())
            + " bytes are more than 64";
    // Both the parse and the load ran under this capture, so one line means that the refusal is
    // not told again by LoadScene.
    EXPECT_EQ(1u, log.Count(refusal)) << log.Messages();
    // A refusal for size is worded differently from a failure to read or parse, and the file must
    // not be reported as both.
    EXPECT_FALSE(log.Contains("FAILED"));
    EXPECT_TRUE(scene->GetObjects().empty());
    scene->SetMostFileBytes(64 << 10);
    // Raising the limit is not enough: the file has to be parsed again to replace what the refusal
    // left cached.
    scene->ParseSceneFile("small.SSS");
    scene->LoadScene("small.SSS", nullptr);
    EXPECT_NE(nullptr, scene->GetGeomObject("Ground01"));
}

TEST_F(SceneFileTest, AFileWhoseBuildingRunsOutOfMemoryLeavesNoneOfItsObjects)
{
    WriteScene("small.SSS", SmallScene());
    ScenePack::Scene second;
    // Bird01 hangs under an object of the first file and Bird02 under Bird01, so undoing the load
    // has to detach a child from an object that stays, as well as delete a parent together with
    // its own child.
    FillGeomObject(second.add_geomobject(), "Bird01", IdentityMatrix(), "Stone01");
    FillGeomObject(second.add_geomobject(), "Bird02", IdentityMatrix(), "Bird01");
    // A mesh of a vertex format no other test uses: its pool lives exactly as long as the mesh.
    const DWORD rareFormat = D3DFVF_XYZ | D3DFVF_TEX3;
    ScenePack::Mesh* mesh = second.mutable_geomobject(1)->add_meshframe()->add_mesh();
    mesh->set_vertexformat(int32_t(rareFormat));
    mesh->set_numvertices(3);
    // The format has 12 bytes of position and three texture coordinate pairs of 8 bytes, so 36
    // bytes a vertex and 108 in all.
    mesh->set_vertices(std::string(3 * D3DXGetFVFVertexSize(rareFormat), '\0'));
    mesh->set_numindices(3);
    // Three 16-bit indices: 0, 1 and 2. The length has to be given because the first byte is zero,
    // where a plain C string would end.
    mesh->set_indices(std::string("\0\0\1\0\2\0", 6));
    FillLight(second.add_light(), "Omni02", ScenePack::Light::POINT, IdentityMatrix());
    FillCamera(second.add_camera(), "Last", IdentityMatrix(), Projection());
    WriteScene("second.SSS", second);
    scene->LoadScene("small.SSS", nullptr);
    // A new buffer drops the pools left empty before it: counted from here, a pool the file's mesh leaves behind
    // shows.
    auto probe = []() {
        CVertexBufferManager::Instance()->CreateBuffer(64, D3DFVF_XYZ, 0, D3DPOOL_DEFAULT, true, "probe");
        return CVertexBufferManager::Instance()->GetPoolCount();
    };
    // These three counts are taken after the first file has loaded, so they are the state the
    // scene must return to when the second one fails.
    const size_t pools = probe();
    const size_t objects = scene->GetObjects().size();
    const size_t queue = scene->GetRenderQueue().size();
    // The last record made throws as a large allocation would.
    scene->AddLoadHook("Last", [](bool before) {
        if (!before) throw std::bad_alloc();
    });
    TestSupport::LogCapture log;
    scene->LoadScene("second.SSS", nullptr);
    EXPECT_TRUE(log.Contains("FAILED to load scene file: second.SSS (std::bad_alloc)")) << log.Messages();
    EXPECT_EQ(objects, scene->GetObjects().size());
    EXPECT_EQ(queue, scene->GetRenderQueue().size());
    EXPECT_EQ(2u, scene->GetLights().size());
    EXPECT_EQ(2, scene->GetLightManager()->GetLightCount());
    // A child left in this list would be a pointer to a deleted bird, and the Update below would
    // walk into it.
    EXPECT_FALSE(scene->GetGeomObject("Stone01")->HasChildren());
    scene->Update();
    EXPECT_EQ(pools, probe()) << "the bird's mesh, and so the bird, was deleted";
}

TEST_F(SceneFileTest, TheTextureFolderIsSearchedOnlyWhileItsFileLoads)
{
    WriteScene("forest.SSS", SmallScene());
    const std::string textures = folder.File("forest.textures");
    ASSERT_TRUE(CreateDirectoryA(textures.c_str(), nullptr));
    ASSERT_TRUE(folder.Write("forest.textures\\bark.dds", "DDS "));
    Storage::CDiskStorage anywhere; // absolute paths
    // LoadScene gets an absolute path below, which the fixture's storage does not serve, since it
    // looks under its own root. This one is added without being put first in the search.
    Storage::GetMainStorage()->AddStorage(&anywhere, false);
    int seen = 0;
    // The hook runs in the middle of the load, while the texture folder should be mounted. It
    // returns on the second call, so one load adds at most 1 to the count.
    scene->AddLoadHook("Ground01", [&seen](bool before) {
        if (!before) return;
        // The name carries no folder, so the file is found only if forest.textures itself is being
        // searched.
        Storage::IStorageFile* file = Storage::GetMainStorage()->OpenFile("bark.dds");
        if (file) {
            ++seen;
            Storage::GetMainStorage()->CloseFile(file);
        }
    });
    scene->LoadScene(folder.File("forest.SSS"), nullptr);
    EXPECT_EQ(1, seen);
    Storage::IStorageFile* after = Storage::GetMainStorage()->OpenFile("bark.dds");
    EXPECT_EQ(nullptr, after);
    // Closes the file if it was found after all, because an open file could not be deleted in the
    // cleanup below.
    if (after) Storage::GetMainStorage()->CloseFile(after);
    // The main storage was given a pointer to a local variable, so it must let go of it before the
    // test returns.
    Storage::GetMainStorage()->RemoveStorage(&anywhere);
    DeleteFileA((textures + "\\bark.dds").c_str());
    // Windows removes a directory only when it is empty, so the file inside is deleted first.
    RemoveDirectoryA(textures.c_str());
}

// A scene file named without a folder (as the player names its own) has its texture folder beside the program, never in
// the current folder.
TEST_F(SceneFileTest, AFileNamedWithoutAFolderHasItsTextureFolderBesideTheProgram)
{
    WriteScene("relative-forest.SSS", SmallScene());
    // The name is appended without a separator, so this relies on ProgramFolder returning a path
    // that ends in one.
    const std::string beside = ProgramFolder() + "relative-forest.textures";
    // A folder left by a run that stopped before its cleanup is accepted, since it lies beside the
    // program and not in the scratch folder.
    ASSERT_TRUE(CreateDirectoryA(beside.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the scene loads.
    std::ofstream((beside + "\\beside.dds").c_str(), std::ios::binary) << "DDS ";
    // A second folder of the same name in what will be the current folder. Its file has another
    // name, so the hook can tell which of the two was mounted.
    ASSERT_TRUE(CreateDirectoryA(folder.File("relative-forest.textures").c_str(), nullptr));
    ASSERT_TRUE(folder.Write("relative-forest.textures\\current.dds", "DDS "));
    char previous[MAX_PATH] = {};
    // The current folder belongs to the whole process, so it is saved here and put back right
    // after the load, before the checks. Windows also cannot remove a folder while it is the
    // current one.
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
    std::map<std::string, int> seen;
    scene->AddLoadHook("Ground01", [&seen](bool before) {
        if (!before) return;
        for (const char* name : {"beside.dds", "current.dds"}) {
            Storage::IStorageFile* file = Storage::GetMainStorage()->OpenFile(name);
            if (!file) continue;
            ++seen[name];
            Storage::GetMainStorage()->CloseFile(file);
        }
    });
    scene->LoadScene("relative-forest.SSS", nullptr);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(1, seen["beside.dds"]);
    // Looking up a name the hook never counted inserts it into the map with 0, so this holds when
    // the file was not found.
    EXPECT_EQ(0, seen["current.dds"]);
    DeleteFileA((beside + "\\beside.dds").c_str());
    RemoveDirectoryA(beside.c_str());
}

} // namespace

// The woodland's file parses on a worker while the program starts, and the scene takes it when it loads; files on
// disk (outside input) and files over the limit are left to the scene's own loading.
TEST_F(SceneFileTest, AFileHeldInMemoryIsParsedAheadAndTakenOnceByItsScene)
{
    const std::string bytes = SmallScene().SerializePartialAsString();
    TestSupport::MemoryStorage memory("held.SSS", bytes);
    Storage::GetMainStorage()->AddStorage(&memory, true);
    WriteScene("disk.SSS", SmallScene());
    {
        CSceneFileAhead ahead;
        ahead.Start("held.SSS", kMaxSceneFileBytes);
        // Asking for another name must not use up the parsed file, which the next call still gets.
        EXPECT_EQ(nullptr, ahead.Take("disk.SSS")) << "another file's name takes nothing";
        // Comes straight after Start and still gets the file, so Take waits for the worker to
        // finish.
        const std::unique_ptr<ScenePack::Scene> parsed = ahead.Take("held.SSS");
        ASSERT_NE(nullptr, parsed);
        EXPECT_EQ(bytes, parsed->SerializePartialAsString());
        EXPECT_EQ(nullptr, ahead.Take("held.SSS")) << "taken once";
    }
    {
        CSceneFileAhead ahead;
        ahead.Start("held.SSS", kMaxSceneFileBytes);
        // The count is the same 8 as when the scene parses the file itself, and the result is
        // cached for LoadScene in the same way.
        EXPECT_EQ(8, scene->ParseSceneFile("held.SSS", &ahead));
        scene->LoadScene("held.SSS", nullptr);
        EXPECT_NE(nullptr, scene->GetGeomObject("Stone01"));
    }
    // One file on disk, one in memory but larger than the 64 bytes allowed, and one that does not
    // exist. In each case Take gives null, which leaves the file to the scene's own loading.
    const struct {
        const char* name;
        uint32_t mostBytes;
    } leftToTheScene[] = {{"disk.SSS", kMaxSceneFileBytes}, {"held.SSS", 64}, {"absent.SSS", kMaxSceneFileBytes}};
    for (const auto& c : leftToTheScene) {
        SCOPED_TRACE(c.name);
        CSceneFileAhead ahead;
        ahead.Start(c.name, c.mostBytes);
        EXPECT_EQ(nullptr, ahead.Take(c.name));
    }
    {
        CSceneFileAhead untaken;
        untaken.Start("held.SSS", kMaxSceneFileBytes);
    } // waits for its worker and closes the file
    // The storage is a local, so it must be taken out before the test returns. The scopes above
    // have ended by now, so no worker still has its file open.
    Storage::GetMainStorage()->RemoveStorage(&memory);
}

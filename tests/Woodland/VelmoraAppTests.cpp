// The scene application's own steps without a device: colour setters, the tuning-edit dispatch, the clamped sound
// counts, the flock's steps and switches, the start of the music on the first frame, the list-file reader with a bad
// line, ambient control, and the camera set-up on small hand-built scenes (missing main camera, no viewpoint, gaps in
// the viewpoint walk, aspect entries, rocking strength).
#include "App/VelmoraApp.h"
#include "BirdCalls/BirdCalls.h"
#include "BirdCalls/SoundCounts.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "Boids/Boids.h"
#include "Boids/Obstacle.h"
#include "LogCapture.h"
#include "ScratchFolder.h"

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Sound/MusicPlayer.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Storage/ResourceStorage.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

class VelmoraAppTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The shell's clean-up deletes the main scene in the player; here the test does.
        delete CScreensaverAppTestAccess::MainScene(*app);
        CScreensaverAppTestAccess::MainScene(*app) = nullptr;
        if (CScreensaverAppTestAccess::MusicPlayer(*app)) {
            delete CScreensaverAppTestAccess::MusicPlayer(*app);
            CScreensaverAppTestAccess::MusicPlayer(*app) = nullptr;
        }
        app.reset();
    }

    float& Value(const std::string& name) { return *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name); }

    // A scene of cameras, look-at dummies and geometry objects, held by the application as its main scene.
    Scene* MakeScene(const std::vector<std::string>& cameras, const std::vector<std::string>& dummies,
            const std::vector<std::string>& geometry = {})
    {
        Scene* scene = new Scene(nullptr);
        float x = 10.0f;
        for (const std::string& name : cameras) {
            Camera* camera = new Camera(name);
            camera->SetPosition(x, 0.0f, 2.0f);
            x += 10.0f;
            scene->AddObject(camera);
        }
        for (const std::string& name : dummies) scene->AddObject(new Object(name));
        for (const std::string& name : geometry) scene->AddObject(new GeomObject(name));
        CScreensaverAppTestAccess::MainScene(*app) = scene;
        return scene;
    }

    std::unique_ptr<CVelmoraApp> app = std::make_unique<CVelmoraApp>(std::string());
};

TEST_F(VelmoraAppTest, IdentityOfTheProduct)
{
    EXPECT_EQ(CScreensaverAppTestAccess::ProductName(*app), "Velmora");
    EXPECT_EQ(CScreensaverAppTestAccess::AppName(*app), "Velmora 3D Screensaver");
    EXPECT_EQ(CScreensaverAppTestAccess::WallpaperAppName(*app), "Velmora 3D Animated Wallpaper");
    EXPECT_EQ(CScreensaverAppTestAccess::ProductKey(*app), "velmora");
    EXPECT_EQ(CScreensaverAppTestAccess::Version(*app), "1.1");
}

TEST_F(VelmoraAppTest, DefaultsReadBeforeDirect3DExistsAreProvisionalAndLeaveDirectDrawUnasked)
{
    app->SetDefaultSettings();
    EXPECT_EQ(~UINT64(0), CD3DApplicationTestAccess::DirectDrawVideoMemory(*app)) << "DirectDraw was asked for the video memory";
    EXPECT_EQ(0, CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality").GetInt());
    EXPECT_EQ(800, CScreensaverAppTestAccess::Settings(*app).Get("ModeWidth").GetInt());
}

TEST_F(VelmoraAppTest, TheProductsDefaultsReplaceTheFrameworksAndTheRestStay)
{
    app->SetDefaultSettings();
    const struct {
        const char* name;
        int value;
    } defaults[] = {
            {"SoundsVolumePercentage", 80}, // the framework's 100 replaced, as the settings dialog writes them
            {"MusicVolumePercentage", 50},
            {"CameraRockingPercentage", 100},
            {"HighQualityTextures", 1}, // the framework's own, which the dialog never writes
            {"GammaControl", 50},
            {"PauseWhenLocked", 1},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(CScreensaverAppTestAccess::Settings(*app).HasValue(d.name, CSettingsValue::TYPE_INT));
        EXPECT_EQ(d.value, CScreensaverAppTestAccess::Settings(*app).Get(d.name).GetInt());
    }
}

// A row of the bird calls' table needs its tuning values and its sounds in the program: a value missing from
// VALUES.TXT would read as 0 (no channel, the call never sounds), a missing sound would have no buffer.
TEST_F(VelmoraAppTest, EveryBirdCallHasItsTuningValuesAndItsSounds)
{
    TuningControl& values = CScreensaverAppTestAccess::TuningControl(*app);
    values.LoadFromResource();
    Storage::CResourceStorage resources;
    for (const BirdCall& call : kBirdCalls) {
        SCOPED_TRACE(call.name);
        BirdCallValues callValues(call.name);
        EXPECT_TRUE(callValues.Bind(values)) << "missing: " << callValues.GetMissing().front();
        if (call.repeats) {
            RepeatingCallValues repeats(call.name);
            EXPECT_TRUE(repeats.Bind(values)) << "missing: " << repeats.GetMissing().front();
        }
        int files = 0;
        for (const char* file : call.files) {
            if (!file) continue;
            ++files;
            Storage::IStorageFile* sound = resources.OpenFile(file);
            EXPECT_NE(nullptr, sound) << file;
            if (sound) resources.CloseFile(sound);
        }
        EXPECT_GT(files, 0);
    }
}

// A tuning value the values file lacks (misspelt in the file, or in the feature's declaration) is said when the feature
// that reads it is set up, with the feature and the name, and reads 0: here the cameras' longest rest.
TEST_F(VelmoraAppTest, AFeatureSaysAtItsSetUpEachTuningValueTheValuesFileLacks)
{
    Storage::CResourceStorage resources;
    Storage::IStorageFile* file = resources.OpenFile("VALUES.TXT");
    ASSERT_NE(nullptr, file);
    std::string text(file->GetSize(), '\0');
    ASSERT_TRUE(file->Read(&text[0], file->GetSize()));
    resources.CloseFile(file);
    // The player's values without the line of one camera value.
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    const std::string dropped = "Camera.WaitInPositionMax";
    size_t lines = 0;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.compare(0, dropped.size() + 1, dropped + " ") == 0) continue;
        EXPECT_TRUE(tuning.GetLoader().ParseLine(line, 2)) << line;
        ++lines;
    }
    ASSERT_GT(lines, 400u);
    MakeScene({"MainCamera01", "Camera01_01"}, {"Camera_dummy01_01"});

    const LogCapture log;
    CVelmoraAppTestAccess::InitCameras(*app);
    std::vector<std::string> said;
    for (const std::string& line : log.Lines())
        if (line.find("lacks") != std::string::npos) said.push_back(line);
    EXPECT_EQ((std::vector<std::string> {"ERROR: Camera: the values file lacks the tuning value \"" + dropped + "\""}),
            said);
    EXPECT_EQ((std::vector<std::string> {dropped}), tuning.GetNamesMadeOnLookup());
    EXPECT_EQ(0.0f, CVelmoraAppTestAccess::CameraSwitcher(*app).GetWaitMax());
    EXPECT_EQ(12.0f, CVelmoraAppTestAccess::CameraSwitcher(*app).GetWaitMin()) << "the others are the file's";
}

TEST_F(VelmoraAppTest, ColourChannelsAreTruncatedAndWrapNotClamped)
{
    struct Case {
        float r, g, b;
        D3DCOLOR expected;
    };
    const Case cases[] = {
            {1.0f, 0.5f, 0.0f, 0xFFFF7F00u},
            {0.1f, 0.1f, 0.1f, 0xFF191919u},
            {2.0f, -0.5f, 0.999f, 0xFFFE81FEu},
            {std::numeric_limits<float>::quiet_NaN(), 1e30f, 0.2f, 0xFF000033u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << ", " << c.g << ", " << c.b);
        CVelmoraAppTestAccess::SetBackgroundColor(*app, c.r, c.g, c.b);
        EXPECT_EQ(CScreensaverAppTestAccess::ClearColor(*app), c.expected);
        CVelmoraAppTestAccess::SetAmbientColor(*app, c.r, c.g, c.b);
        EXPECT_EQ(CVelmoraAppTestAccess::AmbientColor(*app), c.expected);
    }
    CVelmoraAppTestAccess::SetMipMapLODBias(*app, -0.75f);
    EXPECT_FLOAT_EQ(CVelmoraAppTestAccess::MipMapLodBias(*app), -0.75f);
}

TEST_F(VelmoraAppTest, AnEditReRunsTheStepsOfTheValuesThatDeclareIt)
{
    struct Case {
        const char* name;
        bool camerasReread;
        bool soundsReapplied;
    };
    const Case cases[] = {
            {"Camera.InterpolationTime", true, false},
            {"Camera.Translation.Strength.x", true, false},
            {"ControlledCamera.FarPlane", false, false},
            {"Sounds.Cuckoo.NumSimultaneousSounds", false, true},
            {"Scene.Light.D01.Range", false, false},
            {"Ambient.r", false, false},
            {"Fog.ColorR", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value("Camera.InterpolationTime") = 15.0f;
        CVelmoraAppTestAccess::CameraSwitcher(*app).Init(CScreensaverAppTestAccess::TuningControl(*app));
        Value("Sounds.Cuckoo.NumSimultaneousSounds") = 0.0f;
        CVelmoraAppTestAccess::ApplySoundSettings(*app);

        Value("Camera.InterpolationTime") = 3.0f;
        Value("Sounds.Cuckoo.NumSimultaneousSounds") = 2.0f;
        float edited = 1.0f;
        app->OnValueChanged(c.name, edited);
        EXPECT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetPositionInterpolator().GetDuration() == 3.0f,
                c.camerasReread);
        EXPECT_EQ(CVelmoraAppTestAccess::CuckooScheduler(*app).GetChannelCount() == 2, c.soundsReapplied);
    }
}

TEST_F(VelmoraAppTest, BadSoundCountsAreHeldInsideTheSchedulersRange)
{
    struct Case {
        float channels;
        float repeats;
        int expectedChannels;
        int expectedRepeats;
    };
    const Case cases[] = {
            {1.0f, 10.0f, 1, 10},
            {2.9f, 3.7f, 2, 3},
            {-3.0f, 0.0f, 0, 1},
            {1e12f, -4.0f, kMaxBirdChannels, 1},
            {std::numeric_limits<float>::quiet_NaN(), 1e9f, 0, kMaxCallRepeats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.repeats << " repeats");
        Value("Sounds.Woodpecker.NumSimultaneousSounds") = c.channels;
        Value("Sounds.Cuckoo.NumSimultaneousSounds") = c.channels;
        Value("Sounds.Cuckoo.MaxLoopRange") = c.repeats;
        CVelmoraAppTestAccess::ApplySoundSettings(*app);
        EXPECT_EQ(CVelmoraAppTestAccess::WoodpeckerScheduler(*app).GetChannelCount(), c.expectedChannels);
        EXPECT_EQ(CVelmoraAppTestAccess::CuckooScheduler(*app).GetChannelCount(), c.expectedChannels);
        EXPECT_EQ(CVelmoraAppTestAccess::CuckooScheduler(*app).GetMostPlays(), c.expectedRepeats);
        // A frame with these counts neither divides by zero nor crashes.
        CVelmoraAppTestAccess::WoodpeckerScheduler(*app).Update();
        CVelmoraAppTestAccess::CuckooScheduler(*app).Update();
    }
}

TEST_F(VelmoraAppTest, TheFlocksStepsPerFrameAreHeldInsideTheirRange)
{
    std::unique_ptr<Scene> units = std::make_unique<Scene>(nullptr);
    CVelmoraAppTestAccess::Boids(*app) = new Boids(units.get());
    struct Case {
        float value;
        int steps;
    };
    const Case cases[] = {{5.0f, 5}, {std::numeric_limits<float>::quiet_NaN(), 1}, {1e30f, 100}, {-1e30f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Boids.MaxUpdates") = c.value;
        CVelmoraAppTestAccess::ApplyBoidsSettings(*app);
        EXPECT_EQ(c.steps, CVelmoraAppTestAccess::Boids(*app)->GetMaxUpdates());
    }
    delete CVelmoraAppTestAccess::Boids(*app);
    CVelmoraAppTestAccess::Boids(*app) = nullptr;
}

// The flock's three switches are on at any value above 0 (a hand-edited 0.25 among them), not only above 0.5.
TEST_F(VelmoraAppTest, TheFlocksSwitchesAreOnAboveZero)
{
    // An obstacle that counts its debug drawings.
    struct CountedObstacle : IObstacle {
        bool IsOnCourse(const D3DXVECTOR3&, const D3DXVECTOR3&) override { return false; }
        bool Contains(const D3DXVECTOR3&) override { return false; }
        void GetAvoidDirection(D3DXVECTOR3* out, const D3DXVECTOR3&, const D3DXVECTOR3&) override
        {
            *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        }
        float GetDistance(const D3DXVECTOR3&) override { return 1.0f; }
        void DrawDebug() override { ++drawn; }
        int drawn = 0;
    };
    std::unique_ptr<Scene> units = std::make_unique<Scene>(nullptr);
    CVelmoraAppTestAccess::Boids(*app) = new Boids(units.get());
    auto counted = std::make_unique<CountedObstacle>();
    CountedObstacle* obstacle = counted.get();
    CVelmoraAppTestAccess::Boids(*app)->AddObstacle(std::move(counted));
    // No drawing of the flock's area here: a frame without a device only reads the switch.
    Value("Boids.RenderAreaBoundingBox") = 0.0f;
    for (const float value : {0.25f, 1e-3f, 1.0f, 0.0f, -1.0f}) {
        SCOPED_TRACE(value);
        const bool on = value > 0.0f;
        Value("Boids.SetUsageSmoothedUpdate") = value;
        Value("Boids.DrawObstacles") = value;
        CVelmoraAppTestAccess::ApplyBoidsSettings(*app);
        EXPECT_EQ(on, CVelmoraAppTestAccess::Boids(*app)->GetUsageSmoothedUpdate());
        const int before = obstacle->drawn;
        CVelmoraAppTestAccess::UpdateBoids(*app);
        EXPECT_EQ(on ? 1 : 0, obstacle->drawn - before) << "the obstacles drawn";
        Value("Boids.RenderAreaBoundingBox") = value;
        EXPECT_EQ(on, CVelmoraAppTestAccess::BoidsValues(*app).drawArea.IsOn());
        Value("Boids.RenderAreaBoundingBox") = 0.0f;
    }
    delete CVelmoraAppTestAccess::Boids(*app);
    CVelmoraAppTestAccess::Boids(*app) = nullptr;
}

TEST_F(VelmoraAppTest, MusicStartsOnTheFirstFrameEvenWhenTheClockIsPastTheFadeIn)
{
    struct Case {
        float clock;
        unsigned expectedVolume;
    };
    // Before three seconds the music starts silent and rises; at three seconds or later it is at once at full volume.
    const Case cases[] = {{0.0f, 0u}, {3.0f, 40u}, {7.5f, 40u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        app = std::make_unique<CVelmoraApp>(std::string());
        ScratchFolder noBass("velmora-music");
        CScreensaverAppTestAccess::MusicPlayer(*app) = new CMusicPlayer(noBass.Path());
        CScreensaverAppTestAccess::MusicReady(*app) = true;
        CScreensaverAppTestAccess::Settings(*app).Get("MusicVolumePercentage") = CSettingsValue(40);
        CScreensaverAppTestAccess::LocalTimer(*app).SetTime(c.clock);
        EXPECT_FALSE(app->IsMusicStarted());
        app->FrameMove();
        EXPECT_TRUE(app->IsMusicStarted());
        EXPECT_EQ(CScreensaverAppTestAccess::MusicPlayer(*app)->GetVolume(), c.expectedVolume);
        delete CScreensaverAppTestAccess::MusicPlayer(*app);
        CScreensaverAppTestAccess::MusicPlayer(*app) = nullptr;
    }
}

TEST_F(VelmoraAppTest, AListFileLineThatIsNoExpressionIsLoggedAndSkipped)
{
    ScratchFolder folder("velmora-lists");
    // Line 2 is no expression (the reader drops the empty line after it); line 4 is far longer than any name;
    // line 6 nests repetitions, which a backtracking matcher would take hours over on every name (none ends in x);
    // line 7 refers back to a group, which the matcher for outside patterns does not do; line 8's counts would unroll
    // into thousands of states.
    const std::string longLine = "(Bird03|" + std::string(300, 'x') + ")";
    ASSERT_TRUE(folder.Write("birds_test_list.txt",
            "Bird0[12]\r\n([\r\n\r\nSeagull01\r\n" + longLine + "\r\nBird01\n(.*)*.**.*.*.*.*x\n(Bird)0\\1\nx{2}{2}{2}{2}{2}{2}{2}{2}{2}{2}{2}{2}{2}\n"));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, false);
    Scene* scene = MakeScene({}, {}, {"Bird01", "Bird02", "Bird03", "Seagull01"});

    LogCapture log;
    const std::vector<GeomObject*> listed
            = CVelmoraAppTestAccess::GetListedGeomObjects(*app, "birds_test_list.txt", scene);
    Storage::GetMainStorage()->RemoveStorage(&disk);

    std::vector<std::string> names;
    for (GeomObject* object : listed) names.push_back(object->GetName());
    // In line order, each line's matches in name order; a name listed twice is listed twice.
    EXPECT_EQ(names, (std::vector<std::string> {"Bird01", "Bird02", "Seagull01", "Bird01"}));
    // The first line of each kind of fault is logged, lines 7 and 8 are counted with line 2's kind.
    EXPECT_EQ(log.Lines(),
            (std::vector<std::string> {
                    "Error: line 2 of \"birds_test_list.txt\" is not a valid name pattern: \"([\"; skipped",
                    "Error: line 4 of \"birds_test_list.txt\" is 309 characters long, no name pattern; skipped",
                    "2 more messages about \"birds_test_list.txt\" not logged, like: Error: line ... of \"...\" is "
                    "not a valid name pattern: \"...\"; skipped"}));
}

TEST_F(VelmoraAppTest, AMissingListFileGivesNoObjects)
{
    Scene* scene = MakeScene({}, {}, {"Seagull01"});
    LogCapture log;
    EXPECT_TRUE(CVelmoraAppTestAccess::GetListedGeomObjects(*app, "no_such_list.txt", scene).empty());
    EXPECT_TRUE(log.Contains("no_such_list.txt"));
}

TEST_F(VelmoraAppTest, ListedObjectsTakeTheRoundedAmbientColour)
{
    Scene* main = MakeScene({}, {}, {"Seagull01", "Unit_PigeonBodyMesh01", "Rock01"});
    std::unique_ptr<Scene> other = std::make_unique<Scene>(nullptr);
    Value("Ambient.r") = 0.1f;
    Value("Ambient.g") = 0.5f;
    Value("Ambient.b") = 1.5f;
    CVelmoraAppTestAccess::InitAmbientControl(*app, {main, other.get()});
    EXPECT_EQ(main->GetGeomObject("Seagull01")->GetAmbientOverride(), 0xFF1A80FFu);
    EXPECT_EQ(main->GetGeomObject("Unit_PigeonBodyMesh01")->GetAmbientOverride(), 0xFF1A80FFu);
    EXPECT_FALSE(main->GetGeomObject("Rock01")->HasAmbientOverride());
    // A console edit reaches the objects through their bindings.
    Value("Ambient.g") = 0.0f;
    CScreensaverAppTestAccess::TuningControl(*app).SetValue("Ambient.g", 0.0f);
    EXPECT_EQ(main->GetGeomObject("Seagull01")->GetAmbientOverride(), 0xFF1A00FFu);
}

TEST_F(VelmoraAppTest, ZFillListHoldsEveryGeometryObjectInSceneAndNameOrder)
{
    Scene* main = MakeScene({"MainCamera01"}, {"Dummy01"}, {"Rock02", "Pine01", "Rock01"});
    std::unique_ptr<Scene> units = std::make_unique<Scene>(nullptr);
    units->AddObject(new GeomObject(std::string("Unit01")));
    CVelmoraAppTestAccess::InitZFill(*app, {main, units.get()});
    std::vector<std::string> names;
    for (GeomObject* object : CVelmoraAppTestAccess::ZFillObjects(*app)) names.push_back(object->GetName());
    // The scene roots are geometry objects too.
    names.erase(std::remove(names.begin(), names.end(), "SceneRoot"), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"Pine01", "Rock01", "Rock02", "Unit01"}));
}

TEST_F(VelmoraAppTest, AGeometryObjectLookedUpByNameIsFoundOrItsAbsenceLogged)
{
    Scene* scene = MakeScene({"MainCamera01"}, {"Dummy01"}, {"Rock01"});
    LogCapture log;
    EXPECT_EQ(scene->GetGeomObject("Rock01"), FindGeomObjectOrLog(scene, "Rock01"));
    EXPECT_TRUE(log.Lines().empty()) << log.Messages();
    EXPECT_EQ(nullptr, FindGeomObjectOrLog(scene, "Dummy01")) << "a dummy is no geometry object";
    EXPECT_EQ(nullptr, FindGeomObjectOrLog(scene, "Rock02"));
    EXPECT_EQ(nullptr, FindGeomObjectOrLog(nullptr, "Rock03"));
    EXPECT_EQ((std::vector<std::string> {"FAILED to find geomobject Dummy01 in scene",
                      "FAILED to find geomobject Rock02 in scene", "FAILED to find geomobject Rock03 in scene"}),
            log.Lines());
}

TEST_F(VelmoraAppTest, WithoutTheMainCameraTheViewStaysStill)
{
    Scene* scene = MakeScene({"Camera01_01", "Camera02_01"}, {"Camera_dummy01_01", "Camera_dummy02_01"});
    LogCapture log;
    CVelmoraAppTestAccess::InitCameras(*app);
    EXPECT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetCamera(), nullptr);
    EXPECT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetViewpointCount(), 2);
    EXPECT_TRUE(log.Contains("MainCamera01"));
    CVelmoraAppTestAccess::UpdateCamera(*app);
    EXPECT_EQ(scene->GetActiveCamera(), nullptr);
}

TEST_F(VelmoraAppTest, WithoutAViewpointTheMainCameraKeepsItsPlace)
{
    Scene* scene = MakeScene({"MainCamera01", "Camera01_01"}, {"Camera_dummy02_01"});
    Value("ControlledCamera.NearPlane") = 0.5f;
    Value("ControlledCamera.FarPlane") = 900.0f;
    CVelmoraAppTestAccess::InitCameras(*app);
    Camera* camera = scene->GetCamera("MainCamera01");
    ASSERT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetCamera(), camera);
    EXPECT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetViewpointCount(), 0);
    EXPECT_EQ(camera->GetModifierCount(), 2);
    const D3DXVECTOR3 place = *camera->GetPosition();
    for (int i = 0; i < 5; ++i) CVelmoraAppTestAccess::UpdateCamera(*app);
    EXPECT_EQ(*camera->GetPosition(), place);
    EXPECT_EQ(scene->GetActiveCamera(), camera);
    EXPECT_FLOAT_EQ(camera->GetNearPlane(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetFarPlane(), 900.0f);
    // Planes that make no projection are not taken.
    Value("ControlledCamera.NearPlane") = 0.0f;
    CVelmoraAppTestAccess::UpdateCamera(*app);
    EXPECT_FLOAT_EQ(camera->GetNearPlane(), 0.5f);
    Value("ControlledCamera.NearPlane") = 1000.0f;
    CVelmoraAppTestAccess::UpdateCamera(*app);
    EXPECT_FLOAT_EQ(camera->GetFarPlane(), 900.0f);
}

TEST_F(VelmoraAppTest, ViewpointWalkStopsAtGapsAndAtAMissingFirstViewpoint)
{
    MakeScene({"MainCamera01", "Camera01_01", "Camera01_02", "Camera01_04", "Camera03_01", "Camera04_01"},
            {"Camera_dummy01_01", "Camera_dummy01_02", "Camera_dummy01_04", "Camera_dummy03_01", "Camera_dummy04_01"});
    CVelmoraAppTestAccess::InitCameras(*app);
    // (1,1) and (1,2); (1,4) lies after a gap, and the missing (2,1) ends the walk before (3,1).
    EXPECT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetViewpointCount(), 2);
}

TEST_F(VelmoraAppTest, RockingFollowsTheRockingPercentage)
{
    struct Case {
        int percent;
        float expectedX;
    };
    // A hand-edited registry value is held to the dialog's 0 to 100.
    const Case cases[] = {{100, 10.0f}, {50, 5.0f}, {0, 0.0f}, {5000, 10.0f}, {-300, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        app = std::make_unique<CVelmoraApp>(std::string());
        MakeScene({"MainCamera01"}, {});
        CScreensaverAppTestAccess::Settings(*app).Get("CameraRockingPercentage") = CSettingsValue(c.percent);
        Value("Camera.Translation.Strength.x") = 10.0f;
        Value("Camera.Rotation.Strength.x") = 0.2f;
        CVelmoraAppTestAccess::InitCameras(*app);
        D3DXVECTOR3 strength;
        CVelmoraAppTestAccess::CameraTranslationNoise(*app).GetStrength(&strength);
        EXPECT_FLOAT_EQ(strength.x, c.expectedX);
        CVelmoraAppTestAccess::CameraRotationNoise(*app).GetStrength(&strength);
        EXPECT_FLOAT_EQ(strength.x, c.expectedX * 0.02f);
        delete CScreensaverAppTestAccess::MainScene(*app);
        CScreensaverAppTestAccess::MainScene(*app) = nullptr;
    }
}

TEST_F(VelmoraAppTest, FieldOfViewFollowsTheNarrowestAspectEntryAtLeastAsWideAsTheDisplay)
{
    struct Case {
        const char* camera;
        float aspect;
        int monitorSetting; // 9 names no entry
        float expectedScale;
    };
    // Each entry's scale is told apart: 5_4 0.8, 4_3 0.9, 16_10 1.1, 16_9 1.2.
    const Case cases[] = {
            {"AspectCamera01", 1.25f, 9, 0.8f},
            {"AspectCamera02", 4.0f / 3.0f, 9, 0.9f},
            {"AspectCamera03", 1.6f, 9, 1.1f},
            {"AspectCamera04", 1.7f, 9, 1.2f},
            {"AspectCamera05", 2.37f, 2, 1.2f},
            {"AspectCamera06", 2.37f, 0, 0.8f},
            {"AspectCamera07", 2.37f, 7, 1.0f},
    };
    Value("Camera.Aspect_5_4.FOVScale") = 0.8f;
    Value("Camera.Aspect_4_3.FOVScale") = 0.9f;
    Value("Camera.Aspect_16_10.FOVScale") = 1.1f;
    Value("Camera.Aspect_16_9.FOVScale") = 1.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        CScreensaverAppTestAccess::Settings(*app).Get("MonitorAspectRatio") = CSettingsValue(c.monitorSetting);
        CScreensaverAppTestAccess::AspectRatio(*app) = c.aspect;
        const auto camera = std::make_unique<Camera>(std::string(c.camera));
        camera->SetFOV(1.0f);
        CVelmoraAppTestAccess::ApplyAspectFovScale(*app, camera.get());
        EXPECT_FLOAT_EQ(camera->GetFOV(), c.expectedScale);
        // Applying it again starts from the first field of view seen: no compounding.
        CVelmoraAppTestAccess::ApplyAspectFovScale(*app, camera.get());
        EXPECT_FLOAT_EQ(camera->GetFOV(), c.expectedScale);
    }
}

// The first field of view seen belongs to the application whose scene it corrects: a later application (a later
// test in this program) starts from its own camera's, though the camera has the same name.
TEST_F(VelmoraAppTest, AnotherApplicationCorrectsItsCameraFromItsOwnFieldOfView)
{
    for (const float fov : {1.5f, 0.8f}) {
        SCOPED_TRACE(fov);
        app = std::make_unique<CVelmoraApp>(std::string());
        Value("Camera.Aspect_4_3.FOVScale") = 0.5f;
        CScreensaverAppTestAccess::Settings(*app).Get("MonitorAspectRatio") = CSettingsValue(1);
        CScreensaverAppTestAccess::AspectRatio(*app) = 4.0f / 3.0f;
        Camera camera("MainCamera01");
        camera.SetFOV(fov);
        CVelmoraAppTestAccess::ApplyAspectFovScale(*app, &camera);
        EXPECT_FLOAT_EQ(camera.GetFOV(), fov * 0.5f);
    }
}

} // namespace

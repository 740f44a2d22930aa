// The leaves groups file: headers, patterns and damaged lines turn into groups of the scene's geometry objects, a
// missing file leaves the foliage to the scene, and grouped objects become leaves that the scene no longer draws,
// with their group's wave values (the player's leaves step, on a small scene).
#include "LeavesFixture.h"

#include "App/VelmoraApp.h"
#include "D3DApplicationTestAccess.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "Leaves/LeafController.h"
#include "Leaves/LeavesGroups.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/TuningControl/TuningControl.h"

#include <LogCapture.h>

#include <memory>

using namespace LeavesTest;
using TestSupport::LogCapture;

namespace {

// Groups as the cases write them: each group's name and its objects' names.
using NamedGroups = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct GroupsCase {
    const char* what;
    std::vector<std::string> lines;
    NamedGroups groups;
    const char* logged; // a line the case must log, or null
};

NamedGroups Named(const std::vector<LeavesGroup>& groups)
{
    NamedGroups named;
    for (const LeavesGroup& group : groups) {
        named.emplace_back(group.name, std::vector<std::string>());
        for (GeomObject* object : group.objects) named.back().second.push_back(object->GetName());
    }
    return named;
}

class LeavesGroups : public LeavesFixture {
protected:
    void TearDown() override
    {
        if (app) {
            // The leaves and their programs go before the device; the scene is the fixture's.
            CVelmoraAppTestAccess::ReleaseLeaves(*app);
            CScreensaverAppTestAccess::MainScene(*app) = nullptr;
            CD3DApplicationTestAccess::Device(*app) = nullptr;
            app.reset();
        }
        LeavesFixture::TearDown();
    }

    // The player's leaves step on the loaded scene, as the application runs it: the groups file "Leaves.txt" comes
    // from the scratch folder, the tuning tree starts without the values file.
    void InitLeaves()
    {
        app = std::make_unique<CVelmoraApp>(std::string());
        CD3DApplicationTestAccess::Device(*app) = m_pDevice;
        CScreensaverAppTestAccess::MainScene(*app) = m_Scene.get();
        CVelmoraAppTestAccess::InitLeaves(*app);
        ASSERT_NE(nullptr, CVelmoraAppTestAccess::LeafController(*app));
    }
    LeafController& Controller() { return *CVelmoraAppTestAccess::LeafController(*app); }
    const std::vector<LeavesGroup>& Groups() { return CVelmoraAppTestAccess::LeavesGroups(*app); }
    TuningControl& Tuning() { return CScreensaverAppTestAccess::TuningControl(*app); }

    std::unique_ptr<CVelmoraApp> app;
};

} // namespace

TEST_F(LeavesGroups, LinesFormGroupsOfTheScenesGeometryObjects)
{
    Load(Grove());
    const std::vector<GroupsCase> cases = {
            {"a header with no match before the next is dropped",
                    {"[Birch]", "Birch0\\d", "Pine01", "[Empty]", "Oak\\d+"},
                    {{"Birch", {"Birch01", "Birch02", "Pine01"}}}, nullptr},
            {"objects before the first header form the group with no name", {"Pine01", "[Birch]", "Birch01"},
                    {{"", {"Pine01"}}, {"Birch", {"Birch01"}}}, nullptr},
            {"a header without its bracket loses its last character", {"[Birch", "Birch01"}, {{"Birc", {"Birch01"}}},
                    nullptr},
            {"short headers and empty lines are ignored", {"[", "[]", "", "Pine01"}, {{"", {"Pine01"}}}, nullptr},
            {"only geometry objects join: the light is left out", {"[All]", "Birch.*"},
                    {{"All", {"Birch01", "Birch02"}}}, nullptr},
            {"a damaged pattern is logged and skipped", {"[G]", "Birch(", "Pine01"}, {{"G", {"Pine01"}}},
                    "is not a valid name pattern"},
            {"an object named by two lines joins once", {"[G]", "Pine01", "Pine.*", "Pine01"}, {{"G", {"Pine01"}}},
                    nullptr},
            {"an object named by two groups joins the first", {"[A]", "Pine01", "[B]", "Pine.*", "Birch01"},
                    {{"A", {"Pine01"}}, {"B", {"Birch01"}}}, nullptr},
            {"a group name with too many dots is skipped with its lines", {"[a.b.c.d.e]", "Pine01", "[B]", "Birch01"},
                    {{"B", {"Birch01"}}}, "the group name has too many dots"},
            {"a group name of three dots is kept", {"[a.b.c.d]", "Pine01"}, {{"a.b.c.d", {"Pine01"}}}, nullptr},
            {"a group name too long is skipped", {"[" + std::string(65, 'n') + "]", "Pine01"}, {},
                    "the group name is too long (65 characters"},
            {"a megabyte header is skipped at once", {"[" + std::string(1 << 20, 'n') + "]", "Pine01"}, {},
                    "the group name is too long (1048576 characters"},
            {"a header of 200,000 dots", {"[x" + std::string(200000, '.') + "x]", "Pine01"}, {},
                    "the group name is too long"},
            {"binary bytes of a line reach the log escaped", {"[G]", std::string("Birch(\x01\x1b", 8), "Pine01"},
                    {{"G", {"Pine01"}}}, "\"Birch(\\x01\\x1B\""},
            {"no lines, no groups", {}, {}, nullptr},
    };
    for (const GroupsCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(c.groups, Named(ParseLeavesGroups(c.lines, "Leaves.txt", *m_Scene)));
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Messages();
            EXPECT_TRUE(log.Contains("Leaves.txt")) << "the line names its file";
        }
    }
}

// The leaf controller's own groups file lists an object once for every line that matches it, as the file says; a
// line met again lists its matches again without matching them again.
TEST_F(LeavesGroups, ListedForEveryMatchAnObjectIsListedOnceALine)
{
    Load(Grove());
    const std::vector<GroupsCase> cases = {
            {"an object named by two lines is listed twice", {"[G]", "Pine01", "Pine.*"}, {{"G", {"Pine01", "Pine01"}}},
                    nullptr},
            {"a repeated line lists its matches again", {"[G]", "Birch0\\d", "Pine01", "Birch0\\d"},
                    {{"G", {"Birch01", "Birch02", "Pine01", "Birch01", "Birch02"}}}, nullptr},
            {"an object named by two groups is in both", {"[A]", "Pine01", "[B]", "Pine.*", "Birch01"},
                    {{"A", {"Pine01"}}, {"B", {"Pine01", "Birch01"}}}, nullptr},
            {"a header with no match before the next is still dropped", {"[A]", "Oak\\d+", "[B]", "Pine01", "Pine01"},
                    {{"B", {"Pine01", "Pine01"}}}, nullptr},
    };
    for (const GroupsCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.groups, Named(ParseLeavesGroups(c.lines, "Leaves.txt", *m_Scene, LeavesListing::EveryMatch)));
    }
}

TEST_F(LeavesGroups, AFileOfCostlyOrRepeatedLinesEndsSoonWithAFewLogLines)
{
    Load(Grove());
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* logged;
        size_t mostLogLines;
    } cases[] = {
            // Each line was compiled twice and matched against every object: 400 s of the leaves' set-up.
            {"a hundred copies of a pattern at the count cap are matched once",
                    std::vector<std::string>(100, "(.?){255}x"), nullptr, 0},
            {"a hundred distinct patterns at the count cap", {},
                    "\"Leaves.txt\" asks for too much name matching; line ", 1},
            // Compiling "(.?){4095}x" took seconds under the heap checks, matching it a tenth of a second a name.
            {"a line one copy past the count cap", {"(.?){256}x", "Pine01"},
                    "line 1 of \"Leaves.txt\" is not a valid name pattern", 1},
            // strtoull saturated at 2^64 - 1 and the count product wrapped to 0.
            {"a count that wrapped the guard", {"(.?){18446744073709566616}Pine\\d+_Leaves", "Pine01"},
                    "is not a valid name pattern", 1},
            {"100,000 repeats of one line", std::vector<std::string>(100000, "Pine\\d+"), nullptr, 0},
            {"300 damaged lines", {},
                    "299 more messages about \"Leaves.txt\" not logged, like: Error: line ... of \"...\" is not a "
                    "valid name pattern: \"...\"; skipped",
                    2},
            // Compiling a character class fills a table of every character at a heap block or two each: a few
            // lines of classes took seconds under guarded memory.
            {"a hundred lines of a hundred character classes", {}, "asks for too much name matching; line 2 ", 1},
            // Each line and each name matched cost a few heap blocks whatever their states.
            {"five thousand short distinct lines", {}, "asks for too much name matching; line ", 1},
    };
    std::vector<std::vector<std::string>> lists;
    for (const auto& c : cases) lists.push_back(c.lines);
    for (int i = 0; i < 100; ++i) lists[1].push_back("(.?){255}x" + std::to_string(i));
    for (int i = 0; i < 300; ++i) lists[5].push_back("Birch(" + std::to_string(i));
    std::string classes;
    for (int i = 0; i < 100; ++i) classes += "\\d";
    for (int i = 0; i < 100; ++i) lists[6].push_back(classes + std::to_string(i));
    for (int i = 0; i < 5000; ++i) lists[7].push_back("P" + std::to_string(i));
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        LogCapture log;
        ParseLeavesGroups(lists[i], "Leaves.txt", *m_Scene);
        if (cases[i].logged) {
            EXPECT_TRUE(log.Contains(cases[i].logged)) << log.Messages().substr(0, 2000);
        }
        EXPECT_LE(log.Lines().size(), cases[i].mostLogLines) << log.Messages().substr(0, 2000);
    }
}

TEST_F(LeavesGroups, AMissingGroupsFileLeavesTheFoliageToTheScene)
{
    Load(Grove());
    LogCapture log;
    InitLeaves();
    EXPECT_TRUE(log.Contains("Error: Failed to open strings file name \"Leaves.txt\"")) << log.Messages();
    EXPECT_EQ(0u, Controller().GetLeavesCount());
    EXPECT_TRUE(Groups().empty());
    EXPECT_NE(nullptr, m_Scene->GetGeomObject("Birch01"));
}

TEST_F(LeavesGroups, GroupedObjectsBecomeLeavesWithTheirGroupsTuning)
{
    Load(Grove());
    ASSERT_TRUE(m_Folder.Write("Leaves.txt", "[Birch]\r\nBirch\\d+\r\n\r\n[Pine]\r\nPine01\r\n"));
    const size_t queued = m_Scene->GetRenderQueue().size();
    LogCapture setUp;
    InitLeaves();
    ASSERT_EQ(3u, Controller().GetLeavesCount());
    ASSERT_EQ(2u, Groups().size());
    // Groups the values file lacks whole are a case the product supports: said as information, each once.
    for (const char* group : {"Birch", "Pine"}) {
        EXPECT_EQ(1u, setUp.Count(std::string("Leaves (group \"") + group + "\"): the values file holds none of its 27 "
                                                                         "tuning values"))
                << setUp.Messages();
    }
    EXPECT_FALSE(setUp.Contains("ERROR: Leaves")) << setUp.Messages();
    // The scene neither finds nor draws them any more; the controller does.
    EXPECT_EQ(nullptr, m_Scene->GetGeomObject("Birch01"));
    EXPECT_EQ(nullptr, m_Scene->GetGeomObject("Pine01"));
    EXPECT_NE(nullptr, m_Scene->GetGeomObject("Rock01"));
    EXPECT_EQ(queued - 3, m_Scene->GetRenderQueue().size());
    Leaves* pine = Controller().FindLeaves("Pine01");
    ASSERT_NE(nullptr, pine);
    EXPECT_EQ(nullptr, Controller().FindLeaves("Rock01"));
    EXPECT_EQ(nullptr, Controller().GetLeaves(Controller().GetLeavesCount()));

    // A group whose values are all missing gets the defaults written into the tree; an edit in the console reaches
    // the leaves of that group only.
    EXPECT_FLOAT_EQ(0.5f, *Tuning().GetValuePtr("Leaves.Pine.Wind.MaxScale"));
    EXPECT_FLOAT_EQ(-0.004f, *Tuning().GetValuePtr("Leaves.Birch.WaveDirX.X"));
    float edited = 3.0f;
    *Tuning().GetValuePtr("Leaves.Pine.WaveDistort.Y") = edited;
    app->OnValueChanged("Leaves.Pine.WaveDistort.Y", edited);
    EXPECT_EQ(D3DXVECTOR4(3, 3, 3, 3), pine->GetWaveDistortY());
    EXPECT_EQ(D3DXVECTOR4(1, 1, 1, 1), Controller().FindLeaves("Birch01")->GetWaveDistortY());

    // A second listing of a taken object finds it gone from the scene.
    LogCapture log;
    EXPECT_EQ(nullptr, Controller().AddLeaves("Pine01"));
    EXPECT_TRUE(log.Contains("Error while adding leaves. No object with name \"Pine01\""));
}

TEST_F(LeavesGroups, AnObjectWithoutMeshesStaysWithTheScene)
{
    ScenePack::Scene file = Grove();
    ScenePack::GeomObject* empty = file.add_geomobject();
    empty->mutable_object()->set_name("Bare01");
    ScenePack::MatrixFrame* frame = empty->mutable_object()->add_matrixframe();
    frame->set_time(0);
    for (int i = 0; i < 16; ++i) frame->mutable_matrix()->add_values(i % 5 == 0 ? 1.0f : 0.0f);
    Load(file);
    ASSERT_NE(nullptr, m_Scene->GetGeomObject("Bare01"));
    LogCapture log;
    LeafController controller(m_Scene.get());
    EXPECT_EQ(nullptr, controller.AddLeaves("Bare01"));
    EXPECT_TRUE(log.Contains("Error while initializing leaves. Leaves object contain 0 meshes. "));
    EXPECT_TRUE(log.Contains("Error while adding leaves. Failed to init leaves based on object \"Bare01\""));
    EXPECT_NE(nullptr, m_Scene->GetGeomObject("Bare01"));
    EXPECT_EQ(0u, controller.GetLeavesCount());
}

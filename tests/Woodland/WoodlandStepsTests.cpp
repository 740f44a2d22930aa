// The woodland's steps file against the source tree and a run of the woodland: a feature folder without a set-up step
// would be compiled and never run, one without an object of its own would keep its state in the application, a
// feature step no row runs would be dead, a drawing or updating step without a frame row would be set up and never
// drawn, and a tuning value no apply row covers would take console edits without effect.
#include "App/VelmoraApp.h"
#include "BirdCalls/BirdCallsValues.h"
#include "Boids/BoidsValues.h"
#include "Cameras/CamerasValues.h"
#include "PlayersValuesFile.h"
#include "SourceFolder.h"
#include "VelmoraAppTestAccess.h"
#include "WholeFile.h"
#include "WoodlandAppOnDevice.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::ReadWholeFile;

const std::string kPlayerFolder = std::string(TestSupport::SourceFolder()) + "/Velmora 3D";

std::vector<std::string> FindNames(const std::string& pattern, bool folders)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder == folders && found.cFileName[0] != '.') names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The text without its line comments: a row made a comment is no row.
std::string WithoutComments(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, kept;
    while (std::getline(lines, line)) kept += line.substr(0, line.find("//")) + "\n";
    return kept;
}

// The text from the opening to the first closing after it; empty when the opening is not there.
std::string Between(const std::string& text, const std::string& opening, const std::string& closing)
{
    const size_t begin = text.find(opening);
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find(closing, begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A folder of the player is a feature when its code has steps: members of an object given the woodland's context,
// or members of the application (App is the application).
bool IsFeatureFolder(const std::string& folder)
{
    if (folder == "App") return false;
    for (const std::string& file : FindNames(kPlayerFolder + "/" + folder + "/*.cpp", false)) {
        const std::string text = ReadWholeFile(kPlayerFolder + "/" + folder + "/" + file);
        if (text.find("CVelmoraApp::") != std::string::npos || text.find("WoodlandContext&") != std::string::npos)
            return true;
    }
    return false;
}

TEST(WoodlandSteps, EveryFeatureFolderHasASetUpStepOfItsName)
{
    std::vector<std::string> features;
    for (const std::string& folder : FindNames(kPlayerFolder + "/*", true))
        if (IsFeatureFolder(folder)) features.push_back(folder);
    ASSERT_GE(features.size(), 7u) << "the player's folders were not found under " << kPlayerFolder;
    for (const std::string& feature : features) {
        SCOPED_TRACE(feature);
        bool found = false;
        for (const auto& step : CVelmoraAppTestAccess::SetupSteps()) found = found || feature == step.name;
        EXPECT_TRUE(found) << "no row of App/WoodlandSteps.cpp sets the feature up";
    }
}

// A feature keeps its state and steps in an object of its own, <folder>Feature, which the steps file's rows run: a
// folder whose steps are members of the application keeps its state in the application as well.
TEST(WoodlandSteps, EveryFeatureFolderHoldsAFeatureObjectThatARowRuns)
{
    const std::string steps = ReadWholeFile(kPlayerFolder + "/App/WoodlandSteps.cpp");
    ASSERT_NE(std::string::npos, steps.find("RunFeatureStep<&")) << "App/WoodlandSteps.cpp was not read";
    std::vector<std::string> features;
    for (const std::string& folder : FindNames(kPlayerFolder + "/*", true))
        if (folder != "App" && folder != "Woodland" && folder != "Resources") features.push_back(folder);
    ASSERT_GE(features.size(), 7u) << "the player's folders were not found under " << kPlayerFolder;
    for (const std::string& feature : features) {
        SCOPED_TRACE(feature);
        const std::string object = feature + "Feature";
        const std::string folder = kPlayerFolder + "/" + feature + "/";
        EXPECT_EQ(1u, FindNames(folder + object + ".h", false).size()) << "the folder holds no " << object << ".h";
        EXPECT_NE(std::string::npos, steps.find("RunFeatureStep<&" + object + "::"))
                << "no row of App/WoodlandSteps.cpp runs a step of " << object;
        for (const char* kind : {"*.cpp", "*.h"})
            for (const std::string& file : FindNames(folder + kind, false))
                EXPECT_EQ(std::string::npos, ReadWholeFile(folder + file).find("CVelmoraApp::"))
                        << file << " defines members of the application";
    }
}

// One calling style: the tables name members of the application only, and each feature step reaches its feature
// through RunFeatureStep, the one place that hands out the context, so that a run's record sees every step (a step
// called on the feature directly, or named in a row by RunFeatureStep, would pass unseen or name it twice over).
TEST(WoodlandSteps, TheTablesNameApplicationMembersAndOnlyRunFeatureStepHandsOutTheContext)
{
    const std::string steps = WithoutComments(ReadWholeFile(kPlayerFolder + "/App/WoodlandSteps.cpp"));
    const std::string tables = Between(steps, "CVelmoraApp::kSetupSteps = {", "void CVelmoraApp::RunSetupSteps");
    ASSERT_NE(std::string::npos, tables.find("kFrameSteps = {")) << "the tables were not found";
    EXPECT_EQ(std::string::npos, tables.find("RunFeatureStep")) << "a row names a feature's step itself";
    const std::regex handOut(R"([^:\w]Context\(\))");
    size_t files = 0;
    for (const std::string& file : FindNames(kPlayerFolder + "/App/*.cpp", false)) {
        SCOPED_TRACE(file);
        ++files;
        const std::string text = WithoutComments(ReadWholeFile(kPlayerFolder + "/App/" + file));
        const auto uses = std::distance(std::sregex_iterator(text.begin(), text.end(), handOut), std::sregex_iterator());
        EXPECT_EQ(file == "WoodlandSteps.cpp" ? 1 : 0, uses) << "the context handed to a feature outside RunFeatureStep";
    }
    EXPECT_GE(files, 10u);
}

// The application's header stays thin: what it includes, through every header it reaches, holds no feature's header
// (a feature's state held by the application would bring its folder in) and stays well below the 52 project headers
// it once reached. Quoted includes are resolved as the build does: beside the file, then src/, include/, the player.
TEST(WoodlandSteps, TheApplicationsHeaderReachesNoFeatureAndFewHeaders)
{
    const std::string root = TestSupport::SourceFolder();
    const std::vector<std::string> roots = {root + "/src", root + "/include", kPlayerFolder};
    auto exists = [](const std::string& path) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::set<std::string> reached;
    std::vector<std::string> pending = {kPlayerFolder + "/App/VelmoraApp.h"};
    while (!pending.empty()) {
        const std::string file = pending.back();
        pending.pop_back();
        std::istringstream lines(ReadWholeFile(file));
        std::string line;
        std::smatch found;
        while (std::getline(lines, line)) {
            if (!std::regex_search(line, found, include)) continue;
            std::vector<std::string> folders = {file.substr(0, file.find_last_of('/'))};
            folders.insert(folders.end(), roots.begin(), roots.end());
            for (const std::string& folder : folders) {
                const std::string path = folder + "/" + found[1].str();
                if (!exists(path)) continue;
                if (reached.insert(path).second) pending.push_back(path);
                break;
            }
        }
    }
    EXPECT_GT(reached.size(), 20u) << "the application's header was not read";
    EXPECT_LT(reached.size(), 45u) << "project headers the application's header reaches";
    for (const std::string& path : reached) {
        if (path.compare(0, kPlayerFolder.size() + 1, kPlayerFolder + "/") != 0) continue;
        const std::string folder = path.substr(kPlayerFolder.size() + 1, path.find('/', kPlayerFolder.size() + 1)
                - kPlayerFolder.size() - 1);
        EXPECT_TRUE(folder == "App" || folder == "Woodland") << path << ": a feature's header";
    }
}

// A woodland run as the player makes it, with the name of every feature step it runs as compiled: the scene loaded
// with every gate open, a frame, a console edit under every apply row, the clean-up. What the tables' rows run is
// read from the run, not from their source (a row in a comment or an "#if 0" runs nothing).
class WoodlandStepsRun : public TestSupport::WoodlandAppTest {
protected:
    WoodlandStepsRun() : WoodlandAppTest(160, 120) { }

    // "LeavesFeature::RenderLeaves" from GCC's name of the instance that ran it,
    // "void CVelmoraApp::RunFeatureStep() [with auto featureMember = &LeavesFeature::RenderLeaves]".
    static std::set<std::string> StepNames(const std::vector<std::string>& run)
    {
        std::set<std::string> names;
        for (const std::string& instance : run) {
            const size_t member = instance.find("= &");
            const size_t end = instance.find_first_of("];", member);
            if (member != std::string::npos && end != std::string::npos)
                names.insert(instance.substr(member + 3, end - member - 3));
            else
                ADD_FAILURE() << "not a feature step's name: " << instance;
        }
        return names;
    }
};

// Every step of a feature object (a public member given the context alone) runs in the player's run: a row or a hook
// runs it. A drawing or updating step (named Render..., Draw... or Update...) runs in the frame: a feature whose
// frame row is left out would be set up and never drawn. A step the player leaves uncalled on purpose, for the
// woodland has nothing it works on, must stay so.
TEST_F(WoodlandStepsRun, EveryFeatureStepRunsAndEveryDrawingOrUpdatingStepRunsEveryFrame)
{
    std::vector<std::string> setUp, frame, edits, release;
    CVelmoraAppTestAccess::FeatureStepsRun(*app) = &setUp;
    Load(3);
    ASSERT_TRUE(CVelmoraAppTestAccess::GlowEnabled(*app));
    CVelmoraAppTestAccess::FeatureStepsRun(*app) = &frame;
    app->FrameMove();
    DrawFrame();
    CVelmoraAppTestAccess::FeatureStepsRun(*app) = &edits;
    for (const auto& step : CVelmoraAppTestAccess::ApplySteps()) {
        float value = 0.0f;
        app->OnValueChanged(CVelmoraAppTestAccess::NameOfRow(step), value);
    }
    CVelmoraAppTestAccess::FeatureStepsRun(*app) = &release;
    TestSupport::DeleteWoodlandApp(app);

    std::set<std::string> ran;
    for (const auto* phase : {&setUp, &frame, &edits, &release}) {
        const std::set<std::string> names = StepNames(*phase);
        ran.insert(names.begin(), names.end());
    }
    const std::set<std::string> ranInTheFrame = StepNames(frame);
    ASSERT_FALSE(ranInTheFrame.empty()) << "the frame ran no feature step";

    const std::set<std::string> uncalled = {"LeavesFeature::SetupTreeLeaves"};
    const std::regex featureStep(R"(void\s+(\w+)\s*\(\s*const\s+WoodlandContext&\s*\w*\s*\))");
    const std::regex drawingOrUpdating("(Render|Draw|Update).*");
    size_t steps = 0, frameSteps = 0;
    for (const std::string& folder : FindNames(kPlayerFolder + "/*", true)) {
        const std::string object = folder + "Feature";
        const std::string header = WithoutComments(ReadWholeFile(kPlayerFolder + "/" + folder + "/" + object + ".h"));
        // The public part of the class: its private members are the feature's own business.
        const std::string members = Between(header, "public:", "private:");
        for (std::sregex_iterator found(members.begin(), members.end(), featureStep), end; found != end; ++found) {
            const std::string step = object + "::" + (*found)[1].str();
            SCOPED_TRACE(step);
            ++steps;
            if (uncalled.count(step)) {
                EXPECT_EQ(0u, ran.count(step)) << "the player runs a step it leaves uncalled";
                continue;
            }
            EXPECT_EQ(1u, ran.count(step)) << "no row of App/WoodlandSteps.cpp (or hook of the application) runs it";
            if (!std::regex_match((*found)[1].str(), drawingOrUpdating)) continue;
            ++frameSteps;
            EXPECT_EQ(1u, ranInTheFrame.count(step)) << "no frame row of App/WoodlandSteps.cpp runs it";
        }
    }
    EXPECT_GE(steps, 20u) << "the features' steps were not found under " << kPlayerFolder;
    EXPECT_GE(frameSteps, 7u) << "the features' drawing and updating steps were not found under " << kPlayerFolder;
}

// Every value of the values file is edited in the console under some apply row, a null one saying it is read where
// used; only the shell's own values are its business.
TEST(WoodlandSteps, EveryValueOfTheValuesFileHasAnApplyRow)
{
    const std::vector<std::string> shellValues = {"Tuning.", "EnableControl", "Windowed", "MipMapNumber"};
    std::istringstream lines(ReadWholeFile(kPlayerFolder + "/Resources/VALUES.TXT"));
    std::string line;
    int names = 0;
    std::set<std::string> uncovered;
    while (std::getline(lines, line)) {
        // Comments and hidden lines start with '#'.
        if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) continue;
        const std::string name = line.substr(0, line.find_first_of(" \t"));
        ++names;
        auto begins = [&name](const std::string& prefix) { return name.compare(0, prefix.size(), prefix) == 0; };
        bool covered = false;
        for (const std::string& prefix : shellValues) covered = covered || begins(prefix);
        for (const auto& step : CVelmoraAppTestAccess::ApplySteps()) covered = covered || step.values().Declares(name);
        // One line for each first part: a feature's values lack their row together.
        if (!covered) uncovered.insert(name.substr(0, name.find('.')));
    }
    EXPECT_GT(names, 300) << "VALUES.TXT was not read";
    for (const std::string& prefix : uncovered) ADD_FAILURE() << prefix << ": no apply row of App/WoodlandSteps.cpp";
}

// Each name the woodland's own values and the features of this program (boids, cameras, bird calls) declare is in the
// player's values file, of the kind the code reads it as. Left out: the z-fill pass's bias and the bump-mapped
// families' values, which the file leaves out on purpose, and the image shown while tuning, which the file never had.
TEST(WoodlandSteps, EveryDeclaredNameIsInThePlayersValuesFile)
{
    EXPECT_TRUE((TestSupport::DeclaredInPlayersValues<FrameValues, LightColorValues, GlowSizeValues,
            RotationObjectValues, DeviceFogValues, FogValues, BoidsValues, CameraSwitcherValues, CameraRockingValues,
            CameraAspectValues, ControlledCameraValues, AmbientSoundValues, BirdCallValues, RepeatingCallValues>()));
}

} // namespace

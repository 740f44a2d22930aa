// The woodland's steps file against the source tree: a feature folder without a set-up step would be compiled and
// never run, one without an object of its own would keep its state in the application, a drawing or updating step
// without a frame row would be set up and never drawn, and a tuning value no apply row covers would take console
// edits without effect.
#include "App/VelmoraApp.h"
#include "VelmoraAppTestAccess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kPlayerFolder = std::string(VELMORA_SOURCE_DIR) + "/Velmora 3D";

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

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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
        const std::string text = ReadText(kPlayerFolder + "/" + folder + "/" + file);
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
    const std::string steps = ReadText(kPlayerFolder + "/App/WoodlandSteps.cpp");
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
                EXPECT_EQ(std::string::npos, ReadText(folder + file).find("CVelmoraApp::"))
                        << file << " defines members of the application";
    }
}

// A feature object's drawing or updating step (a member given the context whose name begins with Render, Draw or
// Update) runs every frame: a row of the frame table runs it, or the application's frame hooks call it (the bird
// calls go with the shell's sound hook, which FrameMove calls). A feature whose row is left out would be set up
// and never drawn.
TEST(WoodlandSteps, EveryDrawingOrUpdatingStepOfAFeatureRunsEveryFrame)
{
    const std::string frameRows
            = Between(WithoutComments(ReadText(kPlayerFolder + "/App/WoodlandSteps.cpp")), "::kFrameSteps = {", "};");
    ASSERT_NE(std::string::npos, frameRows.find("RunFeatureStep<&")) << "the frame table was not read";
    std::string hooks;
    for (const std::string& file : FindNames(kPlayerFolder + "/App/*.cpp", false)) {
        const std::string text = WithoutComments(ReadText(kPlayerFolder + "/App/" + file));
        for (const char* hook : {"FrameMove", "UpdateSounds", "RenderScene"})
            hooks += Between(text, std::string("CVelmoraApp::") + hook + "()", "\n}\n");
    }
    ASSERT_NE(std::string::npos, hooks.find("RunFrameSteps();")) << "the frame hooks were not read";

    const std::regex frameStep(R"(void\s+((Render|Draw|Update)\w*)\s*\(\s*const\s+WoodlandContext&)");
    size_t steps = 0;
    for (const std::string& folder : FindNames(kPlayerFolder + "/*", true)) {
        const std::string object = folder + "Feature";
        const std::string header = WithoutComments(ReadText(kPlayerFolder + "/" + folder + "/" + object + ".h"));
        for (std::sregex_iterator found(header.begin(), header.end(), frameStep), end; found != end; ++found) {
            const std::string member = (*found)[1];
            SCOPED_TRACE(object + "::" + member);
            ++steps;
            const bool hasRow = frameRows.find("RunFeatureStep<&" + object + "::" + member + ">") != std::string::npos;
            const bool hookCalls = hooks.find("Get<" + object + ">()." + member + "(") != std::string::npos;
            EXPECT_TRUE(hasRow || hookCalls) << "no frame row of App/WoodlandSteps.cpp runs it";
        }
    }
    EXPECT_GE(steps, 7u) << "the features' drawing and updating steps were not found under " << kPlayerFolder;
}

// Every value of the values file is edited in the console under some apply row, a null one saying it is read where
// used; only the shell's own values are its business.
TEST(WoodlandSteps, EveryValueOfTheValuesFileHasAnApplyRow)
{
    const std::vector<std::string> shellValues = {"Tuning.", "EnableControl", "Windowed", "MipMapNumber"};
    std::istringstream lines(ReadText(kPlayerFolder + "/Resources/VALUES.TXT"));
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
        for (const auto& step : CVelmoraAppTestAccess::ApplySteps()) covered = covered || begins(step.prefix);
        // One line for each first part: a feature's values lack their row together.
        if (!covered) uncovered.insert(name.substr(0, name.find('.')));
    }
    EXPECT_GT(names, 300) << "VALUES.TXT was not read";
    for (const std::string& prefix : uncovered) ADD_FAILURE() << prefix << ": no apply row of App/WoodlandSteps.cpp";
}

} // namespace

// The tuning console: keys, filter, save with backups and the placing of its
// lines (headless: the texts are queued into a list, nothing needs a device).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FontImageBuilder.h"
#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"
#include "Utils/TuningControl/TuningConsoleDrawing.h"
#include "Utils/TuningControl/TuningControl.h"
#include "WholeFile.h"

namespace {

using TestSupport::ReadWholeFile;

const char* const TreeText = "Tuning.EnableDraw 1.000000 (bool)\n"
                             "Tuning.EnableBackground 1.000000 (bool)\n"
                             "Fog.Color.r 0.300000\n"
                             "Fog.Density 0.500000 0.010000 <0.000000, 1.000000> (-3)\n"
                             "Grass.Count 10.000000 <0.000000, > (int)\n"
                             "Grass.Heights[] 1.000000; 2.000000; 3.000000\n"
                             "Camera.Mode 1.000000 {Near = 1.000000} {Far = 2.000000} {Top = 3.000000}\n";

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Holds modifier keys down in this thread's keyboard state while it lives.
class HeldKeys {
public:
    HeldKeys(std::initializer_list<int> keys) : m_keys(keys) { Set(0x80); }
    ~HeldKeys() { Set(0); }

private:
    void Set(BYTE state)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        for (int k : m_keys) keys[k] = state;
        SetKeyboardState(keys);
    }
    std::vector<int> m_keys;
};

class RecordingHandler : public TuningControl::CChangeHandler {
public:
    void OnValueChanged(const std::string& name, float& value) override { changes.push_back({name, value}); }
    std::vector<std::pair<std::string, float>> changes;
};

class TuningConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile("console-tree.txt", TreeText);
        ASSERT_TRUE(control.Load("console-tree.txt", 2));
        std::remove("console-tree.txt");
        control.SetChangeHandler(&handler);
    }

    void Keys(std::initializer_list<unsigned> keys)
    {
        for (unsigned k : keys) control.OnKeyDown(k);
    }
    void Type(const std::string& filter)
    {
        HeldKeys control_({VK_CONTROL});
        for (char c : filter) control.OnKeyDown(c == '.' ? VK_OEM_PERIOD : c == '_' ? VK_OEM_MINUS : unsigned(c));
    }
    // Moves the cursor onto the line whose dotted path is given.
    void GoTo(const std::string& path)
    {
        control.MoveCursor(-1000);
        for (int i = 0; i < 100 && control.GetCursorPath() != path; ++i) control.OnKeyDown('A');
        ASSERT_EQ(control.GetCursorPath(), path);
    }
    int Lines() { return control.GetRoot().GetLineCount(); }

    TuningControl control;
    RecordingHandler handler;
};

} // namespace

TEST_F(TuningConsole, CursorMovesOverTheShownLinesAndStopsAtTheEnds)
{
    ASSERT_EQ(Lines(), 5); // the root and its four closed branches
    Keys({'Q'});
    EXPECT_EQ(control.GetCursorLine(), 0);
    Keys({'A', 'A'});
    EXPECT_EQ(control.GetCursorPath(), "Fog");
    Keys({'A', 'A', 'A', 'A'});
    EXPECT_EQ(control.GetCursorLine(), 4);
    EXPECT_EQ(control.GetCursorPath(), "Camera");

    // Tab opens and closes a branch; F5 and F6 open and close them all.
    GoTo("Fog");
    Keys({VK_TAB});
    EXPECT_EQ(Lines(), 7);
    EXPECT_EQ(control.GetCursorPath(), "Fog");
    Keys({VK_TAB});
    EXPECT_EQ(Lines(), 5);
    Keys({VK_F5}); // array leaves open too
    EXPECT_EQ(Lines(), 16);
    EXPECT_EQ(control.GetCursorLine(), 0);
    Keys({VK_F6});
    EXPECT_EQ(Lines(), 5);
    EXPECT_TRUE(handler.changes.empty());
}

TEST_F(TuningConsole, ValueKeysStepTypeAndReportTheChange)
{
    Keys({VK_F5});
    GoTo("Fog.Density");
    float* density = control.GetValuePtr("Fog.Density");
    Keys({'W'});
    EXPECT_NEAR(*density, 0.51f, 1e-6);
    Keys({'S', 'S'});
    EXPECT_NEAR(*density, 0.49f, 1e-6);
    Keys({'0', VK_OEM_PERIOD, '2', '5', VK_RETURN});
    EXPECT_FLOAT_EQ(*density, 0.25f);
    Keys({VK_SUBTRACT, '3', VK_RETURN}); // clamped to the minimum
    EXPECT_FLOAT_EQ(*density, 0.0f);
    Keys({'E', 'W'});
    EXPECT_NEAR(*density, 0.1f, 1e-6);
    ASSERT_EQ(handler.changes.size(), 6u);
    for (const auto& change : handler.changes) EXPECT_EQ(change.first, "Fog.Density");
    EXPECT_NEAR(handler.changes[0].second, 0.51f, 1e-6);
    EXPECT_NEAR(handler.changes[5].second, 0.1f, 1e-6);

    // Labels: a value that matches one shows it; N switches that off and on,
    // W steps by the step or, with labels shown, to the next label.
    GoTo("Camera.Mode");
    TuningControl::CLeaf* mode = control.GetLeaf("Camera.Mode");
    EXPECT_TRUE(mode->GetShowLabel(0));
    Keys({'N', 'W', 'W'});
    EXPECT_FALSE(mode->GetShowLabel(0));
    EXPECT_FLOAT_EQ(*control.GetValuePtr("Camera.Mode"), 3.0f);
    Keys({'N', 'W'});
    EXPECT_TRUE(mode->GetShowLabel(0));
    EXPECT_FLOAT_EQ(*control.GetValuePtr("Camera.Mode"), 1.0f); // after the last label, the first
    EXPECT_EQ(handler.changes.back(), std::make_pair(std::string("Camera.Mode"), 1.0f));
}

TEST_F(TuningConsole, ArrayValuesAreInsertedAndRemoved)
{
    GoTo("Grass");
    Keys({VK_TAB});
    GoTo("Grass.Heights");
    ASSERT_EQ(control.GetCursorValueIndex(), -1);
    const int closed = Lines();
    Keys({VK_TAB});
    EXPECT_EQ(Lines(), closed + 3);
    Keys({VK_ADD}); // on the header line: a new first value, and the cursor on it
    TuningControl::CLeaf* heights = control.GetLeaf("Grass.Heights");
    ASSERT_EQ(heights->GetValueCount(), 4);
    EXPECT_EQ(heights->GetValue(0).GetFloat(), 0.0f);
    EXPECT_EQ(control.GetCursorValueIndex(), 0);
    {
        HeldKeys shift({VK_SHIFT});
        Keys({VK_DELETE, VK_DELETE, VK_DELETE, VK_DELETE}); // the last value stays
    }
    EXPECT_EQ(heights->GetValueCount(), 1);
    EXPECT_EQ(heights->GetValue(0).GetFloat(), 3.0f);
    EXPECT_EQ(handler.changes.size(), 5u); // the insert and every Shift+Delete report

    // Shift+Delete on a branch line hides the branch.
    GoTo("Camera");
    const int before = Lines();
    {
        HeldKeys shift({VK_SHIFT});
        Keys({VK_DELETE});
    }
    EXPECT_EQ(Lines(), before - 1);
    EXPECT_FALSE(control.GetRoot().FindBranch("Camera")->IsVisible());
}

TEST_F(TuningConsole, ShiftDeleteOnAPlainLeafHidesItUntilCodeAsksForIt)
{
    // Only the values of an array are removed: any other line, a plain leaf's included, is hidden,
    // the way unused parameters are cleared out of the console.
    GoTo("Fog");
    Keys({VK_TAB});
    GoTo("Fog.Density");
    const int before = Lines();
    {
        HeldKeys shift({VK_SHIFT});
        Keys({VK_DELETE});
    }
    EXPECT_EQ(Lines(), before - 1);
    TuningControl::CLeaf* density = control.GetRoot().FindLeafByPath({"Fog", "Density"});
    ASSERT_NE(density, nullptr);
    EXPECT_FALSE(density->IsVisible());
    EXPECT_EQ(density->GetValueCount(), 1);
    EXPECT_FLOAT_EQ(density->GetValue(0).GetFloat(), 0.5f);
    EXPECT_TRUE(handler.changes.empty()) << "hiding changes no value";

    control.GetValuePtr("Fog.Density");
    EXPECT_TRUE(density->IsVisible());
    EXPECT_EQ(Lines(), before);
}

TEST_F(TuningConsole, DrawSwitchIgnoresKeysButItsOwnToggle)
{
    *control.GetValuePtr("Tuning.EnableDraw") = 0.0f;
    Keys({'A', VK_F5});
    EXPECT_EQ(control.GetCursorLine(), 0);
    EXPECT_EQ(Lines(), 5);
    Keys({'X'});
    EXPECT_EQ(*control.GetValuePtr("Tuning.EnableDraw"), 1.0f);
    ASSERT_EQ(handler.changes.size(), 1u);
    EXPECT_EQ(handler.changes[0], std::make_pair(std::string("Tuning.EnableDraw"), 1.0f));
    Keys({'Z'});
    EXPECT_EQ(*control.GetValuePtr("Tuning.EnableBackground"), 0.0f);
    EXPECT_EQ(handler.changes.size(), 1u);
}

TEST_F(TuningConsole, FilterTypedWithControlPicksLeavesAndBackspaceRefindsTheCursor)
{
    Type("GRA");
    EXPECT_EQ(control.GetFilter().GetText(), "GRA");
    EXPECT_EQ(Lines(), 2); // the root unfolds to show Grass, all of which matches
    Type(".H");
    EXPECT_EQ(control.GetFilter().GetText(), "GRA.H");
    EXPECT_EQ(Lines(), 3); // root, Grass unfolded by the match below it, Heights
    GoTo("Grass.Heights");
    Keys({VK_BACK});
    EXPECT_EQ(control.GetFilter().GetText(), "GRA.");
    EXPECT_EQ(control.GetCursorPath(), "Grass.Heights");
    Keys({VK_DELETE});
    EXPECT_EQ(control.GetFilter().GetText(), "");
    EXPECT_EQ(control.GetCursorPath(), "Grass.Heights");
    EXPECT_EQ(Lines(), 7); // Grass was opened to find the cursor again

    Type(".");
    EXPECT_EQ(control.GetFilter().GetText(), ".");
    EXPECT_TRUE(control.GetFilter().GetParts().empty());
}

TEST_F(TuningConsole, FilterTextIsRewrittenFromItsParts)
{
    struct Case {
        const char* typed;
        const char* rewritten;
        bool whole;
        size_t parts;
    };
    TuningControl::CVisibleFilter& filter = control.GetFilter();
    for (const Case& c : {Case {".A..B", "A.B", false, 2}, Case {"A.", "A.", true, 1}, Case {"", "", true, 0},
                 Case {" GEN . SPEED .", "GEN.SPEED.", true, 2}, Case {"A B", "A", false, 1},
                 Case {"..", ".", true, 0}}) {
        filter.SetText(c.typed);
        EXPECT_EQ(filter.GetText(), c.rewritten) << c.typed;
        EXPECT_EQ(filter.GetParts().size(), c.parts) << c.typed;
        filter.SetText(c.typed); // SetText applies; Apply again for the result
        EXPECT_EQ(filter.Apply(), c.whole || std::string(c.rewritten) == c.typed) << c.typed;
    }
    filter.SetText("fog"); // lower case matches nothing
    EXPECT_EQ(Lines(), 1);
}

TEST_F(TuningConsole, SaveKeepsFiveBackupsAndAFailedWriteLosesNothing)
{
    const std::string path = "console-values.txt";
    auto cleanUp = [&]() {
        std::remove(path.c_str());
        for (int i = 1; i <= 6; ++i) std::remove((path + ".bak" + std::to_string(i)).c_str());
        RemoveDirectoryA((path + ".new").c_str());
    };
    cleanUp();
    float* density = control.GetValuePtr("Fog.Density");
    GoTo("Grass");
    for (int version = 1; version <= 7; ++version) {
        *density = float(version) / 8.0f;
        ASSERT_TRUE(control.Save(path)) << version;
    }
    const std::string newest = ReadWholeFile(path);
    const char* const written[] = {"", "0.125", "0.250", "0.375", "0.500", "0.625", "0.750", "0.875"};
    EXPECT_NE(newest.find(std::string("Fog.Density ") + written[7]), std::string::npos);
    EXPECT_NE(newest.find("(Grass) "), std::string::npos);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NE(ReadWholeFile(path + ".bak" + std::to_string(i)).find(std::string("Fog.Density ") + written[7 - i]),
                std::string::npos)
                << "backup " << i;
    EXPECT_EQ(GetFileAttributesA((path + ".bak6").c_str()), INVALID_FILE_ATTRIBUTES) << "a sixth backup";

    // The new file cannot be made: the live file and every backup stay.
    ASSERT_TRUE(CreateDirectoryA((path + ".new").c_str(), nullptr));
    *density = 0.9f;
    EXPECT_FALSE(control.Save(path));
    EXPECT_EQ(ReadWholeFile(path), newest);
    EXPECT_NE(ReadWholeFile(path + ".bak5").find(std::string("Fog.Density ") + written[2]), std::string::npos);
    cleanUp();
}

namespace {

// Every printable character 10 pixels wide, lines 20 pixels high.
void BuildConsoleFont(PackedFont& font)
{
    FontImageBuilder b;
    b.lineHeight = 20;
    for (int c = 32; c < 127; ++c) b.glyphs.push_back({uint32_t(c), 0, 0, 0, 0, 2, 2, 10});
    const std::vector<uint8_t> image = b.Build();
    ASSERT_TRUE(font.ParseImage(image.data(), unsigned(image.size())));
}

std::vector<std::string> Texts(const CachedText& text)
{
    std::vector<std::string> texts;
    for (const CachedText::Item& item : text.GetItems()) texts.push_back(item.text);
    return texts;
}

} // namespace

TEST_F(TuningConsole, EachNodeDrawsItsOwnLinesAsTheConsolePlacesThem)
{
    PackedFont font;
    BuildConsoleFont(font);
    CachedText text;
    text.SetFont(&font);
    TuningControl::CConsoleStyle style;
    style.tabShift = 15;
    style.posX = 10;
    style.posY = 240;
    style.showedParametersDispl = 10;

    TuningControl::CBranch& fogBranch = *control.GetRoot().FindBranch("Fog");
    fogBranch.SetOpen(true);
    TuningControl::CNode& fog = fogBranch;
    TuningConsoleDrawing::DrawNode(fog, text, style, 0, 1, "Fog", 0, false);
    std::vector<std::string> texts = Texts(text);
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
            std::vector<std::string>({"- ", "Fog", "+ ", "Color", "", "Density"}));
    const CachedText::Item& density = text.GetItems()[5];
    EXPECT_FLOAT_EQ(density.x, 10 + 2 * 15 + 0.5f);
    EXPECT_FLOAT_EQ(density.y, 240 + 2 * 20 + 0.5f);

    // A leaf on its own, on the cursor line: at Pos.y, its value after " = ".
    text.Clear();
    TuningControl::CNode& leaf = *fogBranch.FindLeaf("Density");
    TuningConsoleDrawing::DrawNode(leaf, text, style, 7, 2, "Density", 7, false);
    texts = Texts(text);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[1], "Density");
    EXPECT_EQ(texts[2], " = ");
    EXPECT_FLOAT_EQ(text.GetItems()[1].y, 240.5f);

    // Outside the window nothing is drawn.
    text.Clear();
    TuningConsoleDrawing::DrawNode(leaf, text, style, 30, 2, "Density", 7, false);
    EXPECT_TRUE(text.GetItems().empty());
}

// A leaf's details: step and bounds only when full, ".." otherwise, nothing for a yes/no leaf; lit on the cursor line.
TEST_F(TuningConsole, LeafDetailsShowStepAndBoundsWhenFull)
{
    PackedFont font;
    BuildConsoleFont(font);
    CachedText text;
    text.SetFont(&font);
    TuningControl::CConsoleStyle style;
    style.details = {0.5f, 0.25f, 0, 1};
    style.activeAdd = {0.75f, 0.25f, 0.5f, 1};

    struct Case {
        const char* leaf;
        bool full;
        bool active;
        const char* shown; // "" when nothing is queued
    };
    const Case cases[] = {
            {"Grass.Count", true, true, "(1 [0 - ..])"},
            {"Grass.Count", false, true, "(..)"},
            {"Grass.Count", false, false, "(..)"},
            {"Fog.Color.r", true, false, "(1.0000000000)"},
            {"Tuning.EnableDraw", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + (c.full ? " full" : "") + (c.active ? " active" : ""));
        text.Clear();
        const TuningControl::CLeaf& leaf = *control.GetLeaf(c.leaf);
        const int width = leaf.DrawDetails(text, style, 30.0f, 60.0f, c.full, c.active);
        EXPECT_EQ(width, 10 * int(std::string(c.shown).size()));
        if (!*c.shown) {
            EXPECT_TRUE(text.GetItems().empty());
            continue;
        }
        ASSERT_EQ(text.GetItems().size(), 1u);
        const CachedText::Item& item = text.GetItems()[0];
        EXPECT_EQ(item.text, c.shown);
        EXPECT_FLOAT_EQ(item.x, 30.5f);
        EXPECT_FLOAT_EQ(item.y, 60.5f);
        EXPECT_FLOAT_EQ(item.color[0], c.active ? 1.0f : 0.5f); // the details colour + active add, clamped at 1
        EXPECT_FLOAT_EQ(item.color[1], c.active ? 0.5f : 0.25f);
        EXPECT_FLOAT_EQ(item.color[2], c.active ? 0.5f : 0.0f);
    }
}

TEST_F(TuningConsole, LinesArePlacedAroundTheCursorLineInTheirColours)
{
    PackedFont font;
    BuildConsoleFont(font);
    CachedText text;
    text.SetFont(&font);

    TuningControl::CConsoleStyle style;
    style.branches = {0.5f, 0.25f, 0, 1};
    style.leaves = {0, 0.5f, 0, 1};
    style.values = {0.25f, 0, 0.5f, 1};
    style.path = {1, 0, 0, 1};
    style.filter = {0, 0, 1, 1};
    style.activeAdd = {0.75f, 0.75f, 0.75f, 1};
    style.tabShift = 15;
    style.posX = 10;
    style.posY = 240;
    style.showedParametersDispl = 2;

    Keys({VK_F5});
    Type("FOG.");
    GoTo("Fog.Color.r"); // line 3: root, Fog, Color, r, Density
    control.Draw(text, style);
    const std::vector<CachedText::Item>& items = text.GetItems();
    ASSERT_GE(items.size(), 4u);

    // Header: path then filter, two line heights above the shown window.
    EXPECT_EQ(items[0].text, "Fog.Color.r");
    EXPECT_FLOAT_EQ(items[0].y, 240.0f - 4 * 20 + 0.5f);
    EXPECT_FLOAT_EQ(items[0].color[0], 1.0f);
    EXPECT_EQ(items[1].text, " (FOG.)");
    EXPECT_FLOAT_EQ(items[1].x, 10.0f + 110 + 0.5f);
    EXPECT_FLOAT_EQ(items[1].color[2], 1.0f);

    // The cursor line (the leaf r at depth 3) sits at Pos.y, lit.
    const CachedText::Item* name = nullptr;
    const CachedText::Item* value = nullptr;
    for (size_t i = 0; i + 2 < items.size(); ++i)
        if (items[i].text == "r") {
            name = &items[i];
            value = &items[i + 2];
        }
    ASSERT_NE(name, nullptr);
    EXPECT_FLOAT_EQ(name->x, 10 + 3 * 15 + 0.5f);
    EXPECT_FLOAT_EQ(name->y, 240.5f);
    EXPECT_FLOAT_EQ(name->color[0], 0.75f); // leaves + active add, clamped at 1
    EXPECT_FLOAT_EQ(name->color[1], 1.0f);
    EXPECT_EQ(value->text, "0.3000000119");
    EXPECT_FLOAT_EQ(value->color[0], 1.0f);

    // Branch lines above it, one line height each; lines beyond the window are left out.
    bool fog = false, root = false;
    for (const CachedText::Item& item : items) {
        if (item.text == "Fog") {
            fog = true;
            EXPECT_FLOAT_EQ(item.y, 240 - 2 * 20 + 0.5f);
            EXPECT_FLOAT_EQ(item.x, 10 + 15 + 20 + 0.5f); // after the "- " prefix
            EXPECT_FLOAT_EQ(item.color[0], 0.5f);
        }
        if (item.text == " --------") root = true;
    }
    EXPECT_TRUE(fog);
    EXPECT_FALSE(root); // line 0 is three lines above the cursor: outside the window of two
}

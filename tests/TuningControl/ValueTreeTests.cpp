// The tuning value tree: console lines, filter, values, formats and the text form.

#include "TuningTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

namespace {
using Tree = TuningControl;
using Kind = TuningControl::ValueKind;

// The expected line lists and indices below depend on this forest: a leaf beside a branch in
// Camera, a path four names deep, an array, and a plain leaf at the root. The last line needs its
// "\n" too, because Split drops an unterminated tail.
const char* const ForestText = "Camera.Time 1\n"
                               "Camera.Rocking.Angle 2\n"
                               "Camera.Rocking.Speed 3\n"
                               "List[] 1; 2; 3\n"
                               "Grass.Generation.Density 4\n"
                               "Grass.Generation.Quality.Low 5\n"
                               "Top 6\n";

class ValueTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here makes GoogleTest skip the test body, so no test runs on a
        // half-built tree.
        for (const std::string& line : Split(ForestText)) ASSERT_TRUE(control.GetLoader().ParseLine(line, 1)) << line;
        root.SetOpen(true);
    }

    static std::vector<std::string> Split(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // The dotted path of every console line, "[i]" marking array elements.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < root.GetLineCount(); ++i) {
            const TuningControl::CLineRef line = root.GetLine(i, "");
            // The type check must come before the cast, which is valid only for leaves. An array's
            // header line has element index -1 and so stays without brackets.
            const bool element = line.node->GetType() == TuningControl::CNode::LeafType
                    && static_cast<TuningControl::CLeaf*>(line.node)->IsArray() && line.elementIndex >= 0;
            paths.push_back(element ? line.path + "[" + std::to_string(line.elementIndex) + "]" : line.path);
        }
        return paths;
    }

    Tree control;
    // Refers into control and must be declared after it, since members are initialised in
    // declaration order.
    TuningControl::CBranch& root = control.GetRoot();
};

TEST_F(ValueTree, ClosedBranchesTakeOneLineEach)
{
    // The empty path is the root's own line; the other four entries stand for seven leaves.
    EXPECT_EQ((std::vector<std::string> {"", "Camera", "Grass", "List", "Top"}), Lines());
}

TEST_F(ValueTree, OpenTreeListsBranchesBeforeLeavesAndArrayElements)
{
    root.SetOpenAll(true);
    EXPECT_EQ((std::vector<std::string> {"", "Camera", "Camera.Rocking", "Camera.Rocking.Angle", "Camera.Rocking.Speed",
                      "Camera.Time", "Grass", "Grass.Generation", "Grass.Generation.Quality",
                      "Grass.Generation.Quality.Low", "Grass.Generation.Density", "List", "List[0]", "List[1]",
                      "List[2]", "Top"}),
            Lines());

    const TuningControl::CLineRef header = root.GetLine(11, "");
    EXPECT_EQ(-1, header.elementIndex);
    EXPECT_EQ(root.FindLeaf("List"), header.node);
    EXPECT_EQ(nullptr, root.GetLine(16, "").node);
}

TEST_F(ValueTree, LineIndexIsTheInverseOfGetLine)
{
    root.SetOpenAll(true);
    root.FindBranch("Grass")->SetOpen(false);
    for (int i = 1; i < root.GetLineCount(); ++i) {
        const TuningControl::CLineRef line = root.GetLine(i, "");
        EXPECT_EQ(i, root.GetLineIndex(TuningControl::CPathFinder::SplitName(line.path), line.elementIndex))
                << line.path << " element " << line.elementIndex;
    }
}

TEST_F(ValueTree, LineIndexOfMissingNames)
{
    // A single missing name gives 0, the root's line, so 0 does not prove that a name was found. A
    // longer missing path, a path that goes on through a leaf, and a hidden leaf give a negative
    // index.
    EXPECT_EQ(0, root.GetLineIndex({"Nothing"}, 0));
    EXPECT_LT(root.GetLineIndex({"Nothing", "Here"}, 0), 0);
    EXPECT_LT(root.GetLineIndex({"Top", "Here"}, 0), 0);
    root.FindLeaf("Top")->Hide();
    EXPECT_LT(root.GetLineIndex({"Top"}, 0), 0);
}

TEST_F(ValueTree, ArrayLeafLinesFollowItsOpenState)
{
    TuningControl::CLeaf& list = *root.FindLeaf("List");
    EXPECT_EQ(1, list.GetLineCount());
    list.SetOpen(true);
    // One header line plus one for each of the three values; line n of the open array is element n
    // - 1.
    EXPECT_EQ(4, list.GetLineCount());
    EXPECT_EQ(-1, list.GetLine(0, "List").elementIndex);
    EXPECT_EQ(0, list.GetLine(1, "List").elementIndex);
}

TEST_F(ValueTree, BranchOfHiddenLeavesVanishesUntilCodeUsesALeaf)
{
    // Comment mode 2 reads the "#" as a hidden mark; mode 1, used by SetUp, would load a plain
    // leaf.
    ASSERT_TRUE(control.GetLoader().ParseLine("#Secret.Value 1", 2));
    TuningControl::CBranch& secret = *root.FindBranch("Secret");
    EXPECT_TRUE(secret.IsHidden());
    EXPECT_FALSE(secret.IsVisible());
    EXPECT_EQ(0, secret.GetLineCount());

    // Asking for the value pointer clears the leaf's hidden state, and the branch, which has no
    // other leaf, becomes visible with it. It is closed, so it takes one line.
    control.GetValuePtr("Secret.Value");
    EXPECT_FALSE(secret.IsHidden());
    EXPECT_EQ(1, secret.GetLineCount());

    // Hiding a branch passes down to its leaf. The root stays visible because it has other leaves
    // that are not hidden.
    secret.Hide();
    EXPECT_TRUE(root.FindLeafByPath({"Secret", "Value"})->IsHidden());
    EXPECT_FALSE(root.IsHidden());
    EXPECT_TRUE(root.IsVisible());
}

TEST_F(ValueTree, FilterPartMatchesABranchAtAnyDepthAndUnfoldsItsParent)
{
    root.ClearOpenedByFilter();
    root.ApplyFilter({"GEN"});
    // Only the way to the match is unfolded: Grass opens, Generation itself stays closed, and
    // top-level entries without a match lose their lines.
    EXPECT_EQ((std::vector<std::string> {"", "Grass", "Grass.Generation"}), Lines());
    EXPECT_TRUE(root.FindBranch("Grass")->IsOpenedByFilter());

    // What lies below a matching branch passes the filter too, so Density appears although its own
    // name lacks GEN.
    root.FindBranchByPath({"Grass", "Generation"})->SetOpen(true);
    EXPECT_EQ((std::vector<std::string> {
                      "", "Grass", "Grass.Generation", "Grass.Generation.Quality", "Grass.Generation.Density"}),
            Lines());

    // Opening or closing by hand drops the filter's marks below.
    root.FindBranch("Grass")->SetOpen(false);
    EXPECT_EQ((std::vector<std::string> {"", "Grass"}), Lines());
}

TEST_F(ValueTree, FilterPartsFollowThePathAndLowerCaseMatchesNothing)
{
    // Parts match in order down the path, but other names may lie between them: GRASS takes Grass,
    // then LOW passes over Generation and Quality to reach Low. Density has no LOW and is left
    // out.
    root.ApplyFilter({"GRASS", "LOW"});
    EXPECT_EQ((std::vector<std::string> {
                      "", "Grass", "Grass.Generation", "Grass.Generation.Quality", "Grass.Generation.Quality.Low"}),
            Lines());

    root.ClearOpenedByFilter();
    // Letter case counts on the filter's side only: "GEN" finds Generation but "gen" does not, so
    // a caller must pass upper-case parts.
    root.ApplyFilter({"gen"});
    EXPECT_EQ((std::vector<std::string> {""}), Lines());

    root.ClearOpenedByFilter();
    root.ApplyFilter({});
    EXPECT_EQ((std::vector<std::string> {"", "Camera", "Grass", "List", "Top"}), Lines());
}

TEST_F(ValueTree, FilteredOutLeavesDoNotCountAsModified)
{
    *control.GetValuePtr("Top") = 7.0f;
    EXPECT_TRUE(control.IsModified());
    // Top still holds 7 against a saved 6. The filter only takes it out of the comparison, so
    // IsModified answers for the leaves that pass the filter.
    root.ApplyFilter({"GEN"});
    EXPECT_FALSE(control.IsModified());
    root.ApplyFilter({"TOP"});
    EXPECT_TRUE(control.IsModified());
}

TEST_F(ValueTree, ModifiedMeansMoreThanFloatEpsilonFromTheSavedValue)
{
    // Just above 0.5, neighbouring floats are FLT_EPSILON / 2 apart, so the first write below is
    // the very next float and differs from the saved value. At 1 the same sum would round back to
    // 1 and test nothing.
    ASSERT_TRUE(control.GetLoader().ParseLine("Half 0.5", 2));
    float* half = control.GetValuePtr("Half");
    *half = 0.5f + FLT_EPSILON / 2;
    EXPECT_FALSE(control.IsModified());
    *half = 0.5f + 2 * FLT_EPSILON;
    EXPECT_TRUE(control.IsModified());
    // Writing through the pointer changes the current value only; the saved one stays as loaded.
    EXPECT_FLOAT_EQ(0.5f, control.GetLeaf("Half")->GetValue(0).GetSavedValue());
}

TEST_F(ValueTree, OpenPathOpensBranchesOnlyAndStopsAtTheFirstMissingOne)
{
    // Quality does exist below Generation, but the walk ends at Missing instead of skipping it.
    root.OpenPath({"Grass", "Generation", "Missing", "Quality"});
    EXPECT_TRUE(root.FindBranch("Grass")->IsOpen());
    EXPECT_TRUE(root.FindBranchByPath({"Grass", "Generation"})->IsOpen());
    EXPECT_FALSE(root.FindBranchByPath({"Grass", "Generation", "Quality"})->IsOpen());
}

TEST_F(ValueTree, SetOpenAllNeverClosesTheRoot)
{
    root.SetOpenAll(true);
    EXPECT_TRUE(root.FindLeaf("List")->IsOpen());
    root.SetOpenAll(false);
    EXPECT_TRUE(root.IsOpen());
    EXPECT_FALSE(root.FindBranch("Camera")->IsOpen());
    EXPECT_FALSE(root.FindLeaf("List")->IsOpen());
}

TEST_F(ValueTree, PointersToValuesSurviveGrowthAndReloading)
{
    float* speed = control.GetValuePtr("Camera.Rocking.Speed");
    TuningControl::CLeaf* leaf = control.GetLeaf("Camera.Rocking.Speed");
    // Adds 300 leaves beside Speed and 300 branches beside Rocking. Callers hold raw pointers to
    // values, so growth of the tree must not move existing nodes or their values.
    for (int i = 0; i < 300; ++i) {
        control.GetValuePtr("Camera.Rocking.Extra" + std::to_string(i));
        control.GetValuePtr("Camera.Branch" + std::to_string(i) + ".Value");
    }
    EXPECT_EQ(leaf, control.GetLeaf("Camera.Rocking.Speed"));
    EXPECT_EQ(speed, control.GetValuePtr("Camera.Rocking.Speed"));

    // Loading a path again has to refill the existing leaf, not replace it, so the old pointer
    // reads the new 9.
    ASSERT_TRUE(control.GetLoader().ParseLine("Camera.Rocking.Speed 9", 2));
    EXPECT_EQ(speed, control.GetValuePtr("Camera.Rocking.Speed"));
    EXPECT_FLOAT_EQ(9.0f, *speed);
}

// Values of a leaf with one format.
TuningControl::CLeaf& MakeLeaf(Tree& control, const std::string& line)
{
    // EXPECT_TRUE because ASSERT_TRUE works only in functions that return void.
    EXPECT_TRUE(control.GetLoader().ParseLine(line, 1)) << line;
    // The name ends at the first space or "[", so "L[] 1; 2" gives "L". The reference points into
    // control and must not outlive it.
    return *control.GetLeaf(line.substr(0, line.find_first_of(" [")));
}

struct ClampCase {
    const char* line;
    float set;
    float stored;
};

TEST(TuningValue, SetValueClampsToBoundsAndYesNo)
{
    // An empty side of the bounds is no limit: <0, > lifts -3 to 0 but sets no ceiling. A bool
    // becomes 1 for non-zero input of either sign, so -0.3 gives 1, yet 1e-11 is close enough to
    // count as 0.
    const ClampCase cases[] = {
            {"Flag 0 (bool)", 2.5f, 1.0f},
            {"Flag 0 (bool)", -0.3f, 1.0f},
            {"Flag 1 (bool)", 1e-11f, 0.0f},
            {"Low 1 <0, >", -3.0f, 0.0f},
            {"High 1 <, 2>", 5.0f, 2.0f},
            {"Both 1 <1, 3> (int)", 0.0f, 1.0f},
            {"Free 1", -123.5f, -123.5f},
    };
    for (const ClampCase& c : cases) {
        Tree control;
        TuningControl::CValue& value = MakeLeaf(control, c.line).GetValue(0);
        value.SetValue(c.set);
        EXPECT_FLOAT_EQ(c.stored, value.GetFloat()) << c.line << " set " << c.set;
    }
}

TEST(TuningValue, StepValueAddsTheStepOrCyclesThroughLabels)
{
    Tree control;
    // 1 + 0.1 gives 1.1; the next step would reach 1.2 and is clamped to 1.15.
    TuningControl::CLeaf& fine = MakeLeaf(control, "Fine 1 0.1 <, 1.15>");
    fine.StepValue(0, 1);
    EXPECT_FLOAT_EQ(1.1f, fine.GetValue(0).GetFloat());
    fine.StepValue(0, 1);
    EXPECT_FLOAT_EQ(1.15f, fine.GetValue(0).GetFloat());

    TuningControl::CLeaf& mode = MakeLeaf(control, "Mode 1 {One = 1} {Two = 2} {Three = 3}");
    // While labels are shown, a step moves by label index and wraps both ways instead of adding to
    // the value. From One, at index 0, -1 wraps to Three, and 5 also lands on Three because 5
    // modulo 3 is 2.
    ASSERT_TRUE(mode.GetShowLabel(0));
    mode.StepValue(0, -1);
    EXPECT_FLOAT_EQ(3.0f, mode.GetValue(0).GetFloat());
    mode.StepValue(0, 1);
    EXPECT_FLOAT_EQ(1.0f, mode.GetValue(0).GetFloat());
    mode.StepValue(0, 5);
    EXPECT_FLOAT_EQ(3.0f, mode.GetValue(0).GetFloat());

    // No label matches: the next label counts from before the first.
    mode.GetValue(0).SetValue(7.0f);
    mode.StepValue(0, 1);
    EXPECT_FLOAT_EQ(1.0f, mode.GetValue(0).GetFloat());
}

TEST(TuningValue, StepExponentNormalisesByKind)
{
    Tree control;
    TuningControl::CLeaf& real = MakeLeaf(control, "Real 1");
    TuningControl::CLeaf& count = MakeLeaf(control, "Count 1 (int)");
    TuningControl::CLeaf& flag = MakeLeaf(control, "Flag 1 (bool)");
    // The step is ten to the exponent. A real may go below 1, an int is held at 0 or above so that
    // it moves by whole numbers, and a bool stays at 0 even when shifted up.
    real.ShiftStep(-2);
    count.ShiftStep(-1);
    flag.ShiftStep(2);
    EXPECT_EQ(-2, real.GetFormat().stepExponent);
    EXPECT_EQ(0, count.GetFormat().stepExponent);
    EXPECT_EQ(0, flag.GetFormat().stepExponent);
    EXPECT_EQ(0, count.GetFormat().precisionExponent);
    count.ShiftStep(2);
    // The shift by 2 counts from the held 0, not from -1, so the step is 100 and 1 becomes 101.
    count.StepValue(0, 1);
    EXPECT_FLOAT_EQ(101.0f, count.GetValue(0).GetFloat());
}

TEST(TuningValue, FormatValueByKindLabelAndEditText)
{
    Tree control;
    EXPECT_EQ("1.5000000000", MakeLeaf(control, "Real 1.5").GetValue(0).FormatValue());
    // An int is cut toward zero, so -2.7 prints as -2 and not -3.
    EXPECT_EQ("-2", MakeLeaf(control, "Count -2.7 (int)").GetValue(0).FormatValue());
    EXPECT_EQ("true", MakeLeaf(control, "On 1 (bool)").GetValue(0).FormatValue());
    EXPECT_EQ("false", MakeLeaf(control, "Off 0 (bool)").GetValue(0).FormatValue());

    TuningControl::CValue& ratio = MakeLeaf(control, "Ratio 1.6 {AR_4_3 = 1.33} {AR_16_10 = 1.6}").GetValue(0);
    EXPECT_EQ("AR_16_10", ratio.FormatValue());
    ratio.SetValue(1.7f);
    EXPECT_EQ("--Undefined--", ratio.FormatValue());
    // Pending edit text is shown before label or number, even while labels are on.
    ratio.AppendEditChar('4');
    ratio.AppendEditChar('.');
    EXPECT_EQ("4.", ratio.FormatValue());
    ratio.SetShowLabel(false);
    ratio.CommitEdit();
    EXPECT_EQ("4.0000000000", ratio.FormatValue());
}

TEST(TuningValue, LabelsMatchWithinHalfThePrecision)
{
    Tree control;
    // (-3) means a precision of 0.001, so a label matches within 0.0005: 1.0004 is close enough to
    // One, 1.0006 is not. FindLabel gives the label's index, or -1 for no match.
    TuningControl::CValue& value = MakeLeaf(control, "V 1 (-3) {One = 1}").GetValue(0);
    value.SetValue(1.0004f);
    EXPECT_EQ(0, value.FindLabel());
    value.SetValue(1.0006f);
    EXPECT_EQ(-1, value.FindLabel());
    EXPECT_FALSE(value.SetShowLabel(false));

    TuningControl::CValue& plain = MakeLeaf(control, "P 1").GetValue(0);
    EXPECT_FALSE(plain.GetShowLabel());
    EXPECT_FALSE(plain.SetShowLabel(true)); // no labels to show
}

struct EditCase {
    const char* typed;
    bool whole;
    float stored;
};

TEST(TuningValue, CommitEditTakesTheNumberAtTheStart)
{
    // The flag is CommitEdit's result: true if the text is a number to its end, spaces aside.
    // "1.5x" stores its leading 1.5 but returns false, "abc" and "-" hold no number and keep the
    // 3, and "-17" returns true although the lower bound turns it into -10.
    const EditCase cases[] = {
            {"0.25 ", true, 0.25f},
            {" -.5e1 ", true, -5.0f},
            {"1.5x", false, 1.5f},
            {"abc", false, 3.0f},
            {"-", false, 3.0f},
            {"-17", true, -10.0f},
    };
    for (const EditCase& c : cases) {
        Tree control;
        TuningControl::CLeaf& leaf = MakeLeaf(control, "V 3 <-10, > {Three = 3}");
        TuningControl::CValue& value = leaf.GetValue(0);
        ASSERT_TRUE(value.GetShowLabel());
        for (const char* p = c.typed; *p; ++p) value.AppendEditChar(*p);
        EXPECT_EQ(c.whole, value.CommitEdit()) << c.typed;
        EXPECT_FLOAT_EQ(c.stored, value.GetFloat()) << c.typed;
        // Once something was typed, a commit clears the text and switches to number display, even
        // if no number could be read.
        EXPECT_EQ("", value.GetEditText());
        EXPECT_FALSE(value.GetShowLabel()) << c.typed;
    }

    Tree control;
    TuningControl::CValue& untouched = MakeLeaf(control, "V 3 {Three = 3}").GetValue(0);
    // With nothing typed, the commit leaves the label display on.
    EXPECT_FALSE(untouched.CommitEdit());
    EXPECT_TRUE(untouched.GetShowLabel());
}

TEST(TuningValue, ArrayValuesAreInsertedAfterAndNeverRemovedBelowOne)
{
    Tree control;
    TuningControl::CLeaf& list = MakeLeaf(control, "L[] 1; 2");
    float* second = list.GetValue(1).GetValuePtr();
    // InsertValue adds a 0 after the given index, so -1 puts it in front: {1, 2} becomes {0, 1,
    // 2}, then index 1 gives {0, 1, 0, 2}.
    list.InsertValue(-1);
    list.InsertValue(1);
    EXPECT_EQ((std::vector<float> {0, 1, 0, 2}), list.GetFloats());
    list.RemoveValue(0);
    list.RemoveValue(1);
    EXPECT_EQ((std::vector<float> {1, 2}), list.GetFloats());
    // The value 2 went from index 1 to 3 and back, but its address did not change.
    EXPECT_EQ(second, list.GetValue(1).GetValuePtr());
    list.RemoveValue(0);
    // The last value cannot be removed, so this second call leaves {2} as it is.
    list.RemoveValue(0);
    EXPECT_EQ((std::vector<float> {2}), list.GetFloats());
}

TEST(TuningWriter, BoundLeafLineWithAllParts)
{
    Tree control;
    ASSERT_TRUE(control.GetLoader().ParseLine("Tuning.Pos.x 10 10 <0, > (int)", 2));
    // Marks the leaf as read by code; without this call the written line would start with "#".
    control.GetValuePtr("Tuning.Pos.x");
    EXPECT_EQ("Tuning.Pos.x 10.0000000000 10.0000000000 <0.0000000000, > (int)\n",
            TuningTest::WriteTree(control.GetRoot()));
}

TEST(TuningWriter, HashMarksLeavesThatNoCodeReadsOrThatAreHidden)
{
    Tree control;
    auto& loader = control.GetLoader();
    ASSERT_TRUE(loader.ParseLine("Loaded 1", 2));
    ASSERT_TRUE(loader.ParseLine("Read 2 0.01", 2));
    ASSERT_TRUE(loader.ParseLine("Hidden 3 (-5)", 2));
    control.GetValuePtr("Read");
    control.GetValuePtr("Hidden");
    // Has to follow GetValuePtr, which clears the hidden state.
    control.GetLeaf("Hidden")->Hide();
    EXPECT_EQ("#Loaded 1.0000000000\n"
              "Read 2.0000000000 0.0099999998\n"
              "#Hidden 3.0000000000\n",
            TuningTest::WriteTree(control.GetRoot()));
}

TEST(TuningWriter, OpenBranchesAndOpenArraysFollowTheValues)
{
    Tree control;
    auto& loader = control.GetLoader();
    ASSERT_TRUE(loader.ParseLine("A.B.C 1", 2));
    ASSERT_TRUE(loader.ParseLine("A.L[] 1; 2", 2));
    ASSERT_TRUE(loader.ParseLine("D.E 1", 2));
    TuningControl::CBranch& root = control.GetRoot();
    root.SetOpen(true);
    root.FindBranchByPath({"A", "B"})->SetOpen(true);
    root.FindLeafByPath({"A", "L"})->SetOpen(true);
    root.ApplyFilter({"E"}); // filter marks are not written

    // The open root gets no "%" line. A.B gets one although A is closed, while D, unfolded only by
    // the filter, gets none. The filter does not limit the values either: A.B.C is written
    // although no E is in its path.
    EXPECT_EQ("#A.B.C 1.0000000000\n"
              "#A.L[] 1.0000000000; 2.0000000000\n"
              "#D.E 1.0000000000\n"
              "%A.B \n"
              "%A.L[] \n",
            TuningTest::WriteTree(root));
}
} // namespace

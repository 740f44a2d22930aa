// The values-file line grammar: which lines parse, what each stores, and what
// it reports, line by line.

#include "TuningTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {
using Tree = TuningControl;

// Logged once for each value after the first on a leaf without "[]", so "A.B 1; 2; 3" logs it
// twice. It must stay defined above Cases, which copies it during static initialisation.
const std::string NonVector = "Ошибка файла настроек: невекторный параметр содержит более одного значения.";

std::string Expected(unsigned line, unsigned column)
{
    return "Get : Error: Expected command or object tag [Line: " + std::to_string(line)
            + "; Column: " + std::to_string(column) + "]";
}

struct GrammarCase {
    const char* line;
    int commentMode;
    bool parsed;
    std::string written;          // the tree's text form afterwards
    std::vector<std::string> log; // messages logged by this line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GrammarCase; failures then name the line and mode instead of dumping bytes.
void PrintTo(const GrammarCase& c, std::ostream* os)
{
    *os << "line \"" << c.line << "\" in comment mode " << c.commentMode;
}

class ValuesGrammar : public ::testing::TestWithParam<GrammarCase> { };

TEST_P(ValuesGrammar, ParsesStoresAndReports)
{
    const GrammarCase& c = GetParam();
    Tree control;
    // Has to exist before ParseLine runs, or the messages of the line would be missed.
    TestSupport::LogCapture log;

    EXPECT_EQ(c.parsed, control.GetLoader().ParseLine(c.line, c.commentMode));
    // No code has asked for a value here, so stored leaves are written with "#" whether hidden or
    // not. The written text therefore cannot tell the comment modes 1 and 2 apart;
    // ValuesGrammarHidden does that.
    EXPECT_EQ(c.written, TuningTest::WriteTree(control.GetRoot()));
    EXPECT_EQ(c.log, log.Lines());
}

// A step keeps only its power of ten: 5 has the truncated logarithm 0, like a step of 1, and is
// not written, while 10 has 1 and is. Parts have a fixed order, so bounds after the type count as
// trailing text, as does a ";" with a space before it. "inf" is taken as a first value and stored
// as the largest float, but is refused after ";". A false result goes with an empty tree and no
// message; trailing text still gives true.
const GrammarCase Cases[] = {
        // Plain parameters and their optional parts.
        {"Name 5", 2, true, "#Name 5.0000000000\n", {}},
        {"A.B.C 1 0.1 <0, 2> (-3)", 2, true, "#A.B.C 1.0000000000 0.1000000015 <0.0000000000, 2.0000000000> (-3)\n",
                {}},
        {"Tuning.Pos.x 10.000000 10.000000 <0.000000, > (int)", 2, true,
                "#Tuning.Pos.x 10.0000000000 10.0000000000 <0.0000000000, > (int)\n", {}},
        {"Tuning.EnableBackground 1.000000 (bool)", 2, true, "#Tuning.EnableBackground 1.0000000000 (bool)\n", {}},
        {"A < , 3> 1", 2, false, "", {}},
        {"A 2 <, 3>", 2, true, "#A 2.0000000000 <, 3.0000000000>\n", {}},
        {"A 1 (float)", 2, true, "#A 1.0000000000\n", {}},
        {"ControlledCamera.AspectRatio 1.600000 {AR_4_3 = 1.330000} {AR_16_10 = 1.600000}", 2, true,
                "#ControlledCamera.AspectRatio 1.6000000238 {AR_4_3 = 1.330000} {AR_16_10 = 1.600000}\n", {}},
        {"\tA  -.5e1\t( 2 )  \r\n", 2, true, "#A -5.0000000000 (2)\n", {}},

        // Steps: the exponent is the truncated logarithm of the step.
        {"A.B 1 2", 2, true, "#A.B 1.0000000000\n", {}},
        {"A 1 0.0099999998", 2, true, "#A 1.0000000000 0.0099999998\n", {}},
        {"A 1 0.01", 2, true, "#A 1.0000000000 0.0099999998\n", {}},
        {"A 1 10", 2, true, "#A 1.0000000000 10.0000000000\n", {}},
        {"A 1 5", 2, true, "#A 1.0000000000\n", {}},
        {"A 1 0", 2, true, "#A 1.0000000000\n", {}},
        {"MultipassDepthBias -0.000010 0.000001 (-7)", 2, true, "#MultipassDepthBias -0.0000100000 0.0000010000 (-7)\n",
                {}},

        // Value lists: ";" separates the values of an array; a plain leaf keeps the last.
        {"A.B 1; 2", 2, true, "#A.B 2.0000000000\n", {NonVector}},
        {"A.B 1; 2; 3", 2, true, "#A.B 3.0000000000\n", {NonVector, NonVector}},
        {"A.B[] 1; 2; 3", 2, true, "#A.B[] 1.0000000000; 2.0000000000; 3.0000000000\n", {}},
        {"A inf", 2, true, "#A 340282346638528859811704183484516925440.0000000000\n", {}},
        {"A 1; inf", 2, true, "#A 1.0000000000\n", {Expected(1, 4)}},

        // Text after the last part is reported with its column and the line is still stored.
        {"A.B 1 junk", 2, true, "#A.B 1.0000000000\n", {Expected(1, 6)}},
        {"A.B 1 ; note", 2, true, "#A.B 1.0000000000\n", {Expected(1, 6)}},
        {"A.B 1 (int) <0, 5>", 2, true, "#A.B 1.0000000000 (int)\n", {Expected(1, 12)}},
        {"\tA 1 junk", 2, true, "#A 1.0000000000\n", {Expected(1, 8)}},
        {"A\r\n1 junk", 2, true, "#A 1.0000000000\n", {Expected(2, 2)}},
        {"A 1 1e", 2, true, "#A 1.0000000000\n", {Expected(1, 4)}},
        {"A.B 1 (double)", 2, true, "#A.B 1.0000000000\n",
                {"Ошибка файла настроек: неизвестный тип параметра: double "}},

        // The "#" mark by comment mode: skipped, read as plain, read as hidden.
        {"#A.B 1", 0, true, "", {}},
        {"A.B 1", 0, true, "#A.B 1.0000000000\n", {}},
        {"#A.B 1", 1, true, "#A.B 1.0000000000\n", {}},
        {"#A.B 1", 2, true, "#A.B 1.0000000000\n", {}},

        // Comments, empty lines and lines no form matches.
        {"; a comment", 2, true, "", {}},
        {"  / a comment", 2, true, "", {}},
        {"\\ a comment", 2, true, "", {}},
        {"", 2, true, "", {}},
        {"\r\n", 2, true, "", {}},
        {"\n", 2, true, "", {}},
        {"   ", 2, false, "", {}},
        {" \r\n", 2, false, "", {}},
        {"A.B", 2, false, "", {}},
        {"A.B .", 2, false, "", {}},
        {"A e5", 2, false, "", {}},
        {"A 1e5x", 2, true, "#A 100000.0000000000\n", {Expected(1, 6)}},
        {"%", 2, false, "", {}},
        {"(A.B", 2, false, "", {}},
        {"@A 1", 2, false, "", {}},
        {"(Grass) ", 2, true, "", {}},
        {"%Grass junk", 2, true, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ValuesGrammar, ::testing::ValuesIn(Cases));

TEST(ValuesGrammarHidden, HashMarkHidesOnlyOutsideMode1)
{
    // Mode 0 is left out because it skips a "#" line, so there would be no leaf to look up.
    // IsHidden is checked before any GetValuePtr, which would clear the state.
    for (int mode : {1, 2, 3}) {
        Tree control;
        ASSERT_TRUE(control.GetLoader().ParseLine("#A.B 1", mode));
        ASSERT_TRUE(control.Exists("A.B"));
        EXPECT_EQ(mode != 1, control.GetLeaf("A.B")->IsHidden()) << "comment mode " << mode;
    }
}

TEST(ValuesGrammarRepeat, SecondLineForAPathReportsAndReplaces)
{
    Tree control;
    ASSERT_TRUE(control.GetLoader().ParseLine("A.B[] 1; 2 <0, 9>", 2));
    // Started after the first line, so only messages of the second are captured.
    TestSupport::LogCapture log;
    ASSERT_TRUE(control.GetLoader().ParseLine("A.B 7 (int)", 2));

    EXPECT_EQ(std::vector<std::string> {"ошибка файла настроек: неуникальное имя параметра ...A.B"}, log.Lines());
    // The second line replaces the leaf as a whole: the array form and the bounds <0, 9> are gone,
    // not merged with the new value and type.
    EXPECT_EQ("#A.B 7.0000000000 (int)\n", TuningTest::WriteTree(control.GetRoot()));
}

TEST(ValuesGrammarOpen, OpenLinesOpenExistingBranchesAndArrayLeaves)
{
    Tree control;
    auto& loader = control.GetLoader();
    ASSERT_TRUE(loader.ParseLine("A.B.C 1", 2));
    ASSERT_TRUE(loader.ParseLine("A.List[] 1; 2", 2));

    // An open line is accepted whether or not it finds something to open, so true only says that
    // its form was right. The checks below show what really opened.
    EXPECT_TRUE(loader.ParseLine("%A.B ", 2));
    EXPECT_TRUE(loader.ParseLine("%A.List[]", 2));
    EXPECT_TRUE(loader.ParseLine("%A.Missing", 2));
    EXPECT_TRUE(loader.ParseLine("%A.B.C", 2)); // a leaf named without "[]" is not looked for

    auto& root = control.GetRoot();
    // Opening A.B leaves its parent A closed; each level needs its own line.
    EXPECT_FALSE(root.FindBranch("A")->IsOpen());
    EXPECT_TRUE(root.FindBranchByPath({"A", "B"})->IsOpen());
    EXPECT_TRUE(root.FindLeafByPath({"A", "List"})->IsOpen());
    EXPECT_FALSE(root.FindLeafByPath({"A", "B", "C"})->IsOpen());
    EXPECT_EQ(nullptr, root.FindBranch("Missing"));
}

TEST(ValuesGrammarCursor, CursorLineKeepsTheLastPathAsWritten)
{
    Tree control;
    auto& loader = control.GetLoader();
    // The path is only stored, not looked up: the tree has no Grass or Rays. Spaces inside the
    // parentheses are dropped, a later cursor line replaces the earlier one, and a parameter line
    // such as "A 1" leaves it alone.
    EXPECT_TRUE(loader.ParseLine("(Grass) ", 2));
    EXPECT_EQ((std::vector<std::string> {"Grass"}), loader.GetCursorPath());
    EXPECT_TRUE(loader.ParseLine("( Rays.1.Speed )", 2));
    EXPECT_TRUE(loader.ParseLine("A 1", 2));
    EXPECT_EQ((std::vector<std::string> {"Rays", "1", "Speed"}), loader.GetCursorPath());
}
} // namespace

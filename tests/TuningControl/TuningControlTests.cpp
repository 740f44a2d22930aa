// The owner of the tuning tree: lookups, bindings and their order, name
// aliases, loading and the console's cursor.

#include "TuningTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Events = std::vector<std::string>;

// Default stream formatting drops trailing zeros, so the expected events read "3" and "0.25"
// rather than fixed decimals.
std::string Text(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Records every call, so tests can check who was told what, in which order.
class Recorder final : public TuningControl::CChangeHandler {
public:
    // The value is recorded before it is replaced, so the event shows what the handler received,
    // while the callbacks after it see the replacement.
    void OnValueChanged(const std::string& name, float& value) override
    {
        events.push_back("handler " + name + " " + Text(value));
        if (!std::isnan(replacement)) value = replacement;
    }

    // The callback keeps a pointer to this recorder and its own copy of the tag, so the recorder
    // must outlive every call made through the binding.
    TuningControl::Callback1 One(const std::string& tag)
    {
        return [this, tag](float a) { events.push_back(tag + " " + Text(a)); };
    }

    TuningControl::Callback3 Three(const std::string& tag)
    {
        return [this, tag](float a, float b, float c) {
            events.push_back(tag + " " + Text(a) + " " + Text(b) + " " + Text(c));
        };
    }

    // Empties the list as it hands it over, so each check sees just the calls since the last Take.
    // Binding calls the callback at once, which is why many tests drop a first batch after their
    // setup.
    Events Take()
    {
        Events taken;
        taken.swap(events);
        return taken;
    }

    Events events;
    // NaN means "leave the value alone". It compares unequal even to itself, so the test for it
    // has to be std::isnan.
    float replacement = NAN;
};

// Keeps the order of the branch's leaves, which is the order they were created in, so tests can
// read creation order from it.
std::vector<std::string> LeafNames(TuningControl::CBranch& branch)
{
    std::vector<std::string> names;
    for (auto& leaf : branch.GetLeaves()) names.push_back(leaf.first);
    return names;
}

// The first group is lazy and ends at the earliest underscore that lets the rest match:
// "Materials.Bump_stone_01.Value" gives "stone" and "Value", and so "BumpMaterials.stone.Value".
// The number between them is dropped, which lets several old names share one leaf.
const char* const BumpPattern = ".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)";
const char* const BumpReplacement = "BumpMaterials.\\1.\\2";

TEST(TuningLookup, GetLeafCreatesEveryPartOfADottedName)
{
    TuningControl control;
    // Exists must not create what it looks for, or the checks after GetLeaf would prove nothing.
    EXPECT_FALSE(control.Exists("A..B"));
    // The two dots enclose an empty part, which becomes a branch with an empty name. That keeps
    // "A..B" and "A.B" apart.
    TuningControl::CLeaf* leaf = control.GetLeaf("A..B");
    ASSERT_NE(nullptr, control.GetRoot().FindBranchByPath({"A", ""}));
    EXPECT_EQ(leaf, control.GetRoot().FindLeafByPath({"A", "", "B"}));
    EXPECT_TRUE(control.Exists("A..B"));
    EXPECT_FALSE(control.Exists("A.B"));
    EXPECT_EQ(1, leaf->GetValueCount());
    EXPECT_FLOAT_EQ(0.0f, leaf->GetValue(0).GetFloat());
    // GetLeaf alone does not bind the value; GetValuePtr, GetValue and the Bind calls do.
    EXPECT_FALSE(leaf->GetValue(0).IsBound());

    // A branch and a leaf of one parent may share a name.
    control.GetLeaf("A");
    EXPECT_NE(nullptr, control.GetRoot().FindBranch("A"));
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf("A"));
}

TEST(TuningLookup, ANameMadeInCodeIsAsDeepAsTheValuesFileMayNest)
{
    // 200,000 dots made a tree as deep, whose recursive teardown overflowed the stack at exit.
    const std::string deep = "Leaves.x" + std::string(200000, '.') + "x.WaveFrequency";
    {
        // The inner scope makes the teardown of the tree part of the test, after the lookups and
        // the recursive write.
        TuningControl control;
        float* value = control.GetValuePtr(deep);
        *value = 2.0f;
        EXPECT_EQ(value, control.GetValuePtr(deep)) << "found again under the same name";
        const std::vector<std::string> parts = TuningControl::CPathFinder::SplitName(deep);
        // Of the 31 dots that separate, one follows "Leaves" and 30 come from the long run. That
        // gives "Leaves", "x", 29 empty parts and a last part holding the remaining 199970 dots
        // and the tail.
        ASSERT_EQ(32u, parts.size());
        EXPECT_EQ("Leaves", parts[0]);
        EXPECT_EQ(std::string(200000 - 30, '.') + "x.WaveFrequency", parts.back()) << "the last part keeps the rest";
        std::FILE* sink = std::tmpfile();
        ASSERT_NE(nullptr, sink);
        // Writing also recurses once per level, so it needs the same limit on depth as the
        // teardown.
        control.GetRoot().WriteValues(sink, "");
        std::fclose(sink);
    }
    EXPECT_EQ(3u, TuningControl::CPathFinder::SplitName("A..B").size());
}

TEST(TuningLookup, GetValueGivesANewLeafItsDefaultOnce)
{
    TuningControl control;
    float* x = control.GetValue("X", 5.0f);
    EXPECT_FLOAT_EQ(5.0f, *x);
    EXPECT_TRUE(control.IsModified());
    // The leaf exists by now, so 9 is ignored and the same address comes back. Code may hold on to
    // the pointer across later lookups.
    EXPECT_EQ(x, control.GetValue("X", 9.0f));
    EXPECT_FLOAT_EQ(5.0f, *x);
    EXPECT_TRUE(control.GetLeaf("X")->GetValue(0).IsBound());
    EXPECT_FLOAT_EQ(5.0f, control.GetValueEntry("X", 1.0f).GetFloat());
}

// What the code asks for and the values did not hold reads as 0, or as the code's default, in silence: the tree keeps
// the names, once each, in order, whether the lookup gave a default or not; a loaded name, or one bound after a
// lookup made it, is not kept again. A loaded name reads as the file says, whatever default the code gives.
TEST(TuningLookup, NamesMadeByALookupAreKeptWithOrWithoutADefault)
{
    TuningControl control;
    ASSERT_TRUE(control.GetLoader().ParseLine("Rays.Enable 1", 2));
    ASSERT_TRUE(control.GetLoader().ParseLine("Rays.Width 27", 2));
    control.GetValuePtr("Rays.Enable");
    EXPECT_FLOAT_EQ(27.0f, *control.GetValue("Rays.Width", 9.0f));
    EXPECT_FLOAT_EQ(27.0f, control.GetValueEntry("Rays.Width", 9.0f).GetFloat());
    control.BindValue("Rays.Width", [](float) { });
    EXPECT_TRUE(control.GetNamesMadeOnLookup().empty());

    // None of these misspelled names was loaded, so each lookup makes a new leaf.
    control.GetValuePtr("Rays.Enabel");
    EXPECT_FLOAT_EQ(9.0f, *control.GetValue("Rays.Widht", 9.0f));
    control.GetValueEntry("Rays.Heigth", 2.0f);
    // One new name beside a loaded one: just the new one is kept.
    control.BindValue2("Rays.Lenght", "Rays.Width", [](float, float) { });
    // This and the next call repeat names already kept and must not add them again.
    control.GetLeaf("Rays.Enabel");
    control.GetValue("Rays.Widht", 9.0f);
    control.GetArrayValues("Rays.Colours");
    EXPECT_EQ((std::vector<std::string> {"Rays.Enabel", "Rays.Widht", "Rays.Heigth", "Rays.Lenght", "Rays.Colours"}),
            control.GetNamesMadeOnLookup());
}

TEST(TuningLookup, CodeAccessShowsHiddenLeaves)
{
    TuningControl control;
    ASSERT_TRUE(control.GetLoader().ParseLine("#Hidden 3", 2));
    // The # hides the leaf and the [] makes it an array of the values between the semicolons.
    ASSERT_TRUE(control.GetLoader().ParseLine("#List[] 1; 2", 2));
    TuningControl::CLeaf* hidden = control.GetLeaf("Hidden");
    EXPECT_TRUE(hidden->IsHidden()); // a plain lookup leaves the mark
    EXPECT_FLOAT_EQ(3.0f, *control.GetValuePtr("Hidden"));
    EXPECT_FALSE(hidden->IsHidden());

    // Reading an array clears the hidden mark and binds its elements, not just the first; the
    // second one is checked below.
    EXPECT_EQ((std::vector<float> {1, 2}), control.GetArrayValues("List"));
    EXPECT_FALSE(control.GetLeaf("List")->IsHidden());
    EXPECT_TRUE(control.GetLeaf("List")->GetValue(1).IsBound());
    // The second argument decides the shape of a leaf that does not exist yet.
    EXPECT_TRUE(control.GetLeaf("Fresh", true)->IsArray());
}

// Leaves are created from the last name to the first, so the order b, g, r goes into the tree and
// from there into a saved file. The callback still gets its arguments in the order the names were
// given, and runs once for the whole binding.
TEST(TuningBinding, ThreeNamesAreCreatedLastFirstAndCalledOnce)
{
    TuningControl control;
    Recorder recorder;
    control.BindValue3("C.r", "C.g", "C.b", recorder.Three("rgb"));
    EXPECT_EQ((std::vector<std::string> {"b", "g", "r"}), LeafNames(*control.GetRoot().FindBranch("C")));
    EXPECT_EQ((Events {"rgb 0 0 0"}), recorder.Take());
    EXPECT_TRUE(control.GetLeaf("C.r")->GetValue(0).IsBound());
}

TEST(TuningBinding, SetValueTellsTheHandlerThenSingleThenMultiNameCallbacks)
{
    TuningControl control;
    Recorder recorder;
    control.SetChangeHandler(&recorder);
    control.BindValue3("C.r", "C.g", "C.b", recorder.Three("rgb"));
    control.BindValue("C.g", recorder.One("first"));
    control.BindValue("C.g", recorder.One("second"));
    control.BindValue("C.r", recorder.One("other"));
    recorder.Take();

    *control.GetValuePtr("C.r") = 0.25f;
    *control.GetValuePtr("C.g") = 0.5f;
    // SetValue announces 0.75 without storing it. The handler and the single-name callbacks get
    // the announced number, while the three-name callback reads the tree, where C.g is still 0.5.
    // The callback bound to C.r alone stays silent.
    control.SetValue("C.g", 0.75f);
    EXPECT_EQ((Events {"handler C.g 0.75", "first 0.75", "second 0.75", "rgb 0.25 0.5 0"}), recorder.Take());

    // The handler may change what the single-name callbacks see.
    recorder.replacement = 2.0f;
    // The handler's 2 replaces the announced number for the single-name callbacks. The stored 0.5
    // is untouched, so the three-name callback reports the same as before.
    control.SetValue("C.g", 0.75f);
    EXPECT_EQ((Events {"handler C.g 0.75", "first 2", "second 2", "rgb 0.25 0.5 0"}), recorder.Take());

    // Notify skips the handler and hands on the stored number.
    control.Notify("C.g");
    EXPECT_EQ((Events {"first 0.5", "second 0.5", "rgb 0.25 0.5 0"}), recorder.Take());
}

TEST(TuningBinding, NotifyAllCallsEveryTableInKeyOrder)
{
    TuningControl control;
    Recorder recorder;
    // Z is bound before A, so "a" ahead of "z" in the result shows key order rather than binding
    // order.
    control.BindValue("Z", recorder.One("z"));
    control.BindValue("A", recorder.One("a"));
    control.BindValue2("P", "Q", [&recorder](float p, float q) { recorder.events.push_back("pq " + Text(p + q)); });
    control.BindValue4(
            "W", "X", "Y", "V", [&recorder](float, float, float, float) { recorder.events.push_back("four"); });
    control.BindValue5("J", "K", "L", "M", "N",
            [&recorder](float, float, float, float, float) { recorder.events.push_back("five"); });
    *control.GetValuePtr("Z") = 3.0f;
    *control.GetValuePtr("Q") = 1.0f;
    recorder.Take();

    // The tables go by the number of names, single names first. P is 0 and Q is 1, so "pq 1"
    // appears twice, once under each name.
    control.NotifyAll();
    // A binding over N names is stored, and so called, N times.
    EXPECT_EQ((Events {"a 0", "z 3", "pq 1", "pq 1", "four", "four", "four", "four", "five", "five", "five", "five",
                      "five"}),
            recorder.Take());
}

TEST(TuningBinding, EmptyCallbackThrowsOnceStored)
{
    TuningControl control;
    // The binding is stored first and called right after, so the exception leaves both leaf and
    // binding in place. That is why SetValue throws again below.
    EXPECT_THROW(control.BindValue("Empty", TuningControl::Callback1()), std::bad_function_call);
    EXPECT_TRUE(control.Exists("Empty"));
    EXPECT_THROW(control.SetValue("Empty", 1.0f), std::bad_function_call);
}

TEST(TuningBinding, SetValueWithoutHandlerStillCallsTheBindings)
{
    TuningControl control;
    Recorder recorder;
    control.BindValue("A", recorder.One("a"));
    recorder.Take();
    control.SetValue("A", 4.0f);
    EXPECT_EQ((Events {"a 4"}), recorder.Take());
}

TEST(TuningAlias, ApplyNameAliasesExpandsTheFirstWholeMatch)
{
    TuningControl control;
    // An empty result means that no rule matched, so callers can tell it from a changed name.
    EXPECT_EQ("", control.ApplyNameAliases("XMaterials.bump_a_b.c"));
    control.AddNameAlias(BumpPattern, BumpReplacement);
    // Covers the replacement syntax on "Sx", whose groups are "S" and "x": & gives the whole match
    // "Sx", \2\1 gives "xS", the missing group \9 gives nothing, and \& and \q give the bare
    // characters.
    control.AddNameAlias("(S)(x)", "[&|\\2\\1|\\9|\\&\\q]");
    control.AddNameAlias("X.*", "second");

    // The rule "X.*" matches this name too, but the bump rule was added earlier and wins.
    EXPECT_EQ("BumpMaterials.a.c", control.ApplyNameAliases("XMaterials.bump_a_b.c"));
    EXPECT_EQ("BumpMaterials.stone.Value", control.ApplyNameAliases("Materials.Bump_stone_01.Value"));
    EXPECT_EQ("[Sx|xS||&q]", control.ApplyNameAliases("Sx"));
    EXPECT_EQ("second", control.ApplyNameAliases("Xanything"));
    EXPECT_EQ("", control.ApplyNameAliases("Materials.stone.Value"));
    EXPECT_EQ("", control.ApplyNameAliases("aSx")); // the whole name must match
}

TEST(TuningAlias, BumpRuleMovesSingleNameBindingsToTheSharedLeaf)
{
    TuningControl control;
    Recorder recorder;
    const std::string oldName = "Materials.bump_stone_01.Value";
    const std::string newName = "BumpMaterials.stone.Value";
    control.BindValue(oldName, recorder.One("first"));
    control.BindValue(oldName, recorder.One("second"));
    control.BindValue("Materials.plain.Value", recorder.One("plain"));
    *control.GetValuePtr(oldName) = 7.0f;
    recorder.Take();

    // A new rule also acts on bindings made before it. Both callbacks move in their old order and
    // are called at once with the shared leaf's value. That is 0, since the 7 stored under the old
    // name is not carried over; the plain name does not match and stays quiet.
    control.AddNameAlias(BumpPattern, BumpReplacement);
    EXPECT_EQ((Events {"first 0", "second 0"}), recorder.Take());
    // The old leaf stays in the tree but is hidden, as nothing is bound to it any more.
    EXPECT_TRUE(control.GetLeaf(oldName)->IsHidden());
    EXPECT_FALSE(control.GetLeaf(newName)->IsHidden());
    EXPECT_TRUE(control.GetLeaf(newName)->GetValue(0).IsBound());

    control.SetChangeHandler(&recorder);
    // Through the old name just the handler is told, because the callbacks now hang on the new
    // one.
    control.SetValue(oldName, 1.0f);
    control.SetValue(newName, 3.0f);
    EXPECT_EQ((Events {"handler " + oldName + " 1", "handler " + newName + " 3", "first 3", "second 3"}),
            recorder.Take());

    // Bindings made after the rule keep their own names.
    control.BindValue("Materials.bump_wood_02.Value", recorder.One("late"));
    recorder.Take();
    // The late callback is bound to the old wood name, so setting the shared name reaches the
    // handler alone.
    control.SetValue("BumpMaterials.wood.Value", 1.0f);
    EXPECT_EQ((Events {"handler BumpMaterials.wood.Value 1"}), recorder.Take());
}

TEST(TuningAlias, MovedCallbacksSeeTheExistingSharedValue)
{
    TuningControl control;
    Recorder recorder;
    // The shared leaf is loaded hidden with 0.5. The move keeps that number, passes it to the
    // callback and shows the leaf.
    ASSERT_TRUE(control.GetLoader().ParseLine("#BumpMaterials.stone.Value 0.5", 2));
    control.BindValue("Materials.bump_stone_01.Value", recorder.One("stone"));
    recorder.Take();
    control.AddNameAlias(BumpPattern, BumpReplacement);
    EXPECT_EQ((Events {"stone 0.5"}), recorder.Take());
    EXPECT_FALSE(control.GetLeaf("BumpMaterials.stone.Value")->IsHidden());
}

TEST(TuningAlias, NameMappedOntoItselfKeepsItsBindings)
{
    TuningControl control;
    Recorder recorder;
    control.BindValue("Keep", recorder.One("keep"));
    recorder.Take();
    // Here the old and the new name are the same leaf, so hiding the old one would hide a leaf in
    // use. The single event after SetValue shows that the callback was not doubled either.
    control.AddNameAlias("(Keep)", "\\1");
    EXPECT_EQ((Events {"keep 0"}), recorder.Take());
    EXPECT_FALSE(control.GetLeaf("Keep")->IsHidden());
    control.SetValue("Keep", 1.0f);
    EXPECT_EQ((Events {"keep 1"}), recorder.Take());
}

TEST(TuningAlias, BadPatternThrowsBeforeAnythingChanges)
{
    TuningControl control;
    control.AddNameAlias("A", "B");
    // An unclosed group cannot be compiled. The exception must leave the rules as they were, so
    // "A" still maps to "B" and "(" maps to nothing.
    EXPECT_THROW(control.AddNameAlias("(", "C"), std::regex_error);
    EXPECT_EQ("B", control.ApplyNameAliases("A"));
    EXPECT_EQ("", control.ApplyNameAliases("("));
}

TEST(TuningAlias, UnbindPrefixRemovesUpToFourNameBindings)
{
    TuningControl control;
    Recorder recorder;
    control.BindValue("Mat.a", recorder.One("one"));
    control.BindValue3("Mat.r", "Other.g", "Mat.b", recorder.Three("three"));
    control.BindValue5("Mat.1", "Mat.2", "Mat.3", "Mat.4", "Mat.5",
            [&recorder](float, float, float, float, float) { recorder.events.push_back("five"); });
    control.BindValue("Keep", recorder.One("keep"));
    recorder.Take();

    // Taken as it stands: a name made of pattern characters neither throws nor matches more.
    control.UnbindPrefix("(Mat[");
    control.UnbindPrefix(std::string(20000, '('));
    // The three-name binding is stored under each of its names. The entries under Mat.r and Mat.b
    // go, the one under Other.g stays, and the five-name binding is left alone. So Mat.a and Mat.r
    // are silent below, while Other.g, Mat.1 and Keep still call.
    control.UnbindPrefix("Mat.");
    control.SetValue("Mat.a", 1.0f);
    control.SetValue("Mat.r", 1.0f);
    control.SetValue("Other.g", 1.0f);
    control.SetValue("Mat.1", 1.0f);
    control.SetValue("Keep", 1.0f);
    // The three-name callback reads stored values, and SetValue stored none, hence three zeros.
    EXPECT_EQ((Events {"three 0 0 0", "five", "keep 1"}), recorder.Take());
}

TEST(TuningLoading, TextIsReadUpToTheFirstFailingLine)
{
    TuningTest::ScratchFile file("strict.txt");
    // A line of blanks counts as a failing line. A and B stay loaded although the call returns
    // false, and the cursor line at the end is not reached, so the cursor rests on the root.
    file.Write("A 1\r\nB 2\r\n   \r\nC 3\r\n(A)\r\n");
    TuningControl control;
    EXPECT_FALSE(control.LoadStrict(file.Path(), 4242, 2));
    EXPECT_TRUE(control.Exists("A"));
    EXPECT_TRUE(control.Exists("B"));
    EXPECT_FALSE(control.Exists("C"));
    EXPECT_TRUE(control.GetRoot().IsOpen());
    EXPECT_EQ(0, control.GetCursorLine());
    EXPECT_EQ(&control.GetRoot(), control.GetCursorNode());
}

TEST(TuningLoading, FileLoadReportsTheFirstFailingLineAndCountsTheOthersAndGoesOn)
{
    TuningTest::ScratchFile file("lenient.txt");
    file.Write("A 1\nB 2\n   \nC 3\nnonsense\n(C)\n");
    TuningControl control;
    TestSupport::LogCapture log;
    EXPECT_FALSE(control.Load(file.Path(), 2));
    EXPECT_EQ((std::vector<std::string> {"ошибка описания параметра в строке 3 '   '",
                      "1 more message about tuning values " + file.Path()
                              + " not logged, like: ошибка описания параметра в строке ... '...'"}),
            log.Lines());
    EXPECT_TRUE(control.Exists("C"));
    EXPECT_EQ("C", control.GetCursorPath());
    EXPECT_EQ(3, control.GetCursorLine());
}

TEST(TuningLoading, LongLinesAreReadWhole)
{
    std::string line = "Long[] 0";
    for (int i = 1; i < 200; ++i) line += "; " + std::to_string(i) + ".0000000000";
    // Guards the test itself: with fewer or shorter elements the line would no longer pass 2048
    // characters.
    ASSERT_GT(line.size(), 2048u);
    TuningControl control;
    ASSERT_TRUE(TuningTest::LoadText(control, "Before 1\n" + line + "\nAfter 2\n"));
    const std::vector<float> values = control.GetArrayValues("Long");
    ASSERT_EQ(200u, values.size());
    EXPECT_FLOAT_EQ(199.0f, values.back());
    // A tail of the long line read as a line of its own would fail the load or disturb what
    // follows it.
    EXPECT_TRUE(control.Exists("After"));
}

TEST(TuningLoading, MissingSourcesLoadNothing)
{
    TuningControl control;
    EXPECT_FALSE(control.Load("no-such-values.txt", 2));
    // LoadStrict returns true when neither file nor resource is found, whereas Load returns false,
    // so true does not mean that there are values.
    EXPECT_TRUE(control.LoadStrict("no-such-values.txt", 4242, 2));
    // The line count includes the root, so an empty tree counts 1.
    EXPECT_EQ(0, control.GetRoot().GetLineCount() - 1);
}

TEST(TuningLoading, ValuesFileRoundTripKeepsTreeAndText)
{
    const std::string original = "Tuning.Pos.x 10 10 <0, > (int)\n"
                                 "Tuning.Pos.y 240 10 <0, > (int)\n"
                                 "#Debug.Speed 1 0.1 <0, >\n"
                                 "Camera.AspectRatio 1.6 {AR_4_3 = 1.33} {AR_16_10 = 1.6}\n"
                                 "List[] 1; 2; 3\n"
                                 "Flag 1 (bool)\n"
                                 "Fine 0.125 0.001 (-4)\n"
                                 "%Tuning\n"
                                 "%List[]\n"
                                 "(Tuning.Pos.x)\n";

    // What the program does with a loaded tree: read, bind, edit.
    auto use = [](TuningControl& control) {
        float* x = control.GetValuePtr("Tuning.Pos.x");
        control.BindValue("Flag", [](float) {});
        control.GetArrayValues("List");
        control.GetValuePtr("Fine");
        return x;
    };
    // WriteTree leaves out the cursor, so its line is added here. It comes last because the values
    // and open branches it refers to must be loaded first.
    auto save = [](TuningControl& control) {
        return TuningTest::WriteTree(control.GetRoot()) + "(" + control.GetCursorPath() + ") \n";
    };

    TuningControl first;
    ASSERT_TRUE(TuningTest::LoadText(first, original));
    *use(first) = 20.0f;
    *first.GetValuePtr("Fine") = 0.375f;
    const std::string saved = save(first);
    // Numbers are written with ten decimals, which shows float rounding such as 0.1000000015 for
    // 0.1. "%Tuning.Pos" is new: the cursor line opened every branch on the way to Tuning.Pos.x.
    EXPECT_EQ("Tuning.Pos.x 20.0000000000 10.0000000000 <0.0000000000, > (int)\n"
              "#Tuning.Pos.y 240.0000000000 10.0000000000 <0.0000000000, > (int)\n"
              "#Debug.Speed 1.0000000000 0.1000000015 <0.0000000000, >\n"
              "#Camera.AspectRatio 1.6000000238 {AR_4_3 = 1.330000} {AR_16_10 = 1.600000}\n"
              "List[] 1.0000000000; 2.0000000000; 3.0000000000\n"
              "Flag 1.0000000000 (bool)\n"
              "Fine 0.3750000000 0.0010000000 (-4)\n"
              "%Tuning \n"
              "%Tuning.Pos \n"
              "%List[] \n"
              "(Tuning.Pos.x) \n",
            saved);

    TuningControl second;
    ASSERT_TRUE(TuningTest::LoadText(second, saved));
    EXPECT_FLOAT_EQ(20.0f, *use(second));
    // Saved text has to be a fixed point: loading it and using it the same way must write it back
    // unchanged, or files would drift with each save.
    EXPECT_EQ(saved, save(second));
    // The lines are root, Tuning, Tuning.Pos and then its x, which makes 3.
    EXPECT_EQ(3, first.GetCursorLine());
    EXPECT_EQ(first.GetCursorLine(), second.GetCursorLine());
    EXPECT_TRUE(second.GetLeaf("Debug.Speed")->IsHidden());
}

// Each test gets a freshly loaded tree. With all branches closed it shows 4 lines: root, Grass,
// List and Top. The Hidden branch takes no line because its one leaf is hidden.
class TuningCursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the tests may rely on
        // the loaded tree.
        ASSERT_TRUE(TuningTest::LoadText(control,
                "Grass.Generation.Density 4\n"
                "Grass.Generation.Quality.Low 5\n"
                "List[] 1; 2; 3\n"
                "#Hidden.Value 1\n"
                "Top 6\n"));
    }

    TuningControl control;
};

TEST_F(TuningCursor, CursorPathOpensTheWayAndMarksTheLine)
{
    EXPECT_EQ(0, control.GetCursorLine());
    // Opens Grass and Generation, but not Quality, which therefore takes a single line. Branches
    // are listed before leaves, so Quality stands above Density although it was loaded later.
    control.SetCursorPath({"Grass", "Generation", "Density"}, 0);
    TuningControl::CLeaf* density = control.GetLeaf("Grass.Generation.Density");
    EXPECT_EQ(density, control.GetCursorNode());
    EXPECT_TRUE(density->IsActive());
    EXPECT_EQ("Grass.Generation.Density", control.GetCursorPath());
    EXPECT_EQ(4, control.GetCursorLine()); // root, Grass, Generation, Quality, Density

    control.MoveCursor(-1);
    EXPECT_FALSE(density->IsActive());
    EXPECT_EQ("Grass.Generation.Quality", control.GetCursorPath());
    // A branch has no values, so the value index is -1.
    EXPECT_EQ(-1, control.GetCursorValueIndex());
}

TEST_F(TuningCursor, CursorOnArrayElementsSelectsTheElement)
{
    control.GetLeaf("List")->SetOpen(true);
    control.SetCursorPath({"List"}, 1);
    TuningControl::CLeaf* list = control.GetLeaf("List");
    EXPECT_EQ(list, control.GetCursorNode());
    EXPECT_EQ(1, control.GetCursorValueIndex());
    EXPECT_EQ(1, list->GetSelected());
    control.MoveCursor(-2);
    EXPECT_EQ(-1, list->GetSelected());
    EXPECT_EQ(-1, control.GetCursorValueIndex());
}

TEST_F(TuningCursor, CursorStaysWithinTheShownLines)
{
    control.MoveCursor(-5);
    EXPECT_EQ(0, control.GetCursorLine());
    // Steps beyond either end stop at the last or first line instead of wrapping round.
    control.MoveCursor(1000);
    EXPECT_EQ(control.GetRoot().GetLineCount() - 1, control.GetCursorLine());
    EXPECT_EQ("Top", control.GetCursorPath());

    control.SetCursorPath({"Hidden", "Value"}, 0); // not shown: back to the root line
    EXPECT_EQ(0, control.GetCursorLine());
}

TEST_F(TuningCursor, SetAllOpenResetsTheCursor)
{
    control.SetAllOpen(true);
    // Six lines for the root and the Grass subtree, four for List with its elements, and Top make
    // 11. Opening everything does not reveal hidden leaves.
    EXPECT_EQ(11, control.GetRoot().GetLineCount());
    control.MoveCursor(3);
    // Closing removes the line the cursor stood on, so it goes back to 0. The root itself stays
    // open, or the 4 top lines would vanish too.
    control.SetAllOpen(false);
    EXPECT_EQ(0, control.GetCursorLine());
    EXPECT_TRUE(control.GetRoot().IsOpen());
    EXPECT_EQ(4, control.GetRoot().GetLineCount());
}
} // namespace

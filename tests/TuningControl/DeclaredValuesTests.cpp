// Declared tuning values: a set looks its names up once and says, with its owner, each one the values file lacks;
// the typed values read the tree as it stands (what "on" means is a switch's kind's alone); placeholders take the
// set's keys; callbacks bound through them follow console edits until the set drops them.

#include "TuningTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct DoorValues : TuningControl::CValueSet {
    explicit DoorValues(const std::string& door = std::string()) : CValueSet("Doors", {{"door", door}}) { }

    TuningControl::CSwitch open {this, "Doors.<door>.Open"};
    TuningControl::CNumber width {this, "Doors.<door>.Width"};
    TuningControl::CVector<3> hinge {this, "Doors.<door>.Hinge.", "xyz"};
    TuningControl::CVector<2> margins {this, "Doors.<door>.Margin", {"Left", "Right"}};
    TuningControl::CColor paint {this, "Doors.<door>.Paint", "RGB"};
};

const char kDoorValues[] = "Doors.Front.Open 1 (bool)\n"
                           "Doors.Front.Width 0.9\n"
                           "Doors.Front.Hinge.x 1\n"
                           "Doors.Front.Hinge.y 2\n"
                           "Doors.Front.Hinge.z 3\n"
                           "Doors.Front.MarginLeft 0.25\n"
                           "Doors.Front.MarginRight 0.5\n"
                           "Doors.Front.PaintR 0.1\n"
                           "Doors.Front.PaintG 0.2\n"
                           "Doors.Front.PaintB 0.3\n";

TEST(DeclaredValues, ASetReadsEachOfItsValuesAsTheTreeHoldsIt)
{
    TuningControl tuning;
    ASSERT_TRUE(TuningTest::LoadText(tuning, kDoorValues));
    DoorValues door("Front");
    const TestSupport::LogCapture log;
    EXPECT_TRUE(door.Bind(tuning));
    EXPECT_TRUE(door.GetMissing().empty());
    EXPECT_TRUE(log.Lines().empty()) << log.Messages();
    EXPECT_TRUE(tuning.GetNamesMadeOnLookup().empty());

    EXPECT_TRUE(door.open.IsOn());
    EXPECT_FLOAT_EQ(0.9f, door.width.Get());
    EXPECT_EQ((std::array<float, 3> {1, 2, 3}), door.hinge.Get());
    EXPECT_FLOAT_EQ(0.5f, door.margins[1]);
    EXPECT_FLOAT_EQ(0.2f, door.paint.G());
    // Looked up as code's reads are: shown in the console, counted as read by code.
    EXPECT_TRUE(tuning.GetLeaf("Doors.Front.PaintB")->GetValue(0).IsBound());

    // A console edit stores into the leaf: the next read has it, without a second lookup.
    *tuning.GetValuePtr("Doors.Front.Width") = 1.25f;
    *tuning.GetValuePtr("Doors.Front.Open") = 0.0f;
    EXPECT_FLOAT_EQ(1.25f, door.width.Get());
    EXPECT_FALSE(door.open.IsOn());
    door.width.Set(2.0f);
    EXPECT_FLOAT_EQ(2.0f, *tuning.GetValuePtr("Doors.Front.Width"));
}

// A name misspelt in the code or in the file: the set's binding says it, with the owner, in one line; the name joins
// the tree's list of names made on lookup (the woodland's names test) and reads 0, or the start value data gave it.
TEST(DeclaredValues, ANameTheValuesFileLacksIsSaidWhenTheSetIsBound)
{
    TuningControl tuning;
    ASSERT_TRUE(TuningTest::LoadText(tuning, kDoorValues));
    DoorValues door("Back");
    door.width.StartAt(0.8f);
    const TestSupport::LogCapture log;
    EXPECT_FALSE(door.Bind(tuning));
    const std::vector<std::string> missing = {"Doors.Back.Open", "Doors.Back.Width", "Doors.Back.Hinge.x",
            "Doors.Back.Hinge.y", "Doors.Back.Hinge.z", "Doors.Back.MarginLeft", "Doors.Back.MarginRight",
            "Doors.Back.PaintR", "Doors.Back.PaintG", "Doors.Back.PaintB"};
    EXPECT_EQ(missing, door.GetMissing());
    EXPECT_EQ(missing, tuning.GetNamesMadeOnLookup());
    ASSERT_EQ(1u, log.Lines().size()) << log.Messages();
    EXPECT_EQ(0u,
            log.Lines()[0].find("ERROR: Doors: the values file lacks the tuning values \"Doors.Back.Open\", "
                                "\"Doors.Back.Width\", \"Doors.Back.Hinge.x\""))
            << log.Lines()[0];
    EXPECT_FALSE(door.open.IsOn());
    EXPECT_FLOAT_EQ(0.8f, door.width.Get());
    EXPECT_FLOAT_EQ(0.0f, door.hinge[2]);

    // Once for a tree: binding again looks nothing up and says nothing.
    EXPECT_FALSE(door.Bind(tuning));
    EXPECT_EQ(1u, log.Lines().size());
    // Another tree is looked up anew.
    TuningControl other;
    ASSERT_TRUE(TuningTest::LoadText(other, kDoorValues));
    DoorValues front("Front");
    EXPECT_TRUE(front.Bind(other));
}

// A switch is the file's "(bool)" alone, and a number (a vector's or a colour's component) anything but: the other way
// round fails the binding, each name said in a line of its own and kept in the tree's list for the names test.
TEST(DeclaredValues, AValueTheFileGivesAsAnotherKindFailsTheBinding)
{
    TuningControl tuning;
    ASSERT_TRUE(TuningTest::LoadText(tuning, "Doors.Side.Open 1 (int)\n"
                                             "Doors.Side.Width 1 (bool)\n"
                                             "Doors.Side.Hinge.x 1 (bool)\n"
                                             "Doors.Side.Hinge.y 2 (int)\n"
                                             "Doors.Side.Hinge.z 3 0.01 (-3)\n"
                                             "Doors.Side.MarginLeft 0.25\n"
                                             "Doors.Side.MarginRight 0.5\n"
                                             "Doors.Side.PaintR 0.1\n"
                                             "Doors.Side.PaintG 0.2\n"
                                             "Doors.Side.PaintB 1 (bool)\n"));
    DoorValues door("Side");
    const TestSupport::LogCapture log;
    EXPECT_FALSE(door.Bind(tuning));
    const std::vector<std::string> otherKind = {
            "Doors.Side.Open", "Doors.Side.Width", "Doors.Side.Hinge.x", "Doors.Side.PaintB"};
    EXPECT_EQ(otherKind, door.GetOfAnotherKind());
    EXPECT_EQ(otherKind, tuning.GetNamesOfAnotherKind());
    EXPECT_TRUE(door.GetMissing().empty());
    EXPECT_EQ((std::vector<std::string> {"ERROR: Doors: the values file gives the tuning value \"Doors.Side.Open\" as "
                                         "(int), the code reads it as a switch",
                      "ERROR: Doors: the values file gives the tuning value \"Doors.Side.Width\" as (bool), the code "
                      "reads it as a number",
                      "ERROR: Doors: the values file gives the tuning value \"Doors.Side.Hinge.x\" as (bool), the "
                      "code reads it as a number",
                      "ERROR: Doors: the values file gives the tuning value \"Doors.Side.PaintB\" as (bool), the code "
                      "reads it as a number"}),
            log.Lines());
    // The values still read as the tree holds them; binding again says nothing new and still fails.
    EXPECT_FLOAT_EQ(1.0f, door.width.Get());
    EXPECT_FALSE(door.Bind(tuning));
    EXPECT_EQ(4u, log.Lines().size());
    // A name code made when the file lacked it has no kind of the file's: another type bound to it later is no error.
    struct Latch : TuningControl::CValueSet {
        Latch() : CValueSet("Latches") { }
        TuningControl::CSwitch closed {this, "Doors.Side.Latch"};
    };
    tuning.GetValuePtr("Doors.Side.Latch");
    Latch latch;
    EXPECT_TRUE(latch.Bind(tuning));
    EXPECT_EQ(4u, log.Lines().size()) << log.Messages();

    // The kind's declarations against a file, before any key is known: the same names, a placeholder taking any part.
    EXPECT_EQ((std::vector<std::string> {"Doors.<door>.Open (of another kind in the file)",
                      "Doors.<door>.Width (of another kind in the file)",
                      "Doors.<door>.Hinge.x (of another kind in the file)",
                      "Doors.<door>.PaintB (of another kind in the file)"}),
            TuningControl::Declarations<DoorValues>().FindUnmatchedIn(tuning));
    TuningControl front;
    ASSERT_TRUE(TuningTest::LoadText(front, std::string(kDoorValues) + "Doors.Side.Width 1 (bool)\n"));
    EXPECT_TRUE(TuningControl::Declarations<DoorValues>().FindUnmatchedIn(front).empty()) << "Front fits them all";
    TuningControl misspelt;
    ASSERT_TRUE(TuningTest::LoadText(misspelt, "Doors.Front.Opne 1 (bool)\nDoors.Front.Width 0.9\n"));
    const std::vector<std::string> unmatched = TuningControl::Declarations<DoorValues>().FindUnmatchedIn(misspelt);
    ASSERT_FALSE(unmatched.empty());
    EXPECT_EQ("Doors.<door>.Open", unmatched.front());
}

// A set the file may leave out whole (a group only a data file names) is information when all of it is missing, with
// its keys; part of it missing is still an error.
TEST(DeclaredValues, ASetThatMayBeAbsentIsInformationOnlyWhenTheFileLacksItWhole)
{
    struct ShelfValues : TuningControl::CValueSet {
        explicit ShelfValues(const std::string& shelf) : CValueSet("Shelves", {{"shelf", shelf}}) { MayBeAbsent(); }

        TuningControl::CNumber depth {this, "Shelves.<shelf>.Depth"};
        TuningControl::CVector<2> size {this, "Shelves.<shelf>.Size", "XY"};
    };
    TuningControl tuning;
    ASSERT_TRUE(TuningTest::LoadText(tuning, "Shelves.Top.Depth 0.3\n"));
    {
        ShelfValues bottom("Bottom");
        const TestSupport::LogCapture log;
        EXPECT_FALSE(bottom.Bind(tuning));
        EXPECT_EQ((std::vector<std::string> {"Shelves (shelf \"Bottom\"): the values file holds none of its 3 tuning "
                                             "values (\"Shelves.Bottom.Depth\" first): the code's own values stand"}),
                log.Lines());
    }
    {
        ShelfValues top("Top");
        const TestSupport::LogCapture log;
        EXPECT_FALSE(top.Bind(tuning));
        EXPECT_EQ((std::vector<std::string> {"ERROR: Shelves: the values file lacks the tuning values "
                                             "\"Shelves.Top.SizeX\", \"Shelves.Top.SizeY\""}),
                log.Lines());
    }
}

// A set whose owner sets itself up under a name of its own makes the names the tree lacks with its start values, and
// says nothing of them; a value the tree holds stays as it is.
TEST(DeclaredValues, ASetThatMakesItsOwnValuesMakesThemWithoutAWord)
{
    TuningControl tuning;
    ASSERT_TRUE(TuningTest::LoadText(tuning, "Doors.Own.Width 0.9\n"));
    DoorValues own("Own");
    own.open.StartAt(true);
    own.hinge.StartAt({1, 2, 3});
    own.MakesItsOwnValues();
    const TestSupport::LogCapture log;
    EXPECT_FALSE(own.Bind(tuning)) << "the file lacked them all the same";
    EXPECT_TRUE(log.Lines().empty()) << log.Messages();
    EXPECT_EQ(9u, own.GetMissing().size());
    EXPECT_TRUE(own.open.IsOn());
    EXPECT_FLOAT_EQ(0.9f, own.width.Get());
    EXPECT_FLOAT_EQ(2.0f, *tuning.GetValuePtr("Doors.Own.Hinge.y"));
    EXPECT_FLOAT_EQ(0.0f, own.paint.B());
}

TEST(DeclaredValues, AValueReadBeforeItsSetIsBoundReadsZeroAndIsSaidOnce)
{
    DoorValues door("Front");
    const TestSupport::LogCapture log;
    EXPECT_FLOAT_EQ(0.0f, door.width.Get());
    EXPECT_FALSE(door.open.IsOn());
    door.width.Set(3.0f);
    EXPECT_EQ((std::vector<std::string> {"ERROR: Doors: a tuning value was read before its names were looked up; it "
                                         "reads 0"}),
            log.Lines());
}

// What "on" means is the switch's own: above 0.5, unless its declaration names another kind. The console keeps a
// switch it edits at 0 or 1; the values in between are those a hand-edited file could hold.
TEST(DeclaredValues, ASwitchIsOnWhereItsKindSays)
{
    struct LampValues : TuningControl::CValueSet {
        LampValues() : CValueSet("Lamps") { }

        TuningControl::CSwitch aboveHalf {this, "Lamps.AboveHalf"};
        TuningControl::CSwitch aboveZero {this, "Lamps.AboveZero", TuningControl::CSwitch::On::AboveZero};
        TuningControl::CSwitch fromHalf {this, "Lamps.FromHalf", TuningControl::CSwitch::On::FromHalf};
    };
    TuningControl tuning;
    LampValues lamps;
    lamps.Bind(tuning);
    const struct {
        float value;
        bool aboveHalf, aboveZero, fromHalf;
    } cases[] = {{0.0f, false, false, false}, {1.0f, true, true, true}, {0.5f, false, true, true},
            {0.51f, true, true, true}, {0.49f, false, true, false}, {0.3f, false, true, false},
            {1e-6f, false, true, false}, {-1.0f, false, false, false}, {2.0f, true, true, true},
            {NAN, false, false, false}};
    std::vector<bool> called(3);
    lamps.aboveZero.Bind([&called](bool on) { called[1] = on; });
    lamps.fromHalf.Bind([&called](bool on) { called[2] = on; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        for (const char* name : {"Lamps.AboveHalf", "Lamps.AboveZero", "Lamps.FromHalf"}) {
            *tuning.GetValuePtr(name) = c.value;
            tuning.SetValue(name, c.value);
        }
        EXPECT_EQ(c.aboveHalf, lamps.aboveHalf.IsOn());
        EXPECT_EQ(c.aboveZero, lamps.aboveZero.IsOn());
        EXPECT_EQ(c.fromHalf, lamps.fromHalf.IsOn());
        // A callback is told the state the switch's own kind reads.
        EXPECT_EQ(c.aboveZero, called[1]);
        EXPECT_EQ(c.fromHalf, called[2]);
    }
    lamps.aboveHalf.Set(true);
    EXPECT_FLOAT_EQ(1.0f, *tuning.GetValuePtr("Lamps.AboveHalf"));
}

TEST(DeclaredValues, APlaceholderTakesOneNamePart)
{
    const TuningControl::CValueSet& doors = TuningControl::Declarations<DoorValues>();
    const struct {
        const char* name;
        bool declared;
    } cases[] = {{"Doors.Front.Width", true}, {"Doors.Back_2.Hinge.z", true}, {"Doors.Front.PaintB", true},
            {"Doors.Front.MarginLeft", true}, {"Doors..Width", false}, {"Doors.A.B.Width", false},
            {"Doors.Front.Hinge.w", false}, {"Doors.Front.Width.x", false}, {"Windows.Front.Width", false},
            {"Doors.Front.Widt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.declared, doors.Declares(c.name));
    }
    // The declared names themselves, unbound: what a kind declares.
    EXPECT_EQ("Doors.<door>.Open", doors.GetNames().front());
    EXPECT_EQ("Doors.Side.PaintR", DoorValues("Side").paint.GetNames().front());
}

// Callbacks bound through a value run now and after every console edit of one of its names, with all its
// components; the set drops them before what they point to goes.
TEST(DeclaredValues, CallbacksFollowEditsUntilTheSetDropsThem)
{
    TuningControl tuning;
    ASSERT_TRUE(TuningTest::LoadText(tuning, kDoorValues));
    DoorValues door("Front");
    door.Bind(tuning);
    std::vector<std::string> calls;
    door.hinge.Bind([&calls](float x, float y, float z) {
        calls.push_back(std::to_string(int(x)) + std::to_string(int(y)) + std::to_string(int(z)));
    });
    door.open.Bind([&calls](bool on) { calls.push_back(on ? "open" : "shut"); });
    EXPECT_EQ((std::vector<std::string> {"123", "open"}), calls);

    *tuning.GetValuePtr("Doors.Front.Hinge.y") = 7.0f;
    tuning.Notify("Doors.Front.Hinge.y");
    *tuning.GetValuePtr("Doors.Front.Open") = 0.3f;
    tuning.Notify("Doors.Front.Open");
    EXPECT_EQ((std::vector<std::string> {"123", "open", "173", "shut"}), calls);

    door.Unbind();
    tuning.NotifyAll();
    EXPECT_EQ(4u, calls.size()) << "a callback outlived the set's Unbind";
}

} // namespace

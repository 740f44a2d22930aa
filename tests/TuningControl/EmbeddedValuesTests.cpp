// The built-in values file, read through the program's resources.

#include "TuningTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {
// Gives an empty string when the resource is missing, so a caller has to rule out emptiness before
// comparing two results: two missing resources would compare equal.
std::string ResourceBytes(LPCSTR name, LPCSTR type)
{
    HRSRC resource = FindResourceA(nullptr, name, type);
    if (!resource) return std::string();
    HGLOBAL data = LoadResource(nullptr, resource);
    // The length comes from SizeofResource, so zero bytes inside the data are kept and no
    // terminator is needed. The string copies the bytes; the locked pointer needs no release.
    return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(nullptr, resource));
}

TEST(EmbeddedValues, EveryLineLoadsWithoutAMessage)
{
    TuningControl control;
    TestSupport::LogCapture log;
    EXPECT_TRUE(control.LoadFromResource());
    // The streamed text is evaluated on failure alone, so front() is not reached while the list is
    // empty.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST(EmbeddedValues, StartValuesOfTheShellAndConsole)
{
    TuningControl control;
    ASSERT_TRUE(control.LoadFromResource());

    EXPECT_FLOAT_EQ(0.0f, *control.GetValuePtr("EnableControl"));
    EXPECT_FLOAT_EQ(0.0f, *control.GetValuePtr("Tuning.EnableDraw"));
    // The default differs from the expected number, so a name absent from the resource would read
    // 1 and fail. The depth bias below works the same way with 5.
    EXPECT_FLOAT_EQ(0.0f, *control.GetValue("Windowed", 1.0f));
    EXPECT_FLOAT_EQ(1.0f, *control.GetValuePtr("Tuning.EnableBackground"));
    EXPECT_FLOAT_EQ(240.0f, *control.GetValuePtr("Tuning.Pos.y"));
    EXPECT_FLOAT_EQ(-0.00001f, *control.GetValue("MultipassDepthBias", 5.0f));
    EXPECT_FLOAT_EQ(0.79f, *control.GetValuePtr("Tuning.Colors.ActiveAdd.r"));
    EXPECT_FALSE(control.Exists("Tuning.FontScale"));

    TuningControl::CLeaf* mipMaps = control.GetLeaf("MipMapNumber");
    EXPECT_FLOAT_EQ(4.0f, mipMaps->GetValue(0).GetFloat());
    EXPECT_EQ(TuningControl::ValueKind::Int, mipMaps->GetFormat().kind);

    // Values of later subsystems start hidden until code asks for them.
    EXPECT_TRUE(control.GetLeaf("Debug.Console.x")->IsHidden());
    // GetValuePtr clears the hidden mark, so the check above has to come first.
    EXPECT_FLOAT_EQ(500.0f, *control.GetValuePtr("Debug.Console.x"));
    // GetValue marks the tree as modified when it plants a default, so false also shows that both
    // GetValue names came from the resource.
    EXPECT_FALSE(control.IsModified());
}

TEST(EmbeddedValues, ConsoleStartsOnTheTuningBranch)
{
    TuningControl control;
    ASSERT_TRUE(control.LoadFromResource());
    EXPECT_TRUE(control.GetRoot().IsOpen());
    EXPECT_TRUE(control.GetRoot().FindBranch("Tuning")->IsOpen());
    EXPECT_EQ("Tuning", control.GetCursorPath());
    EXPECT_EQ(control.GetRoot().FindBranch("Tuning"), control.GetCursorNode());
}

TEST(EmbeddedValues, NamedCopyHoldsTheSameBytes)
{
    const std::string control = ResourceBytes(MAKEINTRESOURCEA(108), "CONTROLFILE");
    ASSERT_FALSE(control.empty());
    EXPECT_EQ(control, ResourceBytes("VALUES.TXT", MAKEINTRESOURCEA(10))); // RT_RCDATA
}

TEST(EmbeddedValues, LoadStrictFallsBackToTheResource)
{
    TuningControl control;
    // True alone proves little, because LoadStrict also returns true when it finds no source at
    // all. The lookup below shows that values really arrived.
    EXPECT_TRUE(control.LoadStrict("no-such-values.txt", 108, 2));
    EXPECT_TRUE(control.Exists("MipMapNumber"));
}
} // namespace

// The desktop's picture, style and colour while the wallpaper runs without
// composition, and what is given back afterwards.
#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"

#include "FakeDesktop.h"

#include <gtest/gtest.h>

namespace {

// Runs RenderToDesktop against a fake desktop and checks the picture, style and colour left on it.
// Start brings the output to its running state, a test then changes the desktop or makes a call
// fail, and the restore or recovery is judged by what the fake holds. Values still equal to the
// wallpaper's own go back to the saved ones, while values changed since then stay.
class DesktopOutput : public ::testing::Test {
protected:
    // An ASSERT that fails in here returns from Start alone, and the calling test goes on.
    void Start()
    {
        output.SaveDesktop();
        ASSERT_EQ(S_OK, output.CreateOverlayRenderer(64, 32));
        output.ApplyDesktopWallpaper();
        // Comes after CreateOverlayRenderer because the key colour needs a renderer: without one
        // this call returns E_FAIL.
        ASSERT_EQ(S_OK, output.ApplyColorKey());
    }

    // Declared before the output, which holds its address: members are destroyed in reverse order,
    // so the desktop outlives its user.
    CFakeDesktop desktop;
    RenderToDesktop output {&desktop};
};

} // namespace

TEST_F(DesktopOutput, RunsOnTheKeyColourAndGivesEverythingBack)
{
    const CFakeDesktop before = desktop;
    Start();
    EXPECT_TRUE(output.IsReady());
    EXPECT_EQ(output.strBackgroundBmp, desktop.picture);
    EXPECT_EQ("2", desktop.style);
    EXPECT_EQ(kDesktopColorKey, desktop.colour);
    EXPECT_EQ(kDesktopColorKey, desktop.overlay.colorKey);
    EXPECT_GE(desktop.redraws, 1);
    // Guards the substr below: on a shorter path size() - 14 would wrap round to a huge offset and
    // substr would throw. "Background.bmp" is 14 characters long.
    ASSERT_GE(output.strBackgroundBmp.size(), 14u);
    EXPECT_EQ("Background.bmp", output.strBackgroundBmp.substr(output.strBackgroundBmp.size() - 14));

    EXPECT_EQ(S_OK, output.RestoreDesktop());
    EXPECT_EQ(before.picture, desktop.picture);
    EXPECT_EQ(before.style, desktop.style);
    EXPECT_EQ(before.colour, desktop.colour);
}

TEST_F(DesktopOutput, KeepsWhatTheUserChoseMeanwhile)
{
    Start();
    // The user picks another picture (the style stays "2") and another colour.
    desktop.picture = "C:\\users\\me\\Pictures\\forest.jpg";
    desktop.colour = RGB(1, 2, 3);
    // Counted after Start, so that the one extra set expected below can only come from the
    // restore.
    const int setsBefore = desktop.pictureSets;
    EXPECT_EQ(S_OK, output.RestoreDesktop());
    EXPECT_EQ("C:\\users\\me\\Pictures\\forest.jpg", desktop.picture);
    EXPECT_EQ(setsBefore + 1, desktop.pictureSets) << "set again so that the restored style takes effect";
    // Each value is judged by itself: the style was still the wallpaper's "2" and goes back to
    // "10", though the picture and the colour are the user's and stay.
    EXPECT_EQ("10", desktop.style);
    EXPECT_EQ(RGB(1, 2, 3), desktop.colour);
}

TEST_F(DesktopOutput, AStyleTheUserChangedStays)
{
    Start();
    // Differs from the "2" that the wallpaper set, so the restore must take it for the user's
    // choice.
    desktop.style = "6";
    output.RestoreDesktop();
    EXPECT_EQ("6", desktop.style);
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.picture);
}

TEST_F(DesktopOutput, NothingHappensBeforeTheDesktopIsSaved)
{
    EXPECT_EQ(E_FAIL, output.RestoreDesktop());
    EXPECT_EQ(E_FAIL, output.ApplyColorKey()) << "no renderer yet";
    EXPECT_EQ(E_FAIL, output.RenderFrame(nullptr));
    // The refused calls must also leave no trace on the desktop.
    EXPECT_EQ(0, desktop.pictureSets);
    EXPECT_EQ(RGB(58, 110, 165), desktop.colour);
}

TEST_F(DesktopOutput, AFailedOverlayLeavesTheOutputUnreadyWithTheBackgroundColourInUse)
{
    desktop.overlay.initResult = E_FAIL;
    output.SaveDesktop();
    EXPECT_EQ(E_FAIL, output.CreateOverlayRenderer(64, 32));
    EXPECT_FALSE(output.IsReady());
    EXPECT_EQ(nullptr, output.pRenderer);
    EXPECT_EQ(nullptr, output.pOverlayRenderer);
    EXPECT_TRUE(output.bUseBackgroundColor);
}

TEST_F(DesktopOutput, ReleasedRenderersTakeNoMoreFrames)
{
    Start();
    // Four bytes a pixel at the size given in Start: 64 * 32 * 4 = 8192 bytes.
    std::vector<BYTE> frame(64 * 32 * 4, 7);
    EXPECT_EQ(S_OK, output.RenderFrame(frame.data()));
    EXPECT_EQ(1, desktop.overlay.frames);
    EXPECT_EQ(S_OK, output.ReleaseRenderers());
    EXPECT_EQ(E_FAIL, output.RenderFrame(frame.data()));
    // Still 1: the refused frame never reached the overlay.
    EXPECT_EQ(1, desktop.overlay.frames);
}

TEST_F(DesktopOutput, ASecondFailedOverlayLeavesNoRendererBehind)
{
    Start();
    // Start has already made a working renderer, so the failure hits its replacement, and the old
    // pointer must not be left dangling.
    desktop.overlay.initResult = E_FAIL;
    EXPECT_EQ(E_FAIL, output.CreateOverlayRenderer(64, 32));
    EXPECT_EQ(nullptr, output.pRenderer) << "the first renderer was deleted";
    std::vector<BYTE> frame(64 * 32 * 4, 7);
    EXPECT_EQ(E_FAIL, output.RenderFrame(frame.data()));
    EXPECT_EQ(E_FAIL, output.ApplyColorKey());
}

TEST_F(DesktopOutput, TheChangedDesktopIsKeptOutsideTheProcessUntilItIsGivenBack)
{
    EXPECT_FALSE(desktop.savedRecordKept) << "saving alone changes nothing";
    Start();
    ASSERT_TRUE(desktop.savedRecordKept);
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.savedRecord.Picture);
    EXPECT_EQ("10", desktop.savedRecord.Style);
    EXPECT_TRUE(desktop.savedRecord.StyleKnown);
    EXPECT_EQ(RGB(58, 110, 165), desktop.savedRecord.Background);
    output.RestoreDesktop();
    EXPECT_FALSE(desktop.savedRecordKept);
}

TEST_F(DesktopOutput, ADesktopLeftByADeadRunIsPutBack)
{
    Start(); // the run dies here: nothing restores
    // A copy of the first run's record, planted below in a new desktop for each case.
    const SavedDesktopRecord left = desktop.savedRecord;

    const struct {
        const char* name;
        std::string picture;
        COLORREF colour;
        std::string expectedPicture;
        COLORREF expectedColour;
    } cases[] = {
            {"still the wallpaper's", output.strBackgroundBmp, kDesktopColorKey, left.Picture, left.Background},
            {"the user chose since", "C:\\users\\me\\new.jpg", RGB(9, 9, 9), "C:\\users\\me\\new.jpg", RGB(9, 9, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeDesktop next;
        next.picture = c.picture;
        next.colour = c.colour;
        next.style = "2";
        next.WriteSavedDesktop(left);
        // Never calls SaveDesktop: the recovery has only the kept record to go by.
        RenderToDesktop nextRun(&next);
        EXPECT_EQ(S_OK, nextRun.RecoverAbandonedDesktop());
        EXPECT_EQ(c.expectedPicture, next.picture);
        EXPECT_EQ(c.expectedColour, next.colour);
        EXPECT_FALSE(next.savedRecordKept);
        // The first recovery removed the record, so a second finds nothing to do.
        EXPECT_EQ(S_FALSE, nextRun.RecoverAbandonedDesktop()) << "once only";
    }
}

TEST_F(DesktopOutput, SavingAgainNeverTakesTheWallpapersOwnPictureForTheUsers)
{
    Start();
    // If this save took what now shows for the user's, the restore would give back the wallpaper's
    // picture and the key colour instead of the first save's values.
    output.SaveDesktop(); // while the wallpaper's picture and key colour still show
    output.RestoreDesktop();
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.picture);
    EXPECT_EQ(RGB(58, 110, 165), desktop.colour);
}

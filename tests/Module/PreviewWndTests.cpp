// The preview window painting its picture (and only its background without one).
#include "PreviewWnd.h"

#include "ModuleResources.h"

#include "PixelCompare.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::Near;
using TestSupport::Rgb;

// Keeps the one parent window of a test in hParent. A test that destroys the parent itself sets
// hParent back to null, so that TearDown doesn't destroy the handle again.
class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA Class = {};
        Class.lpfnWndProc = DefWindowProcA;
        Class.hInstance = GetModuleHandleA(nullptr);
        Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        Class.lpszClassName = "VelmoraPreviewTestParent";
        // Runs before each test with its result unchecked: once the class is registered in this
        // process, a further call fails and the first registration goes on serving.
        RegisterClassA(&Class);
    }
    void TearDown() override
    {
        if (hParent) DestroyWindow(hParent);
        MSG Message;
        // Takes out whatever is still queued, the WM_QUIT that follows the parent's end included;
        // left there, it would reach the next test on this thread.
        while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) { }
    }
    // A control-panel-like parent with a client area of the size and the preview inside it.
    HWND Open(CPreviewWnd& Preview, int nWidth, int nHeight)
    {
        RECT Frame = {0, 0, nWidth, nHeight};
        // Turns the wanted client size into the outer size for this style, so that the client area
        // comes out as nWidth by nHeight.
        AdjustWindowRect(&Frame, WS_POPUP | WS_VISIBLE, FALSE);
        hParent = CreateWindowA("VelmoraPreviewTestParent", "", WS_POPUP | WS_VISIBLE, 40, 40, Frame.right - Frame.left,
                Frame.bottom - Frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        RECT Client;
        GetClientRect(hParent, &Client);
        return Preview.Create(hParent, Client, "", WS_CHILD | WS_VISIBLE);
    }
    // The mean colour of a band of the window's rows, from fTop to fBottom of its height.
    static Rgb BandMean(HWND hWnd, double fTop, double fBottom)
    {
        RECT Client;
        GetClientRect(hWnd, &Client);
        HDC hWindowDC = GetDC(hWnd);
        HDC hMemory = CreateCompatibleDC(hWindowDC);
        HBITMAP hBitmap = CreateCompatibleBitmap(hWindowDC, Client.right, Client.bottom);
        HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
        BitBlt(hMemory, 0, 0, Client.right, Client.bottom, hWindowDC, 0, 0, SRCCOPY);
        long r = 0, g = 0, b = 0, n = 0;
        // The limits are cut to whole rows: of 112 rows, 0 to 0.12 covers rows 0 to 12, and 0.9 to
        // 1.0 covers rows 100 to 111.
        for (int y = int(Client.bottom * fTop); y < int(Client.bottom * fBottom); ++y)
            for (int x = 0; x < Client.right; ++x, ++n) {
                const COLORREF c = GetPixel(hMemory, x, y);
                r += GetRValue(c);
                g += GetGValue(c);
                b += GetBValue(c);
            }
        // The bitmap has to leave the DC first, since DeleteObject fails on one that is still
        // selected.
        SelectObject(hMemory, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hMemory);
        ReleaseDC(hWnd, hWindowDC);
        // A band without pixels gives -1 in each part, which no real colour has, instead of a
        // division by zero.
        return n ? Rgb {int(r / n), int(g / n), int(b / n)} : Rgb {-1, -1, -1};
    }

    HWND hParent = nullptr;
};

TEST_F(PreviewWindow, StretchesTheEveningPictureOverTheWholeArea)
{
    // Two shapes, about 1.36 and 1.78 wide to 1 high, so that filling only one proportion isn't
    // enough.
    const int Sizes[][2] = {{152, 112}, {320, 180}};
    for (const auto& Size : Sizes) {
        SCOPED_TRACE(testing::Message() << Size[0] << "x" << Size[1]);
        CPreviewWnd Preview;
        const HWND hPreview = Open(Preview, Size[0], Size[1]);
        ASSERT_NE(nullptr, hPreview);
        ASSERT_TRUE(Preview.LoadPicture(GetModuleHandleA(nullptr), IDR_PREVIEW));
        RECT Client, ParentClient;
        GetClientRect(hPreview, &Client);
        GetClientRect(hParent, &ParentClient);
        EXPECT_EQ(ParentClient.right, Client.right);
        EXPECT_EQ(ParentClient.bottom, Client.bottom);
        InvalidateRect(hPreview, nullptr, TRUE);
        // Sends WM_PAINT at once. No message loop runs here, so without it BandMean could read the
        // window before it is painted.
        UpdateWindow(hPreview);

        // A dusk-blue sky at the top, dark woodland at the bottom: neither the
        // window colour nor a picture upside down.
        const Rgb Sky = BandMean(hPreview, 0.0, 0.12);
        const Rgb Ground = BandMean(hPreview, 0.9, 1.0);
        EXPECT_GT(Sky.b, Sky.r);
        EXPECT_GT(Sky.b, 60);
        EXPECT_LT(Sky.b, 160);
        EXPECT_LT(Ground.r + Ground.g + Ground.b, 120);
        DestroyWindow(hParent);
        hParent = nullptr;
    }
}

TEST_F(PreviewWindow, WithoutAPicturePaintsOnlyTheBackground)
{
    CPreviewWnd Preview;
    const HWND hPreview = Open(Preview, 152, 112);
    ASSERT_NE(nullptr, hPreview);
    EXPECT_FALSE(Preview.LoadPicture(GetModuleHandleA(nullptr), 4711));
    EXPECT_FALSE(Preview.HasPicture());
    InvalidateRect(hPreview, nullptr, TRUE);
    UpdateWindow(hPreview);
    const COLORREF Window = GetSysColor(COLOR_WINDOW);
    // The parent's brush is gray, so with a window colour other than that gray a preview that
    // painted nothing would fail here.
    EXPECT_TRUE(Near(BandMean(hPreview, 0.0, 1.0), Rgb {GetRValue(Window), GetGValue(Window), GetBValue(Window)}, 2));
}

TEST_F(PreviewWindow, EndsTheMessageLoopWhenItsParentGoes)
{
    CPreviewWnd Preview;
    ASSERT_NE(nullptr, Open(Preview, 100, 80));
    DestroyWindow(hParent);
    hParent = nullptr;
    MSG Message;
    // The filter lets only WM_QUIT through, so other messages left from the destruction can't be
    // taken for it.
    EXPECT_TRUE(PeekMessageA(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, Message.wParam);
    EXPECT_EQ(nullptr, Preview.GetHwnd());
}

} // namespace

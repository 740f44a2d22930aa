/*
 * Turns an icon or cursor into top-down 32-bit pixels through GDI. ReadCursorPixels gets the
 * icon's bitmaps, has ReadRows copy each into a buffer, then merges mask and colour pixel by
 * pixel. The output is filled only once the reads succeeded, so a failure leaves it untouched.
 */
#include "Utils/CursorPixels.h"

namespace {

// Reads a bitmap as 32-bit bottom-up DIB rows.
bool ReadRows(HDC dc, HBITMAP bitmap, LONG width, LONG rows, std::vector<DWORD>* out)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height asks for bottom-up rows, so row 0 of the buffer is the image's lowest.
    info.bmiHeader.biHeight = rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    out->assign(size_t(width) * size_t(rows), 0);
    return GetDIBits(dc, bitmap, 0, UINT(rows), out->data(), &info, DIB_RGB_COLORS) == rows;
}

} // namespace

bool ReadCursorPixels(HICON icon, CursorPixels* out)
{
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return false;

    bool ok = false;
    BITMAP mask = {};
    HDC dc = GetDC(nullptr);
    if (dc && info.hbmMask && GetObjectA(info.hbmMask, sizeof(mask), &mask)) {
        const LONG width = mask.bmWidth;
        const LONG maskRows = mask.bmHeight;
        const bool colour = info.hbmColor != nullptr;
        const LONG rows = colour ? maskRows : maskRows / 2;

        std::vector<DWORD> maskBits, colourBits;
        ok = rows > 0 && ReadRows(dc, info.hbmMask, width, maskRows, &maskBits)
                && (!colour || ReadRows(dc, info.hbmColor, width, rows, &colourBits));
        if (ok) {
            out->width = UINT(width);
            out->height = UINT(rows);
            out->hotSpot.x = LONG(info.xHotspot);
            out->hotSpot.y = LONG(info.yHotspot);
            out->pixels.assign(size_t(width) * size_t(rows), 0);
            for (LONG y = 0; y < rows; ++y) {
                // Bottom-up rows; a black-and-white cursor's AND mask is its upper half.
                const DWORD* colourRow
                        = colour ? &colourBits[size_t(rows - 1 - y) * width] : &maskBits[size_t(rows - 1 - y) * width];
                // With a 32 x 64 black-and-white mask, output row 0 takes its mask from buffer row
                // 63 and its colour from buffer row 31, the top of the lower half.
                const DWORD* maskRow = &maskBits[size_t((colour ? rows : maskRows) - 1 - y) * width];
                for (LONG x = 0; x < width; ++x) {
                    const bool transparent = (maskRow[x] & 0xFFFFFF) != 0;
                    out->pixels[size_t(y) * width + x] = transparent ? 0 : (0xFF000000 | (colourRow[x] & 0xFFFFFF));
                }
            }
        }
    }
    if (dc) ReleaseDC(nullptr, dc);
    // GetIconInfo made these bitmaps for the caller, who must delete them, also when reading them
    // failed.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return ok;
}

// Device cursor and the D3DUtil loaders on a real device.
#include "RenderCoreDevice.h"

#include "Utils/CursorPixels.h"
#include "DrawingUtils/D3DUtil.h"
#include "Utils/DXUtil.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string TempPath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends the folder with a backslash, so the name is appended directly.
    return std::string(folder) + name;
}

// A 32x32 colour cursor: the top 8 rows and the left half transparent; red
// above the middle, blue below.
HICON MakeColourCursor()
{
    // One bit per pixel, so a row of 32 pixels takes 4 bytes. A set bit marks a transparent pixel.
    BYTE mask[32 * 4];
    for (int y = 0; y < 32; ++y) {
        // Bytes 0 and 1 of a row cover columns 0 to 15, bytes 2 and 3 columns 16 to 31. The right
        // half is therefore transparent in rows 0 to 7 only.
        const BYTE left = 0xFF, right = y < 8 ? 0xFF : 0x00;
        mask[y * 4 + 0] = left;
        mask[y * 4 + 1] = left;
        mask[y * 4 + 2] = right;
        mask[y * 4 + 3] = right;
    }
    // The top byte, alpha, is 0 in every pixel, so the mask alone decides what is visible.
    std::vector<DWORD> colour(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) colour[y * 32 + x] = y < 16 ? 0x00FF0000 : 0x000000FF;
    ICONINFO info = {};
    // FALSE makes this a cursor, for which the hot spot given here is used. An icon would have its
    // hot spot at the centre.
    info.fIcon = FALSE;
    info.xHotspot = 3;
    info.yHotspot = 4;
    info.hbmMask = CreateBitmap(32, 32, 1, 1, mask);
    info.hbmColor = CreateBitmap(32, 32, 1, 32, colour.data());
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so these are deleted here. The returned handle is
    // the caller's to destroy.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return icon;
}

TEST(CursorPixelsTest, ColourCursorKeepsItsColoursWhereTheMaskIsClear)
{
    HICON icon = MakeColourCursor();
    ASSERT_NE(icon, nullptr);
    CursorPixels cursor;
    ASSERT_TRUE(ReadCursorPixels(icon, &cursor));
    DestroyIcon(icon);
    EXPECT_EQ(cursor.width, 32u);
    EXPECT_EQ(cursor.height, 32u);
    EXPECT_EQ(cursor.hotSpot.x, 3);
    EXPECT_EQ(cursor.hotSpot.y, 4);
    // Pixels are stored row by row from the top, 32 to a row.
    auto at = [&](int x, int y) { return cursor.pixels[y * 32 + x]; };
    EXPECT_EQ(at(24, 4), 0u) << "top rows transparent";
    EXPECT_EQ(at(8, 20), 0u) << "left half transparent";
    // The source colour has alpha 0, yet the result has 0xFF: a pixel the mask leaves visible
    // comes back opaque.
    EXPECT_EQ(at(24, 12), 0xFFFF0000u) << "red above the middle";
    EXPECT_EQ(at(24, 20), 0xFF0000FFu) << "blue below it";
}

TEST(CursorPixelsTest, BlackAndWhiteCursorReadsItsMasksFromOneBitmap)
{
    // The two planes work together: AND 0 with XOR 0 is black, AND 0 with XOR 1 is white, and a
    // set AND bit lets the screen through.
    BYTE andPlane[32 * 4], xorPlane[32 * 4];
    for (int y = 0; y < 32; ++y) {
        for (int b = 0; b < 4; ++b) {
            andPlane[y * 4 + b] = y < 8 ? 0xFF : 0x00;
            xorPlane[y * 4 + b] = b >= 2 ? 0xFF : 0x00;
        }
    }
    HCURSOR bw = CreateCursor(GetModuleHandleA(nullptr), 1, 2, 32, 32, andPlane, xorPlane);
    ASSERT_NE(bw, nullptr);
    CursorPixels cursor;
    ASSERT_TRUE(ReadCursorPixels(bw, &cursor));
    DestroyCursor(bw);
    // Windows keeps the two planes of such a cursor stacked in one bitmap of 64 rows, so the
    // height has to be halved to 32.
    EXPECT_EQ(cursor.height, 32u);
    auto at = [&](int x, int y) { return cursor.pixels[y * 32 + x]; };
    // Row 4 has its AND bit set, and column 20 its XOR bit as well, which on screen would invert
    // what lies beneath. It is read as transparent. The next two points are plain black and plain
    // white.
    EXPECT_EQ(at(20, 4), 0u);
    EXPECT_EQ(at(8, 20), 0xFF000000u);
    EXPECT_EQ(at(24, 20), 0xFFFFFFFFu);

    EXPECT_FALSE(ReadCursorPixels(nullptr, &cursor));
}

class DeviceUtilTest : public RenderCoreDeviceTest { };

TEST_F(DeviceUtilTest, DeviceCursorFromACursorOrAnIcon)
{
    // IDC_ARROW is a shared system cursor and is not destroyed here, unlike the icon made below.
    EXPECT_EQ(DXUtil::SetDeviceCursor(m_pDevice, LoadCursor(nullptr, IDC_ARROW)), D3D_OK);
    HICON icon = MakeColourCursor();
    EXPECT_EQ(DXUtil::SetDeviceCursor(m_pDevice, icon), D3D_OK);
    DestroyIcon(icon);
    EXPECT_EQ(DXUtil::SetDeviceCursor(m_pDevice, nullptr), E_FAIL);
}

TEST_F(DeviceUtilTest, TextureLoaderReadsAFileWithAFullChainAndCountsIt)
{
    IDirect3DTexture9* source = SolidTexture(D3DCOLOR_XRGB(1, 2, 3), 32);
    const std::string path = TempPath("velmora-render-core.bmp");
    ASSERT_EQ(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, source, nullptr), D3D_OK);
    SafeRelease(source);

    const int64_t loaded = rm->GetLoadedTextureMemory();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DUtil_CreateTexture(m_pDevice, path.c_str(), &texture, D3DFMT_A8R8G8B8), D3D_OK);
    // A 32x32 texture has the levels 32, 16, 8, 4, 2 and 1, which makes six.
    EXPECT_EQ(texture->GetLevelCount(), 6u);
    // The loader does the counting itself, for the whole chain: 1365 texels of 4 bytes, or 5460.
    // The matching release call is left to whoever owns the texture.
    EXPECT_EQ(rm->GetLoadedTextureMemory(), loaded + CResourceManager::GetTextureMemorySize(texture));
    rm->OnLoadedTextureReleased(texture);
    SafeRelease(texture);
    DeleteFileA(path.c_str());

    EXPECT_TRUE(FAILED(D3DUtil_CreateTexture(m_pDevice, "no such file.bmp", &texture)));
}

TEST_F(DeviceUtilTest, ColourKeyClearsMatchingTexelsInEachSupportedFormat)
{
    const D3DCOLOR key = 0xFF00FF00;
    // Holds the same two colours, opaque green and opaque red, written as each format stores them.
    struct Case {
        D3DFORMAT format;
        DWORD keyTexel, otherTexel;
    };
    // A1R5G5B5 has alpha in bit 15 and green in bits 5 to 9, so opaque green is 0x8000 + 0x03E0 =
    // 0x83E0. In A4R4G4B4 it is 0xF000 + 0x00F0 = 0xF0F0.
    const Case cases[] = {
            {D3DFMT_A8R8G8B8, 0xFF00FF00, 0xFFFF0000},
            {D3DFMT_A1R5G5B5, 0x8000 | (31 << 5), 0x8000 | (31 << 10)},
            {D3DFMT_A4R4G4B4, 0xF000 | (15 << 4), 0xF000 | (15 << 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        const bool wide = c.format == D3DFMT_A8R8G8B8;
        D3DLOCKED_RECT lr;
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y) {
            // Rows are stepped by Pitch and not by width times texel size, since the driver may
            // pad them.
            BYTE* row = static_cast<BYTE*>(lr.pBits) + y * lr.Pitch;
            for (int x = 0; x < 8; ++x) {
                const DWORD texel = x < 4 ? c.keyTexel : c.otherTexel;
                if (wide)
                    reinterpret_cast<DWORD*>(row)[x] = texel;
                else
                    reinterpret_cast<WORD*>(row)[x] = WORD(texel);
            }
        }
        texture->UnlockRect(0);

        // The key is passed as a 32-bit colour whatever the format, so the function has to convert
        // it before comparing texels.
        EXPECT_EQ(D3DUtil_SetColorKey(texture, key), S_OK);

        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Samples row 5, with column 1 from the key-coloured left half and column 6 from the
        // right. A match is cleared to 0 throughout, alpha included, and the other colour must not
        // change by a bit.
        const BYTE* row = static_cast<const BYTE*>(lr.pBits) + 5 * lr.Pitch;
        const DWORD keyed = wide ? reinterpret_cast<const DWORD*>(row)[1] : reinterpret_cast<const WORD*>(row)[1];
        const DWORD other = wide ? reinterpret_cast<const DWORD*>(row)[6] : reinterpret_cast<const WORD*>(row)[6];
        texture->UnlockRect(0);
        EXPECT_EQ(keyed, 0u);
        EXPECT_EQ(other, c.otherTexel);
        SafeRelease(texture);
    }

    IDirect3DTexture9* unsupported = nullptr;
    // R5G6B5 has no alpha bits that could make a texel transparent, and the call reports E_FAIL.
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &unsupported, nullptr), D3D_OK);
    EXPECT_EQ(D3DUtil_SetColorKey(unsupported, key), E_FAIL);
    SafeRelease(unsupported);
}

TEST_F(DeviceUtilTest, VertexShaderLoaderAssemblesAFile)
{
    const std::string path = TempPath("velmora-render-core.vsh");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // A minimal vs_1_1 program that passes the position straight through, enough for the assembler
    // to accept.
    fputs("vs_1_1\ndcl_position v0\nmov oPos, v0\n", f);
    fclose(f);

    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(D3DUtil_CreateVertexShader(m_pDevice, path.c_str(), &shader), D3D_OK);
    EXPECT_NE(shader, nullptr);
    SafeRelease(shader);
    DeleteFileA(path.c_str());

    // The file has just been deleted, so the same path now tests the missing-file case.
    EXPECT_TRUE(FAILED(D3DUtil_CreateVertexShader(m_pDevice, path.c_str(), &shader)));
}

} // namespace

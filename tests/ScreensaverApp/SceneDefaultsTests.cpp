// The settings defaults the woodland scene chooses from the machine.
#include "App/SceneDefaultSettings.h"

#include <gtest/gtest.h>

#include <d3d9.h>

// Several rows sit on either side of a limit: 256 MiB gives quality 3 and 257 gives 4, while 512
// MiB drops from 4 to 3 when the largest texture is 4096 instead of 8192. The rows that aren't
// capable expect 800x600 and quality 1 at most.
TEST(SceneDefaults, FollowTheMachinesShadersAndVideoMemory)
{
    const struct {
        unsigned memory;
        DWORD vendor;
        // The shader version is ten times the major number plus the minor, so 30 is 3.0 and 13 is
        // 1.3.
        unsigned ps;
        DWORD maxTexture;
        // The 16-bit format is expected only at 0 and 8 MiB; a capable machine reporting no memory
        // still gets quality 1.
        int quality, desktop, width, height, format;
    } cases[] = {
            // Capable machines: pixel shader 3.0, or 2.0 from NVIDIA or ATI.
            {512, 0x8086, 30, 8192, 4, 1, 1024, 768, D3DFMT_X8R8G8B8},
            {512, 0x8086, 30, 4096, 3, 1, 1024, 768, D3DFMT_X8R8G8B8},
            {256, 0x10DE, 20, 8192, 3, 1, 1024, 768, D3DFMT_X8R8G8B8},
            {257, 0x1002, 20, 8192, 4, 1, 1024, 768, D3DFMT_X8R8G8B8},
            {128, 0x10DE, 30, 8192, 2, 0, 1024, 768, D3DFMT_X8R8G8B8},
            {64, 0x10DE, 30, 8192, 1, 0, 1024, 768, D3DFMT_X8R8G8B8},
            {0, 0x10DE, 30, 8192, 1, 0, 1024, 768, D3DFMT_R5G6B5},
            // Not capable: pixel shader 2.0 from another vendor, or older shaders.
            {512, 0x8086, 20, 8192, 1, 0, 800, 600, D3DFMT_X8R8G8B8},
            {64, 0x8086, 20, 8192, 0, 0, 800, 600, D3DFMT_X8R8G8B8},
            {512, 0x10DE, 13, 8192, 0, 0, 800, 600, D3DFMT_X8R8G8B8},
            {8, 0x10DE, 14, 2048, 0, 0, 800, 600, D3DFMT_R5G6B5},
    };
    for (const auto& c : cases) {
        const SceneDefaults d = ChooseSceneDefaults({c.memory, c.vendor, c.ps, c.maxTexture});
        const std::string name = std::to_string(c.memory) + " MiB, ps " + std::to_string(c.ps);
        EXPECT_EQ(c.quality, d.graphicsQuality) << name;
        EXPECT_EQ(c.desktop, d.useDesktopRes) << name;
        EXPECT_EQ(c.width, d.modeWidth) << name;
        EXPECT_EQ(c.height, d.modeHeight) << name;
        EXPECT_EQ(c.format, d.modeFormat) << name;
    }
}

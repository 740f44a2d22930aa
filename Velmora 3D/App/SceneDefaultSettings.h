// The settings defaults the woodland scene chooses from the machine it runs on.
#pragma once

#include <windows.h>

struct MachineMeasures {
    unsigned videoMemoryMiB; // 0 when it cannot be measured
    DWORD vendorId;          // of the first adapter
    unsigned pixelShader;    // 10 x major + minor
    DWORD maxTextureWidth;
};

struct SceneDefaults {
    int graphicsQuality; // 0 minimal to 4 maximal
    int useDesktopRes;
    int modeWidth;
    int modeHeight;
    int modeFormat; // a D3DFORMAT code
};

SceneDefaults ChooseSceneDefaults(const MachineMeasures& machine);

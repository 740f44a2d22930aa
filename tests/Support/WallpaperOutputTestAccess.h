// The wallpaper output's state as the tests read and set it: the desktop renderer it owns, its overlay shader and
// whether this run switched composition off.
#pragma once

#include "D3DApplication/d3dapp/WallpaperOutput.h"

struct CWallpaperOutputTestAccess {
    static auto& DesktopOutput(CWallpaperOutput& output) { return output.m_pDesktopOutput; }
    static auto& OverlayShader(CWallpaperOutput& output) { return output.m_pOverlayShader; }
    static auto& CompositionSwitchedOff(CWallpaperOutput& output) { return output.m_bCompositionSwitchedOff; }
};

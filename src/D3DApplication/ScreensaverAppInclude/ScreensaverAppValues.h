// The shell's own tuning values: the windowed run, the textures' mip levels, the tuning console's switches, the
// loading screen's and the logo's colours, the text shadow, the debug overlay and the per-light passes' depth bias.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

struct ScreensaverAppValues : TuningControl::CValueSet {
    ScreensaverAppValues() : CValueSet("Screensaver") { }

    TuningControl::CSwitch windowed {this, "Windowed"};
    TuningControl::CNumber mipMapLevels {this, "MipMapNumber"};
    // The console takes the keys, and it is drawn (with both on), each line on a background.
    TuningControl::CSwitch consoleKeys {this, "EnableControl"};
    TuningControl::CSwitch consoleDrawn {this, "Tuning.EnableDraw"};
    TuningControl::CSwitch consoleBackground {this, "Tuning.EnableBackground"};
    TuningControl::CColor helpColor {this, "LoadingColors.Help.", "RGB"};
    TuningControl::CColor progressTextColor {this, "LoadingColors.ProgressText.", "RGB"};
    TuningControl::CColor barBackground {this, "LoadingColors.ProgressLineBackground.", "RGB"};
    TuningControl::CColor barForeground {this, "LoadingColors.ProgressLineForeground.", "RGB"};
    // Each channel 0 to 255.
    TuningControl::CColor logoColor {this, "LogoColor", "RGB"};
    // Pixels at 1024 x 768.
    TuningControl::CVector<2> textShadow {this, "NamesTextShadowShift", "XY"};
    // The debug overlay's text: its place and line height.
    TuningControl::CVector<3> debugConsole {this, "Debug.Console.", {"x", "y", "LineHeight"}};
    TuningControl::CNumber debugVectorsLength {this, "Debug.VectorsLength"};
    // Listed in the console; nothing reads it.
    TuningControl::CNumber debugTimerSpeed {this, "Debug.TimerSpeed"};
    TuningControl::CNumber multipassDepthBias {this, "MultipassDepthBias"};
};

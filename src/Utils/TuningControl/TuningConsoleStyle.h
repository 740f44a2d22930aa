#pragma once

// How the tuning console looks: colours, margins, indentation, text scale,
// position and the number of lines shown around the cursor line.

#include "Utils/TuningControl/TuningControlClass.h"

struct TuningControl::CRgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

struct TuningControl::CConsoleStyle {
    CRgba activeAdd; // added to the colour of the cursor line
    CRgba branches;
    CRgba leaves;
    CRgba values;
    CRgba details;
    CRgba background;
    CRgba filter; // the filter text in the header
    CRgba path;   // the cursor path in the header
    bool enableBackground = false;
    float backgroundDisplX = 0.0f, backgroundDisplY = 0.0f; // rectangle margins beyond the text
    int tabShift = 0;                                       // pixels of indentation per tree depth
    float fontScale = 1.0f;
    float posX = 0.0f, posY = 0.0f; // where the cursor line starts
    int showedParametersDispl = 0;  // lines shown above and below the cursor line
};

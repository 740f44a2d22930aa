// Where the tuning console's lines go: a text list whose font gives the line height, and rectangles filled at once
// behind the lines. The render core's cached text is one (Graphics/CachedText.h); the tree
// lays its lines out without reaching the fonts.
#pragma once

#include "Utils/TuningControl/TuningConsoleStyle.h"

#include <string>

class TuningControl::CTextSink {
public:
    // The font's line height in pixels; 0 without a font.
    virtual int GetLineHeight() const = 0;
    // Queues the text at (x, y) in the colour at the scale; returns its width in pixels.
    virtual int AddText(const std::string& text, float x, float y, const CRgba& color, float scale) = 0;
    // Fills the rectangle in the colour at once, behind the text queued to be drawn later.
    virtual void FillRect(int left, int top, int right, int bottom, const CRgba& color) = 0;

protected:
    ~CTextSink() = default;
};

// The tuning console's lines as a cached text's queued texts, their backgrounds as rectangles drawn at once.
#include "DrawingUtils/TuningConsoleText.h"

#include "Graphics/CachedText.h"
#include "Graphics/Font.h"
#include "Graphics/PackedFont.h"

int TuningConsoleText::GetLineHeight() const
{
    return m_text.GetFont() ? m_text.GetFont()->GetLineHeight() : 0;
}

int TuningConsoleText::AddText(
        const std::string& text, float x, float y, const TuningControl::CRgba& color, float scale)
{
    const float position[2] = {x, y};
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    return m_text.AddText(text, position, rgba, scale);
}

void TuningConsoleText::FillRect(int left, int top, int right, int bottom, const TuningControl::CRgba& color)
{
    Font::DrawRect(nullptr, left, top, right, bottom, color.r, color.g, color.b, color.a);
}

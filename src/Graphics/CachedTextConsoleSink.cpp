// The cached text as the tuning console's sink: the console's lines queued with the text's font, their backgrounds
// filled on the device at once.
#include "Graphics/CachedText.h"

#include "Graphics/Font.h"
#include "Graphics/PackedFont.h"

int CachedText::GetLineHeight() const
{
    return m_pFont ? m_pFont->GetLineHeight() : 0;
}

int CachedText::AddText(const std::string& text, float x, float y, const TuningControl::CRgba& color, float scale)
{
    const float position[2] = {x, y};
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    return AddText(text, position, rgba, scale);
}

void CachedText::FillRect(int left, int top, int right, int bottom, const TuningControl::CRgba& color)
{
    Font::DrawRect(nullptr, left, top, right, bottom, color.r, color.g, color.b, color.a);
}

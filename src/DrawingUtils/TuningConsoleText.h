// The tuning console's text sink over a cached text: its lines queued with the text's font, their backgrounds
// filled on the device at once.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

class CachedText;

class TuningConsoleText final : public TuningControl::CTextSink {
public:
    explicit TuningConsoleText(CachedText& text) : m_text(text) { }

    int GetLineHeight() const override;
    int AddText(const std::string& text, float x, float y, const TuningControl::CRgba& color, float scale) override;
    void FillRect(int left, int top, int right, int bottom, const TuningControl::CRgba& color) override;

private:
    CachedText& m_text;
};

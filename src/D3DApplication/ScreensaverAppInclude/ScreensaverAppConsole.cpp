// The on-screen tuning console over the frame and its keys.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "DrawingUtils/TuningConsoleDrawing.h"

void CScreensaverApp::DrawTuningConsole()
{
    // Rebuilt every frame, so the console follows edits of its own values at once.
    TuningControl::CConsoleStyle style = TuningControl::LoadConsoleColors(m_TuningControl, "Tuning");
    style.enableBackground = *m_TuningControl.GetValuePtr("Tuning.EnableBackground") > 0.5f;
    style.fontScale *= m_fTextScale;
    TuningConsoleDrawing::Draw(m_TuningControl, m_Text, style);
}

void CScreensaverApp::SaveTuningValues()
{
    m_TuningControl.Save("values.txt");
}

void CScreensaverApp::PassKeyToTuningConsole(unsigned key)
{
    m_TuningControl.OnKeyDown(key);
}

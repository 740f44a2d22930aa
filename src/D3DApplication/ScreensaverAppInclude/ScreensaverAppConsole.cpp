// The on-screen tuning console over the frame and its keys.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "Graphics/CachedText.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"

namespace {
const char kSavedValuesFile[] = "values.txt";
} // namespace

void CScreensaverApp::DrawTuningConsole()
{
    // Rebuilt every frame, so the console follows edits of its own values at once.
    TuningControl::CConsoleStyle style = TuningControl::LoadConsoleColors(m_TuningControl, "Tuning");
    style.enableBackground = TuningValues().consoleBackground.IsOn();
    style.fontScale *= m_fTextScale;
    m_TuningControl.Draw(*m_Text, style);
}

const ScreensaverAppValues& CScreensaverApp::TuningValues()
{
    m_TuningValues.Bind(m_TuningControl);
    return m_TuningValues;
}

void CScreensaverApp::SaveTuningValues()
{
    // Beside the program, with its backups, wherever the run was started from.
    const std::string path = ProgramFolderPath(kSavedValuesFile);
    if (path.empty() || !m_TuningControl.Save(path))
        LogPrintf(&MainLog, "Tuning values: the edited values could not be saved to %s beside the program\n",
                kSavedValuesFile);
}

void CScreensaverApp::PassKeyToTuningConsole(unsigned key)
{
    m_TuningControl.OnKeyDown(key);
}

// The screensaver application's place for the on-screen tuning console, which
// is not part of this build yet: the console is neither drawn nor fed keys,
// and there is nothing to save. The console work replaces this file.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

void CScreensaverApp::DrawTuningConsole() {}

void CScreensaverApp::SaveTuningValues() {}

void CScreensaverApp::PassKeyToTuningConsole(unsigned) {}

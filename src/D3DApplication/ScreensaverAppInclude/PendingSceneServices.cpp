// The screensaver application's call into the meshes, which are not part of
// this build yet: the length of their debug vectors goes nowhere. The work that
// brings the meshes replaces this file.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

void CScreensaverApp::SetDebugVectorsLength(float) { }

// The screensaver application's call into the meshes' debug drawing, which is
// not part of this build yet: the length of their debug vectors goes nowhere.
// The work that brings the meshes' debug vectors replaces this file.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

void CScreensaverApp::SetDebugVectorsLength(float) { }

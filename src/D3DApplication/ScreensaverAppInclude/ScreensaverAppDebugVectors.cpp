// The screensaver application's "Debug.VectorsLength" tuning value: the
// length of the normal and tangent lines that meshes draw for debugging.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "Scene/Mesh.h"

void CScreensaverApp::SetDebugVectorsLength(float length)
{
    Mesh::SetNormalLength(length);
}

// The screensaver application's calls into the effects: the tuned multipass
// depth bias and the effect manager's clean-up.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/MaterialEffect.h"

void CScreensaverApp::SetMultipassDepthBias(float bias)
{
    ::SetMultipassDepthBias(bias);
}

void CScreensaverApp::DeleteEffectManager()
{
    EffectManager::DestroyInstance();
}

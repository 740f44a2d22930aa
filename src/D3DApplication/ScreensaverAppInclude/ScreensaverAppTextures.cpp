// The screensaver application's texture settings: it is the texture-size
// modifier of every map it loads, and its mip-level setting reaches the maps.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "Graphics/TexMap/TextureLoading.h"

void CScreensaverApp::PublishTextureSizeModifier()
{
    Map::SetTextureSizeModifier(this);
}

void CScreensaverApp::SetMapMipLevels(unsigned levels)
{
    ::SetMapMipLevels(levels);
}

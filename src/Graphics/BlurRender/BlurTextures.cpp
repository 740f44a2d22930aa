// Holding and giving back the blur passes' managed textures.
#include "Graphics/BlurRender/BlurTextures.h"

#include "Graphics/ManagedTexture.h"

namespace {

// Out of line, so the compiler releases through the reference count's own
// pointer rather than guessing the object's layout (a false -Wfree-nonheap-object).
__attribute__((noinline)) void ReleaseReference(RefCounter* object)
{
    object->Release();
}

} // namespace

CManagedTexture* MakeBlurTarget(UINT width, UINT height, D3DFORMAT format)
{
    CManagedTexture* texture = new CManagedTexture(width, height, 1, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    texture->AddRef();
    return texture;
}

void ReleaseBlurTexture(CManagedTexture*& texture)
{
    if (texture) ReleaseReference(texture);
    texture = nullptr;
}

// The published active camera view.
#include "Graphics/TexMap/ActiveCameraView.h"

namespace {
const D3DXMATRIX* ActiveView = nullptr;
}

void SetActiveCameraView(const D3DXMATRIX* view)
{
    ActiveView = view;
}

const D3DXMATRIX* GetActiveCameraView()
{
    return ActiveView;
}

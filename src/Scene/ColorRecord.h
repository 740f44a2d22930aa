// The colour of a scene-file record as Direct3D takes it.
#pragma once

#include <d3d9.h>

#include "Scene.pb/Scene.pb.h"

inline D3DCOLORVALUE ToColor(const ScenePack::Color& color)
{
    return D3DCOLORVALUE {color.r(), color.g(), color.b(), color.a()};
}

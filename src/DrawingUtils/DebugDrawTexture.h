// A texture drawn over the screen where tuning values place it.
#pragma once

#include <string>

struct IDirect3DTexture9;
class TuningControl;

// Draws the texture over the screen when "<prefix>.Enable" is set, placed by
// "<prefix>.X", ".Y", ".Width", ".Height" and faded by ".Alpha".
void DebugDrawTexture(TuningControl* pTuning, IDirect3DTexture9* pTexture, const std::string& strPrefix);

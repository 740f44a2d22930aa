// What a woodland feature gets of the application for a step: the device, the two scenes, the graphics quality the
// scene loads at, the tuning values and the application's clock. The application makes it afresh for every step.
#pragma once

#include <d3d9.h>

#include <cstdint>

class CTimer;
class Glow;
class Scene;
class TuningControl;

struct WoodlandContext {
    IDirect3DDevice9* device;
    Scene* mainScene;
    // The scene the bat flock flies over.
    Scene* unitsScene;
    // The stored setting held to 0..4.
    uint32_t graphicsQuality;
    // The setting as stored (its integer, else 0).
    int storedGraphicsQuality;
    TuningControl& tuning;
    // The glow pass to register with; null while the glow is off.
    Glow* glow;
    // A frame's step reads its frame time here.
    CTimer& clock;
};

// What a woodland feature gets of the application for a step: the device and its caps, the two scenes, the graphics
// quality the scene loads at, the display's aspect ratio, the settings, the tuning values and the fog values they
// share, the application's clock and the shell's sounds: what the application holds for more than one feature, or
// owns as the shell. A feature's own state is its object's. The application makes it afresh for every step.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <functional>

class CSettingsTree;
class CTimer;
struct FogValues;
class GeomObject;
class Glow;
class Scene;
class SoundObject;
class TuningControl;

struct WoodlandContext {
    IDirect3DDevice9* device;
    const D3DCAPS9& caps;
    Scene* mainScene;
    // The scene the bat flock flies over.
    Scene* unitsScene;
    // The stored setting held to 0..4.
    uint32_t graphicsQuality;
    // The setting as stored (its integer, else 0).
    int storedGraphicsQuality;
    // Width over height of the display the scene is drawn on.
    float aspectRatio;
    CSettingsTree& settings;
    TuningControl& tuning;
    // Looked up in the tuning values already.
    const FogValues& fog;
    // The glow pass to register with; null while the glow is off.
    Glow* glow;
    // The glow object the benchmark's glow view holds the camera on; null outside that view.
    GeomObject* benchGlowAim;
    // A frame's step reads its frame time here.
    CTimer& clock;
    // Whether the shell's sound started; without it nothing is loaded or played.
    bool soundsReady;
    // A sound of the program's resources, kept and released by the shell's sounds; never null.
    std::function<SoundObject*(const char* name, bool positional, bool frequencyControl)> loadSound;
};

// The set-up, per-frame and tuning steps of the woodland's later components (glow, grass, rotating
// water, fog objects, sun rays) do nothing yet: the work that builds each component replaces its part of
// this file. Scene loading and the frame already call them in their places.
#include "VelmoraApp.h"

void CVelmoraApp::InitGlow() { }
void CVelmoraApp::InitGrass() { }
void CVelmoraApp::InitRotationObjects() { }
void CVelmoraApp::InitFogObjects() { }
void CVelmoraApp::InitRays() { }
void CVelmoraApp::RenderGrass() { }
void CVelmoraApp::RenderRays() { }
void CVelmoraApp::ApplyGrassRenderSettings() { }
void CVelmoraApp::RecreateGrass() { }
void CVelmoraApp::ApplyRotationSpeeds() { }
void CVelmoraApp::ApplyRaysSettings() { }

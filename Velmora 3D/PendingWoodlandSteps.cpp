// The set-up, per-frame and tuning steps of the woodland's later components (boids, glow, grass, leaves, rotating
// water, fog objects, sun rays, leaf fall) do nothing yet: the work that builds each component replaces its part of
// this file. Scene loading and the frame already call them in their places.
#include "VelmoraApp.h"

void CVelmoraApp::InitBoids() { }
void CVelmoraApp::InitGlow() { }
void CVelmoraApp::InitLeaves() { }
void CVelmoraApp::InitRotationObjects() { }
void CVelmoraApp::InitFogObjects() { }
void CVelmoraApp::InitRays() { }
void CVelmoraApp::InitLeafFall() { }
void CVelmoraApp::UpdateBoids() { }
void CVelmoraApp::UpdateLeafFall() { }
void CVelmoraApp::RenderLeaves() { }
void CVelmoraApp::RenderRays() { }
void CVelmoraApp::LinkLeavesSettings() { }
void CVelmoraApp::ApplyRotationSpeeds() { }
void CVelmoraApp::ApplyBoidsSettings() { }
void CVelmoraApp::ApplyRaysSettings() { }
void CVelmoraApp::ApplyLeafFallSettings() { }

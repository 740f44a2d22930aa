// The set-up, per-frame and tuning steps of the woodland's grass do nothing yet: the work that builds it replaces
// this file. Scene loading and the frame already call them in their places.
#include "VelmoraApp.h"

void CVelmoraApp::InitGrass() { }
void CVelmoraApp::RenderGrass() { }
void CVelmoraApp::ApplyGrassRenderSettings() { }
void CVelmoraApp::RecreateGrass() { }

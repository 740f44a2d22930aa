// The console's edits: the first prefix the edited value's name begins with chooses the set-up step to run again.
#include "App/VelmoraApp.h"

namespace {

// Turns a console edit into a fresh run of the set-up step it affects. The base class gets the
// name and value first; then a chain of case-sensitive prefix tests runs, and the first hit ends
// it. A name that fits no prefix triggers nothing further.
bool BeginsWith(const std::string& name, const char* prefix)
{
    return name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

void CVelmoraApp::OnValueChanged(const std::string& name, float& value)
{
    CScreensaverApp::OnValueChanged(name, value);
    if (BeginsWith(name, "Camera")) {
        m_CameraSwitcher.Init(m_TuningControl);
    } else if (BeginsWith(name, "Light.")) {
        LinkLightSettings();
    } else if (BeginsWith(name, "Leaves")) {
        LinkLeavesSettings();
    } else if (BeginsWith(name, "Grass")) {
        ApplyGrassRenderSettings();
        // Grass.Generation values get both steps, the render settings first.
        if (BeginsWith(name, "Grass.Generation")) RecreateGrass();
    } else if (BeginsWith(name, "Fog")) {
        // Fog values reach both the grass and the leaves, so both are applied again.
        ApplyGrassRenderSettings();
        LinkLeavesSettings();
    } else if (BeginsWith(name, "RotationObjects")) {
        ApplyRotationSpeeds();
    } else if (BeginsWith(name, "Boids")) {
        ApplyBoidsSettings();
    } else if (BeginsWith(name, "Rays")) {
        ApplyRaysSettings();
    } else if (BeginsWith(name, "LeafFall")) {
        ApplyLeafFallSettings();
    } else if (BeginsWith(name, "Sounds")) {
        ApplySoundSettings();
    }
}

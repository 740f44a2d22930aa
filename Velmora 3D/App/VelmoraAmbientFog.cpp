// Ambient control and fog: listed geometry objects take their ambient colour from the "Ambient." values, and every
// frame the "Fog." values become the device's fog.
#include "App/VelmoraApp.h"

#include "Woodland/ColorChannels.h"
#include "Woodland/FogModeValue.h"
#include "Woodland/NamePatternList.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "DrawingUtils/FogParameters.h"
#include "Utils/EngineUtils.h"
#include "Utils/Log.h"

namespace {

const char kAmbientListFile[] = "custom_ambient_objects.txt";

// The lines of the last list file read; kept between calls so reading allocates little.
std::vector<std::string>& ListLines()
{
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

std::vector<GeomObject*> CVelmoraApp::GetListedGeomObjects(const std::string& listFile, Scene* scene)
{
    std::vector<std::string>& lines = ListLines();
    lines.clear();
    ReadStringsFile(listFile, lines);
    if (!scene) return {};
    return MatchListedGeomObjects(lines, listFile, *scene);
}

void CVelmoraApp::InitAmbientControl(const std::vector<Scene*>& scenes)
{
    m_FrameValues.Bind(m_TuningControl);
    for (Scene* scene : scenes) {
        for (GeomObject* object : GetListedGeomObjects(kAmbientListFile, scene)) {
            m_FrameValues.ambient.Bind(
                    [object](float r, float g, float b) { object->SetAmbient(RoundedColor(r, g, b)); });
        }
    }
}

void CVelmoraApp::ApplyFogValues(const std::string& prefix)
{
    const DeviceFogValues& values = m_DeviceFogValues.For(m_TuningControl, prefix);
    FogParameters fog;
    fog.color = TruncatedColor(values.color.R(), values.color.G(), values.color.B());
    fog.mode = FogModeFromValue(values.mode.Get());
    fog.rangeFog = false;
    fog.density = values.density.Get();
    fog.start = values.linearStart.Get();
    fog.end = values.linearEnd.Get();
    fog.Apply();
}

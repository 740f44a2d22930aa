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
    for (Scene* scene : scenes) {
        for (GeomObject* object : GetListedGeomObjects(kAmbientListFile, scene)) {
            m_TuningControl.BindValue3("Ambient.r", "Ambient.g", "Ambient.b",
                    [object](float r, float g, float b) { object->SetAmbient(RoundedColor(r, g, b)); });
        }
    }
}

void CVelmoraApp::ApplyFogValues(const std::string& prefix)
{
    FogParameters fog;
    fog.color = TruncatedColor(*m_TuningControl.GetValuePtr(prefix + "ColorR"),
            *m_TuningControl.GetValuePtr(prefix + "ColorG"), *m_TuningControl.GetValuePtr(prefix + "ColorB"));
    fog.mode = FogModeFromValue(*m_TuningControl.GetValuePtr(prefix + "Mode"));
    fog.rangeFog = false;
    fog.density = *m_TuningControl.GetValuePtr(prefix + "Density");
    fog.start = *m_TuningControl.GetValuePtr(prefix + "LinearStart");
    fog.end = *m_TuningControl.GetValuePtr(prefix + "LinearEnd");
    fog.Apply();
}

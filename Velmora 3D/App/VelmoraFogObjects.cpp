// The objects that are drawn without fog: the sun's billboards, the sky dome and any ship stay clear however thick
// the fog is.
#include "App/VelmoraApp.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

void CVelmoraApp::InitFogObjects()
{
    if (!m_pMainScene) return;
    for (const char* name : {"bb_Sun01", "bb_Sun02", "Sky01"}) ExcludeFromFog(m_pMainScene, name);
    for (GeomObject* object : m_pMainScene->GetGeomObjectsMatching("Ship.*")) object->SetFogEnable(0);
}

void CVelmoraApp::ExcludeFromFog(Scene* scene, const std::string& name)
{
    GeomObject* object = scene ? scene->GetGeomObject(name) : nullptr;
    if (object) object->SetFogEnable(0);
}

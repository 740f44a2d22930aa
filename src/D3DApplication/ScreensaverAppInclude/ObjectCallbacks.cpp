// The shell's per-object callbacks for the scene's pattern walks.
#include "D3DApplication/ScreensaverAppInclude/ObjectCallbacks.h"

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"

namespace {

// Gives null for a null object or another type, so callers need one test only. The type is
// compared first because static_cast checks nothing itself.
GeomObject* AsGeomObject(Object* object)
{
    return object && object->GetType() == Object::GeomObjectType ? static_cast<GeomObject*>(object) : nullptr;
}

} // namespace

void ShowObjectCallback(Object* object, intptr_t)
{
    if (GeomObject* geom = AsGeomObject(object)) geom->SetVisible(true, true);
}

void HideObjectCallback(Object* object, intptr_t)
{
    if (GeomObject* geom = AsGeomObject(object)) geom->SetVisible(false, true);
}

void SetCameraAspectCallback(Object* object, intptr_t aspect)
{
    // The integer carries the address of a float, not the ratio itself, so that float must stay
    // alive for the whole walk; 0 means none was given and leaves the camera as it is.
    if (!object || object->GetType() != Object::CameraType || !aspect) return;
    static_cast<Camera*>(object)->SetAspectRatio(*reinterpret_cast<const float*>(aspect));
}

void ClearObjectFlagCallback(Object* object, intptr_t)
{
    if (GeomObject* geom = AsGeomObject(object)) geom->SetOccludable(false);
}

void SetMaterialFlagCallback(Object* object, intptr_t)
{
    if (GeomObject* geom = AsGeomObject(object)) geom->SetPartsMaterialFlag(true);
}

void ClearMaterialFlagCallback(Object* object, intptr_t)
{
    if (GeomObject* geom = AsGeomObject(object)) geom->SetPartsMaterialFlag(false);
}

// GeomObject: construction from the file record and visibility.
#include "Scene/GeomObject.h"

#include "Scene.pb/Scene.pb.h"

GeomObject::GeomObject(const ScenePack::GeomObject& record, Scene* scene) : Object(record.object()), m_pScene(scene) { }

GeomObject::GeomObject(const std::string& name) : Object(name) { }

void GeomObject::SetVisible(bool visible, bool recursive)
{
    m_bVisible = visible;
    if (!recursive) return;
    for (Object* child : GetChildren())
        if (child->GetType() == GeomObjectType) static_cast<GeomObject*>(child)->SetVisible(visible, true);
}

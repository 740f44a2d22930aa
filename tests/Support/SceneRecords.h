// Small builders of scene-file records for the scene tests.
#pragma once

#include <d3dx9math.h>

#include <initializer_list>
#include <string>

#include "Scene.pb/Scene.pb.h"

namespace SceneRecords {

// Fills protobuf scene records in place, in objects that the caller owns. Matrices go through
// SetMatrix, which empties the list before adding the sixteen floats, so a second call replaces
// rather than extends. AddFrame appends instead, so the Fill functions expect a fresh record:
// filling one twice would leave two frames at time 0. A parent name is set only when it is not
// empty, which leaves the field of a root object unset.
inline void SetMatrix(ScenePack::Matrix* record, const D3DXMATRIX& m)
{
    record->clear_values();
    // D3DXMATRIX is indexed row by row, so a translation lands in values 12 to 14.
    for (int i = 0; i < 16; ++i) record->add_values(m[i]);
}

inline D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

inline void AddFrame(ScenePack::ObjectProperties* object, int timeMs, const D3DXMATRIX& m)
{
    ScenePack::MatrixFrame* frame = object->add_matrixframe();
    frame->set_time(timeMs);
    SetMatrix(frame->mutable_matrix(), m);
}

// An object record with frames at the given times, translated along x by the
// frame's index times 10.
inline ScenePack::ObjectProperties Track(const std::string& name, std::initializer_list<int> times, int endMs)
{
    ScenePack::ObjectProperties object;
    object.set_name(name);
    object.set_animtimeend(endMs);
    int index = 0;
    // Frames are added in the order of the list, unsorted: times {0, 500, 1000} give x = 0, 10 and
    // 20.
    for (int t : times) AddFrame(&object, t, Translation(10.0f * float(index++), 0.0f, 0.0f));
    return object;
}

inline void SetColor(ScenePack::Color* c, float r, float g, float b, float a)
{
    c->set_r(r);
    c->set_g(g);
    c->set_b(b);
    c->set_a(a);
}

inline void FillLight(ScenePack::Light* light, const std::string& name, ScenePack::Light::Type type,
        const D3DXMATRIX& m, const std::string& parent = std::string())
{
    light->mutable_object()->set_name(name);
    if (!parent.empty()) light->mutable_object()->set_parentname(parent);
    AddFrame(light->mutable_object(), 0, m);
    light->set_type(type);
    SetColor(light->mutable_diffuse(), 1.0f, 0.5f, 0.25f, 1.0f);
    SetColor(light->mutable_specular(), 0.5f, 0.5f, 0.5f, 1.0f);
    SetColor(light->mutable_ambient(), 0.1f, 0.1f, 0.1f, 1.0f);
    light->set_range(250.0f);
    light->set_falloff(1.0f);
    light->set_attenconst(1.0f);
    light->set_attenlinear(0.01f);
    light->set_attenquad(0.001f);
    light->set_theta(0.5f);
    light->set_phi(0.8f);
}

inline void FillCamera(ScenePack::Camera* camera, const std::string& name, const D3DXMATRIX& world,
        const D3DXMATRIX& projection, const std::string& parent = std::string())
{
    camera->mutable_object()->set_name(name);
    if (!parent.empty()) camera->mutable_object()->set_parentname(parent);
    AddFrame(camera->mutable_object(), 0, world);
    // The world matrix becomes a frame at time 0, while the projection is stored as a single
    // matrix without a time.
    SetMatrix(camera->mutable_projectionmatrix(), projection);
}

inline void FillGeomObject(ScenePack::GeomObject* geom, const std::string& name, const D3DXMATRIX& m,
        const std::string& parent = std::string())
{
    geom->mutable_object()->set_name(name);
    if (!parent.empty()) geom->mutable_object()->set_parentname(parent);
    AddFrame(geom->mutable_object(), 0, m);
}

} // namespace SceneRecords

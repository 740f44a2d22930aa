// A scene file built in code for the tests that load one on a real device: flat-coloured materials, objects holding
// MeshRecords' meshes, lights and cameras, each a record of the file as the scene loader reads it.
#pragma once

#include "MeshRecords.h"
#include "SceneRecords.h"

#include <d3dx9math.h>

#include <string>
#include <vector>

#include "Scene.pb/Scene.pb.h"

namespace SceneFile {

// An opaque colour.
struct Colour {
    float r, g, b;
};

inline void SetColour(ScenePack::Color* record, Colour colour)
{
    SceneRecords::SetColor(record, colour.r, colour.g, colour.b, 1.0f);
}

// A material without maps, two-sided, of power 0, with black ambient and specular colours: without lights it draws
// its emissive colour.
inline ScenePack::Material* AddMaterial(
        ScenePack::Scene* file, const std::string& name, Colour diffuse, Colour emissive)
{
    ScenePack::Material* material = file->add_material();
    material->set_name(name);
    SetColour(material->mutable_diffuse(), diffuse);
    SetColour(material->mutable_ambient(), {0.0f, 0.0f, 0.0f});
    SetColour(material->mutable_specular(), {0.0f, 0.0f, 0.0f});
    SetColour(material->mutable_emissive(), emissive);
    material->set_power(0.0f);
    material->set_twosided(true);
    return material;
}

// A geometry object placed by `local` (under `parent` when one is named) holding the meshes; without any, a dummy.
inline ScenePack::GeomObject* AddObject(ScenePack::Scene* file, const std::string& name, const D3DXMATRIX& local,
        const std::vector<ScenePack::Mesh>& meshes, const std::string& parent = std::string())
{
    std::vector<std::vector<ScenePack::Mesh>> frames;
    if (!meshes.empty()) frames.push_back(meshes);
    ScenePack::GeomObject* object = file->add_geomobject();
    *object = MeshRecords::ObjectRecord(name, local, frames);
    if (!parent.empty()) object->mutable_object()->set_parentname(parent);
    return object;
}

// A light at `world` with its diffuse colour, black specular and ambient colours, its range and a constant
// attenuation of 1.
inline ScenePack::Light* AddLight(ScenePack::Scene* file, const std::string& name, ScenePack::Light::Type type,
        const D3DXMATRIX& world, Colour diffuse, float range)
{
    ScenePack::Light* light = file->add_light();
    light->mutable_object()->set_name(name);
    SceneRecords::AddFrame(light->mutable_object(), 0, world);
    light->set_type(type);
    SetColour(light->mutable_diffuse(), diffuse);
    SetColour(light->mutable_specular(), {0.0f, 0.0f, 0.0f});
    SetColour(light->mutable_ambient(), {0.0f, 0.0f, 0.0f});
    light->set_range(range);
    light->set_attenconst(1.0f);
    return light;
}

// A camera at `world` seeing through a square perspective of 90 degrees from `nearPlane` to `farPlane`.
inline ScenePack::Camera* AddCamera(
        ScenePack::Scene* file, const std::string& name, const D3DXMATRIX& world, float nearPlane, float farPlane)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 1.0f, nearPlane, farPlane);
    ScenePack::Camera* camera = file->add_camera();
    SceneRecords::FillCamera(camera, name, world, projection);
    return camera;
}

} // namespace SceneFile

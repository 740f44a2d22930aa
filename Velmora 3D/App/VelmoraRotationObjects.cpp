// The fountain's water discs turn about their own Z axis, each at the speed of its "RotationObjects." value.
#include "App/VelmoraApp.h"

#include "Scene/GeomObject.h"
#include "Scene/RotationModifier.h"
#include "Scene/Scene.h"

namespace {

const char* const kWaterObjects[]
        = {"Fontan_flat_water01", "Fontan_flat_water02", "Fontan_flat_water03", "Fontan_flat_water04"};

} // namespace

void CVelmoraApp::InitRotationObjects()
{
    for (const char* name : kWaterObjects) AddRotationObject(name);
    ApplyRotationSpeeds();
}

void CVelmoraApp::AddRotationObject(const std::string& name)
{
    GeomObject* object = m_pMainScene ? m_pMainScene->GetGeomObject(name) : nullptr;
    if (!object) return;
    // Lives as long as the object: the scene keeps running the modifier until the process ends.
    CRotationModifier* modifier = new CRotationModifier();
    object->AddModifier(modifier);
    modifier->SetAxis(CRotationModifier::AxisZ);
    modifier->SetSpeed(D3DX_PI);
    modifier->SetMode(CRotationModifier::ModeOwnAxis);
    m_RotationObjects.emplace_back(object, modifier);
}

void CVelmoraApp::ApplyRotationSpeeds()
{
    for (const auto& entry : m_RotationObjects) {
        const float degrees = m_RotationValues.For(m_TuningControl, entry.first->GetName()).speed.Get();
        entry.second->SetSpeed(degrees * D3DX_PI / 180.0f);
    }
}

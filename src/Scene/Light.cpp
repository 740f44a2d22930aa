// Light: construction from the scene file's light record and the per-frame
// position and direction.
#include "Scene/Light.h"

#include <cstring>

#include "Graphics/ResourceManager.h"
#include "Scene.pb/Scene.pb.h"
#include "Scene/ColorRecord.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"

// Turns a scene file's light record into a Direct3D light and keeps it in step with the object's
// world matrix. Construction copies colours and type-specific fields and collects the excluded
// object names; the light starts disabled. Once enabled, each world matrix update refreshes its
// position and direction.
Light::Light(const ScenePack::Light& record) : Object(record.object()), m_pResourceManager(CResourceManager::Instance())
{
    // Fields that the record's type doesn't set stay zero, such as the cone angles of a point
    // light.
    std::memset(&m_Light, 0, sizeof(m_Light));
    m_Light.Diffuse = ToColor(record.diffuse());
    m_Light.Specular = ToColor(record.specular());
    m_Light.Ambient = ToColor(record.ambient());
    switch (record.type()) {
    // A spot light sets its cone here, then shares the point light's attenuation and range.
    case ScenePack::Light::SPOT:
        m_Light.Falloff = record.falloff();
        m_Light.Theta = record.theta();
        m_Light.Phi = record.phi();
        [[fallthrough]];
    case ScenePack::Light::POINT:
        m_Light.Type = record.type() == ScenePack::Light::SPOT ? D3DLIGHT_SPOT : D3DLIGHT_POINT;
        m_Light.Attenuation0 = record.attenconst();
        m_Light.Attenuation1 = record.attenlinear();
        m_Light.Attenuation2 = record.attenquad();
        m_Light.Range = record.range();
        m_fEffectiveRange = record.range();
        break;
    case ScenePack::Light::DIRECTIONAL: m_Light.Type = D3DLIGHT_DIRECTIONAL; break;
    default: break;
    }
    const int names = record.excludedobject_size();
    if (names > kMaxExcludedNames)
        CLogMessageBudget::Log("Light \"%s\": %d excluded object names, the first %d kept\n", GetName().c_str(), names,
                kMaxExcludedNames);
    for (int i = 0; i < names && i < kMaxExcludedNames; ++i) m_ExcludedObjects.insert(record.excludedobject(i));
}

void Light::UpdateWorldMatrix(const D3DXMATRIX& parentWorld)
{
    // Returns before the base class call, so a disabled light's world matrix isn't refreshed
    // either.
    if (!m_bEnabled) return;
    Object::UpdateWorldMatrix(parentWorld);
    m_Light.Position = D3DVECTOR {m_World._41, m_World._42, m_World._43};
    // The direction is the negated third row: an identity matrix gives (0, 0, -1).
    m_Light.Direction = D3DVECTOR {-m_World._31, -m_World._32, -m_World._33};
}

void Light::EnableDeviceLight(bool enable)
{
    // A disabled light ignores both values of the flag, so switch its slot off before calling
    // Disable().
    if (m_bEnabled && m_nLightIndex >= 0 && m_nLightIndex < 8)
        m_pResourceManager->LightEnable(DWORD(m_nLightIndex), enable ? TRUE : FALSE);
}

void Light::SetAttenuation(float constant, float linear, float quadratic)
{
    m_Light.Attenuation0 = constant;
    m_Light.Attenuation1 = linear;
    m_Light.Attenuation2 = quadratic;
}

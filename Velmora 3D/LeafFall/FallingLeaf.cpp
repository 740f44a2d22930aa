// A falling leaf's start, its movement step and the tuning values that drive its three noise generators.
#include "LeafFall/FallingLeaf.h"

#include <cstdlib>

#include "LeafFall/LeafFall.h"
#include "LeafFall/LeafFallValues.h"
#include "Scene/GeomObject.h"
#include "Utils/NumericUtils.h"

namespace {

// Each generator starts somewhere else on its noise, so the leaves do not move in step (z drawn first, x last).
void RandomStartOffset(CNoiseCoord& noise)
{
    const float z = RandomFraction() * 200.0f - 100.0f;
    const float y = RandomFraction() * 200.0f - 100.0f;
    const float x = RandomFraction() * 200.0f - 100.0f;
    noise.SetStartOffset(x, y, z);
}

void BindNoise(
        const TuningControl::CVector<3>& strength, const TuningControl::CVector<3>& frequency, CNoiseCoord* noise)
{
    strength.Bind([noise](float x, float y, float z) { noise->SetStrength(x, y, z); });
    frequency.Bind([noise](float x, float y, float z) { noise->SetFrequency(x, y, z); });
}

} // namespace

FallingLeaf::FallingLeaf(LeafFall* owner, GeomObject* clone)
    : m_pObject(clone), m_pOwner(owner), m_Position(*clone->GetPosition())
{
    RandomStartOffset(m_DriftNoise);
    RandomStartOffset(m_Rotation);
    RandomStartOffset(m_Translation);
    m_pObject->AddModifier(&m_Rotation);
    m_pObject->AddModifier(&m_Translation);
    SetActive(false);
}

void FallingLeaf::SetActive(bool active)
{
    m_bActive = active;
    m_pObject->SetVisible(active, false);
}

void FallingLeaf::SetPosition(const D3DXVECTOR3& position)
{
    m_Position = position;
    const float scale = m_pOwner->GetScale();
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    m_pObject->SetLocalMatrix(scaling * translation);
    // A static object's world matrix is never rebuilt: the leaf must follow its new local matrix.
    if (m_pObject->IsStatic()) m_pObject->Invalidate();
}

void FallingLeaf::Start(const D3DXVECTOR3& position)
{
    SetPosition(position);
    SetActive(true);
    const float minSpeed = m_pOwner->GetMinSpeed();
    m_fSpeed = minSpeed + RandomFraction() * (m_pOwner->GetMaxSpeed() - minSpeed);
}

void FallingLeaf::Update(float dt)
{
    const D3DXVECTOR3 step = m_DriftNoise.Translate(m_pOwner->GetBaseFallDirection()) * (dt * m_fSpeed);
    D3DXVECTOR3 position = m_Position + step;
    if (position.z < 0.0f) SetActive(false);
    SetPosition(position);
}

void FallingLeaf::RegisterTuning(const LeafFallNoiseValues& values)
{
    BindNoise(values.driftStrength, values.driftFrequency, &m_DriftNoise);
    BindNoise(values.rotationStrength, values.rotationFrequency, &m_Rotation);
    BindNoise(values.translationStrength, values.translationFrequency, &m_Translation);
}

// The constant-speed rotation modifier.
#include "Scene/RotationModifier.h"

#include "Scene/Object.h"
#include "Utils/NumericUtils.h"

#include <cmath>

namespace {

// Turns an object by an angle that is read from the modifier's own clock, so the speed is set on
// the clock and Apply adds up nothing itself. Apply replaces the object's world matrix according
// to axis and mode.
constexpr float NegligibleSpeed = 1.1920929e-7f;
constexpr double FullTurn = 6.2831854820251465; // 2 pi as a float

} // namespace

CRotationModifier::CRotationModifier()
    : m_Timer(1.0f, RandomInRange(0.0f, 10000.0f), GetGlobalTimer())
{ }

void CRotationModifier::Apply(Object* object)
{
    if (m_bStopped || !object) return;
    // The angle is the whole turn so far, not a step, so the first two modes need a world matrix
    // that doesn't yet hold the previous turn. The remainder keeps the float precise after a long
    // run.
    m_dAngle = std::fmod(m_Timer.GetTime(), FullTurn);
    const float fAngle = static_cast<float>(m_dAngle);
    D3DXMATRIX rotation;
    switch (m_nAxis) {
    case AxisX: D3DXMatrixRotationX(&rotation, fAngle); break;
    case AxisY: D3DXMatrixRotationY(&rotation, fAngle); break;
    default: D3DXMatrixRotationZ(&rotation, fAngle); break;
    }
    D3DXMATRIX world;
    switch (m_nMode) {
    case ModeOwnAxis: world = rotation * object->GetWorldMatrix(); break;
    case ModeWorldAxis: world = object->GetWorldMatrix() * rotation; break;
    case ModeParentAxis: {
        D3DXMATRIX parent;
        if (object->GetParent())
            parent = object->GetParent()->GetWorldMatrix();
        else
            D3DXMatrixIdentity(&parent);
        // Without a parent the identity stands in, so the turn is about the world axis.
        world = object->GetLocalMatrix() * rotation * parent;
        break;
    }
    default: return;
    }
    object->SetWorldMatrix(world);
}

const std::string& CRotationModifier::GetName() const
{
    static const std::string Name = "Undefined";
    return Name;
}

void CRotationModifier::SetSpeed(float fSpeed)
{
    m_fSpeed = fSpeed;
    m_Timer.SetSpeed(fSpeed);
    // This also undoes an earlier Stop when the new speed is not negligible.
    m_bStopped = std::fabs(fSpeed) < NegligibleSpeed;
}

void CRotationModifier::SetAngle(float fAngle)
{
    // The clock already runs at the turning speed: its time is the angle.
    m_Timer.SetTime(fAngle);
}

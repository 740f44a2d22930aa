// Applying the noise generator's vector as rotation, translation or scale.
#include "Scene/NoiseModifiers.h"

#include "Scene/Object.h"

#include <cmath>

namespace {

constexpr float NegligibleAngle = 1.1920929e-7f;

D3DXMATRIX AxisRotation(float fAngle, D3DXMATRIX* (*rotate)(D3DXMATRIX*, FLOAT))
{
    D3DXMATRIX m;
    if (std::fabs(fAngle) <= NegligibleAngle)
        D3DXMatrixIdentity(&m);
    else
        rotate(&m, fAngle);
    return m;
}

} // namespace

void CNoiseRotation::Apply(Object* object)
{
    if (!object) return;
    SetPosition(*object->GetPosition());
    const D3DXVECTOR3 v = Evaluate();
    const D3DXMATRIX rx = AxisRotation(v.x, D3DXMatrixRotationX);
    const D3DXMATRIX ry = AxisRotation(v.y, D3DXMatrixRotationY);
    const D3DXMATRIX rz = AxisRotation(v.z, D3DXMatrixRotationZ);
    // Row vectors: the noise turns the object about its own axes.
    const D3DXMATRIX world = ry * rx * rz * object->GetWorldMatrix();
    object->SetWorldMatrix(world);
}

const std::string& CNoiseRotation::GetName() const
{
    static const std::string Name = "NoiseRotation";
    return Name;
}

void CNoiseTranslation::Apply(Object* object)
{
    if (!object) return;
    const D3DXVECTOR3 v = Evaluate();
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, v.x, v.y, v.z);
    const D3DXMATRIX world = object->GetWorldMatrix() * shift;
    object->SetWorldMatrix(world);
}

const std::string& CNoiseTranslation::GetName() const
{
    static const std::string Name = "NoiseTranslation";
    return Name;
}

void NoiseScaleModifier::Apply(Object* object)
{
    if (!object) return;
    const D3DXVECTOR3 v = Evaluate();
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, v.x, v.y, v.z);
    const D3DXMATRIX world = scale * object->GetWorldMatrix();
    object->SetWorldMatrix(world);
}

const std::string& NoiseScaleModifier::GetName() const
{
    static const std::string Name = "Undefined";
    return Name;
}

// Applying the noise generator's vector as rotation, translation or scale.
#include "Scene/NoiseModifiers.h"

#include "Scene/MatrixProduct.h"
#include "Scene/Object.h"

#include <cmath>
#include <cstring>

namespace {

// Turns each modifier's noise vector into a rotation, translation or scaling matrix and multiplies
// it into the object's world matrix. The side of the multiplication decides the space: on the left
// it acts along the object's own axes, on the right in world space. Rotation and translation keep
// their last matrix in a NoiseMatrix and rebuild it only when the noise changes.
constexpr float NegligibleAngle = 1.1920929e-7f;

// Angles are in radians; a negligible one gives the identity without calling the rotation
// function.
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

// The returned reference points at the stored matrix, so the next call with other noise changes
// what it shows.
template <class Make> const D3DXMATRIX& NoiseMatrix::For(const D3DXVECTOR3& v, Make make)
{
    if (!made || std::memcmp(&noise, &v, sizeof(v)) != 0) {
        make(v, &matrix);
        noise = v;
        made = true;
    }
    return matrix;
}

void CNoiseRotation::Apply(Object* object)
{
    if (!object) return;
    // Must come before Evaluate, which samples the noise at this position.
    SetPosition(*object->GetPosition());
    // Copied because Evaluate returns the vector shared by all generators.
    const D3DXVECTOR3 v = Evaluate();
    // Row vectors: the noise turns the object about its own axes, ry * rx * rz * world. The products inline
    // (Scene/MatrixProduct.h): the falling leaves run two of these modifiers each, twice a frame.
    const D3DXMATRIX& turn = m_Turn.For(v, [](const D3DXVECTOR3& angles, D3DXMATRIX* out) {
        const D3DXMATRIX rx = AxisRotation(angles.x, D3DXMatrixRotationX);
        const D3DXMATRIX ry = AxisRotation(angles.y, D3DXMatrixRotationY);
        const D3DXMATRIX rz = AxisRotation(angles.z, D3DXMatrixRotationZ);
        MultiplyMatrices(out, ry, rx);
        MultiplyMatrices(out, *out, rz);
    });
    D3DXMATRIX world;
    MultiplyMatrices(&world, turn, object->GetWorldMatrix());
    object->SetWorldMatrix(world);
}

// Object::FindModifier compares this text, so changing it breaks lookups by name.
const std::string& CNoiseRotation::GetName() const
{
    static const std::string Name = "NoiseRotation";
    return Name;
}

void CNoiseTranslation::Apply(Object* object)
{
    if (!object) return;
    const D3DXVECTOR3 v = Evaluate();
    const D3DXMATRIX& shift = m_Shift.For(
            v, [](const D3DXVECTOR3& by, D3DXMATRIX* out) { D3DXMatrixTranslation(out, by.x, by.y, by.z); });
    D3DXMATRIX world;
    // The shift stands on the right, so it moves the object along the world's axes whatever its
    // rotation.
    MultiplyMatrices(&world, object->GetWorldMatrix(), shift);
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
    // The scale stands on the left, so it leaves the object's world position unchanged.
    const D3DXMATRIX world = scale * object->GetWorldMatrix();
    object->SetWorldMatrix(world);
}

const std::string& NoiseScaleModifier::GetName() const
{
    static const std::string Name = "Undefined";
    return Name;
}

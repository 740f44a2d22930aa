// The transform and camera variables: the matrices, transposed for the shader
// constants except the inverse-transpose ones, and the eye position.
#include "Scene/Material/AutoVariableFrame.h"

namespace AutoVariables {

namespace {

// Fills matrix variables from the frame's world, view and projection transforms, plus the eye
// position from the scene's light source. Direct3D matrices here multiply row vectors, so they are
// transposed for shaders that expect the other layout.
void StoreTransposed(EffectVariable& variable, const D3DXMATRIX& matrix)
{
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &matrix);
    variable.SetMatrix(transposed);
}

D3DXMATRIX Inverse(const D3DXMATRIX& matrix)
{
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &matrix);
    return inverse;
}

} // namespace

bool UpdateTransform(EffectVariable& variable, int id, const Frame& frame)
{
    const D3DXMATRIX& world = frame.world;
    const D3DXMATRIX& view = frame.view;
    const D3DXMATRIX& projection = frame.projection;
    switch (id) {
    // With row vectors the leftmost matrix applies first: world, then view, then projection.
    case IdWorldViewProjection: StoreTransposed(variable, world * view * projection); return true;
    case IdViewProjection: StoreTransposed(variable, view * projection); return true;
    case IdWorldView: StoreTransposed(variable, world * view); return true;
    case IdWorld: StoreTransposed(variable, world); return true;
    case IdInverseWorld: StoreTransposed(variable, Inverse(world)); return true;
    // The inverse transpose, transposed once more for the shader, is the plain inverse, so no
    // transpose is needed.
    case IdInverseTransposeWorld: variable.SetMatrix(Inverse(world)); return true;
    case IdInverseTransposeWorldView: variable.SetMatrix(Inverse(world * view)); return true;
    case IdInverseTransposeView: variable.SetMatrix(Inverse(view)); return true;
    case IdProjection: StoreTransposed(variable, projection); return true;
    case IdView: StoreTransposed(variable, view); return true;
    case IdEyePosition: {
        D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
        // Resets to the origin on failure, whatever the call may have written to eye.
        if (!frame.lights->GetEyePosition(eye)) eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        variable.SetVector(eye.x, eye.y, eye.z, 0.0f);
        return true;
    }
    // False lets the caller try the next kind of variable.
    default: return false;
    }
}

} // namespace AutoVariables

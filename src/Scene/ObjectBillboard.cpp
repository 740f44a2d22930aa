// Object: billboards (turned toward the active camera each frame) and the
// debug view of an object (axes, name, animation path).
#include "Scene/Object.h"

#include "DrawingUtils/DebugInfo.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "DrawingUtils/DXUtilFrustum.h"
#include "Scene/GeometryUtils.h"

#include <cmath>

namespace {

// Normalises a vector in the XY plane; a zero vector stays zero rather than
// becoming NaN (camera straight above or at the object).
D3DXVECTOR3 FlatNormal(float x, float y)
{
    D3DXVECTOR3 v(x, y, 0.0f);
    if (x == 0.0f && y == 0.0f) return v;
    D3DXVec3Normalize(&v, &v);
    return v;
}

// Builds a matrix whose rows are the images of the local x, y and z axes, following Direct3D's
// row-vector convention.
D3DXMATRIX Rows(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    return D3DXMATRIX(a.x, a.y, a.z, 0.0f, b.x, b.y, b.z, 0.0f, c.x, c.y, c.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

// Replaces the facing of m_World and keeps its position. A current camera must be set, as it is
// used unchecked. The camera-up mode is tested first and so wins over the axial one.
void Object::ApplyBillboard()
{
    Camera* camera = s_pCurrentCamera;
    D3DXMATRIX inverse;
    if (m_bCameraUpBillboard) {
        const D3DXVECTOR3 p = *camera->GetPosition();
        const D3DXMATRIX& view = camera->GetViewMatrix();
        // The second column of a view matrix is the camera's up axis in world space.
        const D3DXVECTOR3 u(view._12, view._22, view._32);
        const D3DXVECTOR3 q = p + u * D3DXVec3Length(&p);
        // A world matrix that can't be inverted, such as one with zero scale, is left as it is.
        if (!D3DXMatrixInverse(&inverse, nullptr, &m_World)) return;
        D3DXVECTOR3 p2, q2;
        D3DXVec3TransformCoord(&p2, &p, &inverse);
        D3DXVec3TransformCoord(&q2, &q, &inverse);
        // Both points went through the same inverse, so subtracting them cancels the translation
        // and leaves the camera's up direction in the object's own space.
        D3DXVECTOR3 v = q2 - p2;
        D3DXVec3Normalize(&v, &v);
        // Only a turn about the local z axis is built. With v pointing along +y, a is (-1, 0) and
        // b is (0, -1), a half turn.
        const D3DXVECTOR3 a = FlatNormal(-v.y, v.x);
        const D3DXVECTOR3 b = FlatNormal(-a.y, a.x);
        const D3DXMATRIX r = Rows(a, b, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        // Multiplying on the left applies the turn in local space, before the object's own scale,
        // rotation and position.
        m_World = r * m_World;
    } else if (m_bAxialBillboard) {
        if (!D3DXMatrixInverse(&inverse, nullptr, &m_World)) return;
        // The camera's placement in the object's space; its translation row shows where the camera
        // stands.
        const D3DXMATRIX c = camera->GetWorldMatrix() * inverse;
        const D3DXVECTOR3 a = FlatNormal(c._41, c._42);
        // The flat direction to the camera turned by a right angle. For a camera at local (3, 4),
        // a is (0.6, 0.8) and b is (0.8, -0.6), so local y faces the camera while z stays fixed.
        const D3DXVECTOR3 b = FlatNormal(c._42, -c._41);
        const D3DXMATRIX r = Rows(b, a, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        m_World = r * m_World;
    } else {
        const D3DXVECTOR3 position(m_World._41, m_World._42, m_World._43);
        D3DXVECTOR3 d = *camera->GetPosition() - position;
        // An object exactly at the camera has no direction to face.
        if (D3DXVec3LengthSq(&d) == 0.0f) return;
        D3DXVec3Normalize(&d, &d);
        const D3DXVECTOR3 up = camera->GetUpVector();
        D3DXVECTOR3 c, u;
        // Two cross products give a right-angled basis: c is sideways to the line of sight, and u
        // is the camera's up made perpendicular to it.
        D3DXVec3Cross(&c, &d, &up);
        D3DXVec3Normalize(&c, &c);
        D3DXVec3Cross(&u, &c, &d);
        D3DXVec3Normalize(&u, &u);
        D3DXMATRIX translation, scale, rotation;
        // The old rotation is dropped; only scale and translation go into the new matrix.
        DecomposeMatrix(m_World, &translation, &scale, &rotation);
        m_World = Rows(c, d, u) * scale * translation;
    }
}

void Object::DrawDebugInfo()
{
    CDebugInfo* overlay = CDebugInfo::Instance();
    const D3DXVECTOR3 position(m_World._41, m_World._42, m_World._43);
    const D3DXCOLOR colors[3] = {D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(0, 1, 0, 1), D3DXCOLOR(0, 0, 1, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        D3DXVECTOR3 direction(m_World(axis, 0), m_World(axis, 1), m_World(axis, 2));
        // Normalised so the arrows are 10 units long whatever the object's scale.
        D3DXVec3Normalize(&direction, &direction);
        overlay->DrawArrow(position, position + direction * 10.0f, 0.05f, 0.01f, colors[axis]);
    }
    D3DXVECTOR3 screen;
    DXUtil::ProjectToScreen(&screen, position);
    // Without a device the size stays zero, the on-screen test below can't pass, and the name goes
    // to the border routine.
    D3DVIEWPORT9 viewport = {};
    if (IDirect3DDevice9* device = CResourceManager::Instance()->GetDevice()) device->GetViewport(&viewport);
    if (screen.z > 0.0f && screen.x >= 0.0f && screen.y >= 0.0f && screen.x < float(viewport.Width)
            && screen.y < float(viewport.Height))
        overlay->AddText(unsigned(screen.x), unsigned(screen.y), m_strName, D3DXCOLOR(1, 1, 1, 1), false);
    else
        DrawNameAtBorder(overlay, screen, viewport);
    if (m_pKeyMatrices->size() < 2) return;
    D3DXMATRIX parentWorld;
    // Key matrices are relative to the parent, so the path is drawn through the parent's world
    // matrix, or unchanged for an object without one.
    D3DXMatrixIdentity(&parentWorld);
    if (m_pParent) parentWorld = m_pParent->m_World;
    // The first line joins the object's present position to the first key.
    D3DXVECTOR3 previous = position;
    for (const D3DXMATRIX& key : *m_pKeyMatrices) {
        const D3DXVECTOR3 local(key._41, key._42, key._43);
        D3DXVECTOR3 point;
        D3DXVec3TransformCoord(&point, &local, &parentWorld);
        overlay->AddLine(previous, point, D3DXCOLOR(1, 1, 1, 0.5f));
        previous = point;
    }
}

void Object::DrawNameAtBorder(CDebugInfo* overlay, const D3DXVECTOR3& screen, const D3DVIEWPORT9& viewport) const
{
    Camera* camera = Camera::GetActive();
    if (!camera) return;
    const D3DXVECTOR3 eye = *camera->GetPosition();
    D3DXVECTOR3 toObject = D3DXVECTOR3(m_World._41, m_World._42, m_World._43) - eye;
    if (D3DXVec3LengthSq(&toObject) == 0.0f) return;
    D3DXVec3Normalize(&toObject, &toObject);

    // Height: the object's direction turned to the camera's heading and on to
    // the edge of the view keeps its elevation, and projects to the height the
    // name belongs at on the border.
    float viewYaw = 0.0f, objectYaw = 0.0f;
    DirectionToYawPitch(camera->GetViewDirection(), &viewYaw, nullptr);
    DirectionToYawPitch(toObject, &objectYaw, nullptr);
    D3DXMATRIX toHeading, toEdge;
    // A rotation about z leaves the z component alone, which is what preserves the elevation.
    D3DXMatrixRotationZ(&toHeading, viewYaw - objectYaw);
    D3DXMatrixRotationZ(&toEdge, camera->GetFOV() * camera->GetAspectRatio() * 0.5f);
    const D3DXMATRIX turn = toHeading * toEdge;
    D3DXVECTOR3 turned, edge;
    D3DXVec3TransformNormal(&turned, &toObject, &turn);
    // The distance only has to be positive: points along one ray from the eye project to the same
    // place.
    DXUtil::ProjectToScreen(&edge, eye + turned * 1000.0f);
    const float height = float(viewport.Height);
    // fmax and fmin also return the other operand for a NaN, so the height stays usable.
    const float y = std::fmin(std::fmax(edge.y, 0.0f), height);
    // A line that would run past the bottom switches its alignment: with height 600 and line
    // height 16, y = 590 gives 606 and so 1.
    const float alignY = y + float(overlay->GetLineHeight()) > height ? 1.0f : 0.0f;

    // Side: the border the object lies beyond; behind the camera the sides swap.
    const float width = float(viewport.Width), textWidth = float(overlay->GetTextWidth(m_strName));
    // Kept as it is when neither case applies, as for an object directly above or below the view.
    float x = screen.x;
    if ((x + textWidth > width && screen.z > 0.0f) || (x < width / 2 && screen.z < 0.0f))
        x = width - textWidth;
    else if ((x < 0.0f && screen.z > 0.0f) || (x >= width / 2 && screen.z < 0.0f))
        x = 0.0f;
    // Text wider than the viewport makes x negative, and converting a negative float to unsigned
    // is undefined.
    overlay->AddTextAligned(unsigned(std::fmax(x, 0.0f)), unsigned(y), 0.0f, alignY, m_strName,
            D3DXCOLOR(1.0f, 0.7f, 0.7f, 1.0f), true);
}

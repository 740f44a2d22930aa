// Camera: projection parameters, the view matrix, activation and the frustum.
#include "Scene/Camera.h"

#include <cmath>

#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/ActiveCameraView.h"
#include "Scene/FrustumMath.h"
#include "Scene/ObjectInformation.h"
#include "Scene.pb/Scene.pb.h"

namespace {

// Durations below this count as no animation, which keeps AdvanceFOV from dividing by a time of
// about zero.
const float kEpsilon = 1.1920929e-7f;

} // namespace

Camera* Camera::s_pActive = nullptr;
// Held as values, so the planes last published stay readable after ClearActiveCamera has reset the
// pointer.
D3DXPLANE Camera::s_ActivePlanes[6];

// Recovers the parameters from the stored matrix and then rebuilds the projection from them, so
// that later setters can change one value and keep the rest.
Camera::Camera(const ScenePack::Camera& record) : Object(record.object()), m_FOVClock(-1.0f, 0.0f, GetGlobalTimer())
{
    SetDefaults();
    D3DXMATRIX p;
    ReadMatrixRecord(record.projectionmatrix(), &p);
    m_fAspect = p._22 / p._11;
    // An orthographic matrix has 1 in _44, a perspective one 0. Near 1 and far 3 give _33 = 0.5
    // and _43 = -0.5, from which near = 0.5 / 0.5 = 1 and far = 2 + 1 = 3.
    if (p._44 > 0.0f) {
        m_bOrthographic = true;
        m_fOrthoHeight = 2.0f / p._22;
        m_fOrthoWidth = 2.0f / p._11;
        m_fNear = -p._43 / p._33;
        m_fFar = 1.0f / p._33 + m_fNear;
    } else {
        // Near 1 and far 2 give _33 = 2 and _43 = -2, so far = -2 / (1 - 2) = 2 and near = (1 -
        // 0.5) * 2 = 1. Far must come first because near is scaled from it.
        m_fFar = p._43 / (1.0f - p._33);
        m_fNear = (1.0f - 1.0f / p._33) * m_fFar;
    }
    m_fFOV = 2.0f * std::atan(1.0f / p._22);
    UpdateProjection();
}

Camera::Camera(const std::string& name) : Object(name), m_FOVClock(-1.0f, 0.0f, GetGlobalTimer())
{
    SetDefaults();
    UpdateProjection();
}

// The copy shares the source's target object and takes over its view and projection as last built.
// It does not become the active camera.
Camera::Camera(const Camera& source, const std::string& name)
    : Object(source, name), m_pTarget(source.m_pTarget), m_TargetPoint(source.m_TargetPoint),
      m_bUseTargetPoint(source.m_bUseTargetPoint), m_fLockedHeight(source.m_fLockedHeight),
      m_bHeightLock(source.m_bHeightLock), m_bHeightCaptured(source.m_bHeightCaptured),
      m_bReflection(source.m_bReflection), m_bOrthographic(source.m_bOrthographic), m_Mirror(source.m_Mirror),
      m_Reflection(source.m_Reflection), m_Projection(source.m_Projection), m_View(source.m_View), m_Up(source.m_Up),
      m_Right(source.m_Right), m_fFOV(source.m_fFOV), m_fFOVTime(source.m_fFOVTime), m_FOVClock(source.m_FOVClock),
      m_fFOVTarget(source.m_fFOVTarget), m_fFOVStart(source.m_fFOVStart), m_fNear(source.m_fNear),
      m_fFar(source.m_fFar), m_fAspect(source.m_fAspect), m_bSwapYZ(source.m_bSwapYZ), m_bDragging(source.m_bDragging),
      m_bHorizontalFOV(source.m_bHorizontalFOV), m_fOrthoWidth(source.m_fOrthoWidth),
      m_fOrthoHeight(source.m_fOrthoHeight)
{
    for (int i = 0; i < 6; ++i) m_Planes[i] = source.m_Planes[i];
    m_DragOrigin[0] = source.m_DragOrigin[0];
    m_DragOrigin[1] = source.m_DragOrigin[1];
}

Camera::~Camera()
{
    ClearActiveCamera(this);
    if (GetCurrentCamera() == this) SetCurrentCamera(nullptr);
    if (ObjectInformationView* view = ObjectInformationView::PeekInstance()) view->ForgetCamera(this);
}

// Gives values to the matrices and planes, which have no initialisers in the class. The default
// reflection plane is the world floor, Z = 0.
void Camera::SetDefaults()
{
    D3DXMatrixScaling(&m_Mirror, 1.0f, -1.0f, 1.0f);
    const D3DXPLANE floor(0.0f, 0.0f, 1.0f, 0.0f);
    D3DXMatrixReflect(&m_Reflection, &floor);
    D3DXMatrixIdentity(&m_View);
    D3DXMatrixIdentity(&m_Projection);
    for (D3DXPLANE& plane : m_Planes) plane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
}

void Camera::ClearActiveCamera(const Camera* camera)
{
    // A camera that is not the active one changes nothing here, so each destructor can call this
    // unconditionally.
    if (s_pActive == camera) {
        s_pActive = nullptr;
        SetActiveViewCamera(nullptr);
    }
}

const D3DXVECTOR3* Camera::GetPosition() const
{
    if (!m_bSwapYZ) return Object::GetPosition();
    // The buffer is shared by all cameras that exchange Y and Z: copy the result before asking
    // another one.
    static D3DXVECTOR3 s_Swapped;
    s_Swapped = D3DXVECTOR3(m_World._41, m_World._43, m_World._42);
    return &s_Swapped;
}

// Takes coordinates in the order GetPosition answers them, so with the exchange on, the caller's y
// goes to the local Z.
void Camera::SetPosition(float x, float y, float z)
{
    if (m_bSwapYZ)
        SetLocalPosition(x, z, y);
    else
        SetLocalPosition(x, y, z);
    UpdateHierarchy();
}

void Camera::SetFOV(float radians)
{
    m_fFOV = radians;
    UpdateProjection();
}

void Camera::SetNearPlane(float nearPlane)
{
    m_fNear = nearPlane;
    UpdateProjection();
}

void Camera::SetFarPlane(float farPlane)
{
    m_fFar = farPlane;
    UpdateProjection();
}

void Camera::SetAspectRatio(float aspect)
{
    m_fAspect = aspect;
    UpdateProjection();
}

// The size is stored for either kind of camera but enters the matrix only for an orthographic one,
// a kind fixed at construction.
void Camera::SetOrthoSize(float width, float height)
{
    m_fOrthoWidth = width;
    m_fOrthoHeight = height;
    UpdateProjection();
}

void Camera::SetHorizontalFOV(bool horizontal)
{
    m_bHorizontalFOV = horizontal;
    UpdateProjection();
}

void Camera::UpdateProjection()
{
    float fov = m_fFOV;
    // The stored angle is meant for a 4:3 picture and is narrowed vertically as the picture
    // widens: 90 degrees at 16:9 gives 2 * atan(0.75), about 73.7 degrees. The result stays local,
    // so repeated rebuilds do not add up.
    if (m_bHorizontalFOV) fov = 2.0f * std::atan2(std::tan(fov / 2.0f) * 1.3333334f, m_fAspect);
    if (m_bOrthographic)
        D3DXMatrixOrthoLH(&m_Projection, m_fOrthoWidth, m_fOrthoHeight, m_fNear, m_fFar);
    else
        D3DXMatrixPerspectiveFovLH(&m_Projection, fov, m_fAspect, m_fNear, m_fFar);
}

void Camera::SetFOVAnimated(float radians, float seconds)
{
    if (seconds < kEpsilon) {
        m_fFOV = radians;
    } else {
        // Starting from the present angle lets a new animation take over from a running one
        // without a jump.
        m_fFOVStart = m_fFOV;
        m_fFOVTarget = radians;
        m_FOVClock.SetTime(seconds);
        m_fFOVTime = seconds;
    }
    UpdateProjection();
}

void Camera::AdvanceFOV()
{
    // Leaving without a rebuild also preserves a matrix that was set through CopyProjection.
    if (m_fFOVTime <= kEpsilon) return;
    const float c = float(m_FOVClock.GetTime());
    if (c > 0.0f) {
        // The clock reading is the time left, so p falls from 1 to 0 along a cosine that is slow
        // at both ends. With 1 of 2 seconds left p is 0.5; with half a second left it is about
        // 0.15, close to the target.
        const float p = 0.5f - 0.5f * std::cos(kPi * c / m_fFOVTime);
        m_fFOV = p * m_fFOVStart + (1.0f - p) * m_fFOVTarget;
    } else {
        m_fFOV = m_fFOVTarget;
        m_fFOVTime = 0.0f;
    }
    UpdateProjection();
}

void Camera::SetTargetObject(Object* target)
{
    m_pTarget = target;
    m_bUseTargetPoint = false;
}

void Camera::SetTargetPoint(float x, float y, float z)
{
    m_TargetPoint = D3DXVECTOR3(x, y, z);
    m_bUseTargetPoint = true;
    m_pTarget = nullptr;
}

void Camera::ClearTarget()
{
    m_pTarget = nullptr;
    m_bUseTargetPoint = false;
    m_TargetPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// An object takes precedence over a point, and without either the answer is the origin.
const D3DXVECTOR3* Camera::GetTargetPosition() const
{
    if (m_pTarget) return m_pTarget->GetPosition();
    if (m_bUseTargetPoint) return &m_TargetPoint;
    static D3DXVECTOR3 s_Origin;
    s_Origin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return &s_Origin;
}

void Camera::SetReflectionPlane(float a, float b, float c, float d)
{
    const D3DXPLANE plane(a, b, c, d);
    D3DXMatrixReflect(&m_Reflection, &plane);
}

// Builds the view in a fixed order: field of view, height lock, view from the world matrix or the
// target, reflection, then the axes read back from the result.
void Camera::UpdateViewMatrix()
{
    AdvanceFOV();
    if (m_bHeightLock) {
        // The first update under the lock records the height, and later ones write it back over
        // whatever moved the camera.
        if (m_bHeightCaptured) {
            m_World._43 = m_fLockedHeight;
        } else {
            m_fLockedHeight = m_World._43;
            m_bHeightCaptured = true;
        }
    }
    // The camera looks along its own negative Z axis, while a left-handed Direct3D view looks
    // along positive Z. Negating that axis before the inversion reconciles the two.
    D3DXMATRIX flipped = m_World;
    flipped._31 = -flipped._31;
    flipped._32 = -flipped._32;
    flipped._33 = -flipped._33;
    flipped._34 = -flipped._34;
    D3DXMatrixInverse(&m_View, nullptr, &flipped);

    if (m_pTarget || m_bUseTargetPoint) {
        const D3DXVECTOR3 q = m_pTarget ? *m_pTarget->GetPosition() : m_TargetPoint;
        // With a target, the rotation of the world matrix no longer counts. X and Y are exchanged
        // to suit the left-handed look-at function, and exchanging the first two rows afterwards
        // lets the matrix accept ordinary world coordinates again.
        const D3DXVECTOR3 eye(m_World._42, m_World._41, m_World._43);
        const D3DXVECTOR3 at(q.y, q.x, q.z);
        const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        D3DXMatrixLookAtLH(&m_View, &eye, &at, &up);
        for (int c = 0; c < 3; ++c) std::swap(m_View(0, c), m_View(1, c));
    }
    // Points are reflected in the plane, viewed, then flipped vertically. The two mirrorings
    // cancel out, so triangles keep their winding.
    if (m_bReflection) m_View = m_Reflection * m_View * m_Mirror;

    // The columns of the view's rotation part are the camera's axes in world space.
    D3DXVECTOR3 up(m_View._12, m_View._22, m_View._32);
    D3DXVec3Normalize(&m_Up, &up);
    D3DXVECTOR3 right(m_View._11, m_View._21, m_View._31);
    D3DXVec3Normalize(&m_Right, &right);
}

void Camera::ApplyReflection(D3DXMATRIX* view) const
{
    if (m_bReflection) *view = m_Reflection * *view * m_Mirror;
}

void Camera::SetView(const D3DXMATRIX& view, const D3DXVECTOR3& up, const D3DXVECTOR3& right)
{
    m_View = view;
    m_Up = up;
    m_Right = right;
}

void Camera::StoreProjectionParameters(float fov, float nearPlane, float farPlane)
{
    m_fFOV = fov;
    m_fNear = nearPlane;
    m_fFar = farPlane;
}

// Not a plain getter: the update also advances a field of view animation and may capture the
// locked height.
D3DXVECTOR3 Camera::GetUpVector()
{
    UpdateViewMatrix();
    if (m_bSwapYZ) return D3DXVECTOR3(m_Up.x, m_Up.z, m_Up.y);
    return m_Up;
}

D3DXVECTOR3 Camera::GetViewDirection()
{
    UpdateViewMatrix();
    return D3DXVECTOR3(m_View._13, m_View._23, m_View._33);
}

void Camera::ComputePlanes(D3DXPLANE* planes) const
{
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &m_View, &m_Projection);
    ExtractFrustumPlanes(planes, m);
}

// Uses the view as last built, so update it first if the camera has moved. The published planes of
// the active camera stay as they are.
const D3DXPLANE* Camera::UpdateFrustumPlanes()
{
    ComputePlanes(m_Planes);
    return m_Planes;
}

void Camera::Activate(int)
{
    s_pActive = this;
    // Must come before the matrices are handed over, since it can rebuild the projection as well
    // as the view.
    UpdateViewMatrix();
    CResourceManager* cache = CResourceManager::Instance();
    // The cache takes the view as it is (no near-plane work on views) and marks
    // the clip plane for recomputation.
    cache->SetTransform(D3DTS_VIEW, &m_View);
    cache->SetTransform(D3DTS_PROJECTION, &m_Projection);
    ComputePlanes(m_Planes);
    for (int i = 0; i < 6; ++i) s_ActivePlanes[i] = m_Planes[i];
    SetActiveViewCamera(this);
}

void Camera::GetPickRay(float x, float y, D3DXVECTOR3* direction)
{
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &m_View, &m_Projection);
    D3DXMatrixInverse(&m, nullptr, &m);
    // x and y are fractions of the picture from its top left corner, so (0.5, 0.5) becomes (0, 0).
    // In a perspective projection the depth of -100 lies just before the eye: about 0.1 units away
    // for planes at 10 and 10000.
    const D3DXVECTOR3 clip(2.0f * x - 1.0f, 1.0f - 2.0f * y, -100.0f);
    D3DXVECTOR3 point;
    D3DXVec3TransformCoord(&point, &clip, &m);
    const D3DXVECTOR3 d = point - *GetPosition();
    D3DXVec3Normalize(direction, &d);
}

// Angles are in radians. False means that x and z could not be told apart.
bool Camera::GetEulerAngles(float* x, float* y, float* z) const
{
    const D3DXMATRIX& w = m_World;
    if (w._13 < 1.0f && w._13 > -1.0f) {
        *x = std::atan2(-w._23, w._33);
        *y = std::asin(w._13);
        *z = std::atan2(-w._12, w._11);
        return true;
    }
    // With y at a quarter turn either way, x and z turn about the same axis, so the whole turn is
    // given to x and z is set to 0.
    if (w._13 >= 1.0f) {
        *x = std::atan2(w._21, w._22);
        *y = kPi / 2.0f;
    } else {
        *x = -std::atan2(w._21, w._22);
        *y = -kPi / 2.0f;
    }
    *z = 0.0f;
    return false;
}

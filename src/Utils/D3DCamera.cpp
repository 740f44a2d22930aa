/*
 * Keeps a camera's view and projection matrices in step with the parameters they come from: each
 * setter stores its inputs and rebuilds what depends on them at once, so the getters only read.
 */
#include "Utils/D3DCamera.h"

CD3DCamera::CD3DCamera()
{
    SetViewParams(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    SetProjParams(D3DX_PI / 4.0f, 1.0f, 1.0f, 1000.0f);
}

void CD3DCamera::SetViewParams(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up)
{
    m_eye = eye;
    m_lookAt = lookAt;
    m_up = up;
    const D3DXVECTOR3 direction = lookAt - eye;
    D3DXVec3Normalize(&m_viewDir, &direction);
    D3DXVec3Cross(&m_cross, &m_viewDir, &up);

    D3DXMatrixLookAtLH(&m_view, &eye, &lookAt, &up);
    D3DXMatrixInverse(&m_billboard, nullptr, &m_view);
    // The fourth row holds the translation in Direct3D's row-vector matrices; with it cleared,
    // only the rotation stays.
    m_billboard._41 = m_billboard._42 = m_billboard._43 = 0.0f;
}

void CD3DCamera::SetProjParams(float fov, float aspect, float nearPlane, float farPlane)
{
    m_fov = fov;
    m_aspect = aspect;
    m_near = nearPlane;
    m_far = farPlane;
    D3DXMatrixPerspectiveFovLH(&m_projection, fov, aspect, nearPlane, farPlane);
}

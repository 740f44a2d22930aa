#pragma once

#include <d3dx9.h>

// A look-at camera with a perspective projection. Starts at the origin looking
// along +z with +y up, field of view pi/4, aspect 1, planes 1 and 1000.
class CD3DCamera {
public:
    CD3DCamera();

    void SetViewParams(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up);
    void SetProjParams(float fov, float aspect, float nearPlane, float farPlane);

    const D3DXVECTOR3& GetEyePt() const { return m_eye; }
    const D3DXVECTOR3& GetLookatPt() const { return m_lookAt; }
    const D3DXVECTOR3& GetUpVec() const { return m_up; }
    // Normalised look-at minus eye.
    const D3DXVECTOR3& GetViewDir() const { return m_viewDir; }
    // View direction x up.
    const D3DXVECTOR3& GetCross() const { return m_cross; }
    const D3DXMATRIX& GetViewMatrix() const { return m_view; }
    // The inverse view without its translation: turns billboards to face the camera.
    const D3DXMATRIX& GetBillboardMatrix() const { return m_billboard; }
    float GetFov() const { return m_fov; }
    float GetAspect() const { return m_aspect; }
    float GetNearPlane() const { return m_near; }
    float GetFarPlane() const { return m_far; }
    const D3DXMATRIX& GetProjMatrix() const { return m_projection; }

private:
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_lookAt;
    D3DXVECTOR3 m_up;
    D3DXVECTOR3 m_viewDir;
    D3DXVECTOR3 m_cross;
    D3DXMATRIX m_view;
    D3DXMATRIX m_billboard;
    float m_fov = 0.0f;
    float m_aspect = 0.0f;
    float m_near = 0.0f;
    float m_far = 0.0f;
    D3DXMATRIX m_projection;
};

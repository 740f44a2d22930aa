// Camera: a scene object whose world matrix becomes the Direct3D view, with a
// projection built from field of view, aspect ratio and near and far planes.
// Activating it hands view and projection to the render-state cache and
// publishes its frustum planes to the whole program.
#pragma once

#include "Graphics/TexMap/ActiveCameraView.h"
#include "Scene/Object.h"

namespace ScenePack {
class Camera;
}

class Camera : public Object, public ViewCamera {
public:
    explicit Camera(const ScenePack::Camera& record);
    explicit Camera(const std::string& name);
    Camera(const Camera& source, const std::string& name);
    // Leaves no process-wide pointer to a deleted camera behind.
    ~Camera() override;

    int GetType() const override { return CameraType; }
    const D3DXVECTOR3* GetPosition() const override;
    virtual void Activate(int unused = 0);
    virtual void SetPosition(float x, float y, float z);
    void UpdateViewMatrix() override;

    void SetFOV(float radians);
    void SetNearPlane(float nearPlane);
    void SetFarPlane(float farPlane);
    void SetAspectRatio(float aspect);
    void SetOrthoSize(float width, float height);
    void SetHorizontalFOV(bool horizontal);
    float GetFOV() const { return m_fFOV; }
    float GetNearPlane() const { return m_fNear; }
    float GetFarPlane() const { return m_fFar; }
    float GetAspectRatio() const { return m_fAspect; }
    float GetOrthoWidth() const { return m_fOrthoWidth; }
    float GetOrthoHeight() const { return m_fOrthoHeight; }
    bool IsOrthographic() const { return m_bOrthographic; }
    bool IsSwapYZ() const { return m_bSwapYZ; }
    void SetFOVAnimated(float radians, float seconds);
    void UpdateProjection();

    void SetTargetObject(Object* target);
    void SetTargetPoint(float x, float y, float z);
    void ClearTarget();
    Object* GetTargetObject() const { return m_pTarget; }
    const D3DXVECTOR3* GetTargetPosition() const;
    void LockHeight() { m_bHeightLock = true; }
    void UnlockHeight() { m_bHeightLock = false; }
    void SetSwapYZ(bool swap) { m_bSwapYZ = swap; }
    void SetReflectionPlane(float a, float b, float c, float d);
    void SetReflection(bool reflection) { m_bReflection = reflection; }

    const D3DXMATRIX& GetViewMatrix() const override { return m_View; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_Projection; }
    D3DXVECTOR3 GetUpVector();
    const D3DXVECTOR3& GetRightVector() const { return m_Right; }
    D3DXVECTOR3 GetViewDirection();
    const D3DXPLANE* UpdateFrustumPlanes();
    const D3DXPLANE* GetFrustumPlanes() const { return m_Planes; }
    void GetPickRay(float x, float y, D3DXVECTOR3* direction);
    bool GetEulerAngles(float* x, float* y, float* z) const;

    // The camera most recently activated; null before the first activation.
    static Camera* GetActive() { return s_pActive; }
    // The active camera's six planes (left, right, top, bottom, near, far).
    static const D3DXPLANE* GetActiveFrustumPlanes() { return s_ActivePlanes; }
    // Forgets the active camera (a scene that deletes it calls this).
    static void ClearActiveCamera(const Camera* camera);

protected:
    // For cameras that build their view their own way (the debug cameras).
    void AdvanceFOV();
    void ApplyReflection(D3DXMATRIX* view) const;
    void SetView(const D3DXMATRIX& view, const D3DXVECTOR3& up, const D3DXVECTOR3& right);
    // Take a projection matrix or parameters as they are: nothing is rebuilt
    // until the next projection setter.
    void CopyProjection(const D3DXMATRIX& projection) { m_Projection = projection; }
    void StoreProjectionParameters(float fov, float nearPlane, float farPlane);

private:
    void SetDefaults();
    void ComputePlanes(D3DXPLANE* planes) const;

    static Camera* s_pActive;
    static D3DXPLANE s_ActivePlanes[6];

    Object* m_pTarget = nullptr;
    D3DXVECTOR3 m_TargetPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    bool m_bUseTargetPoint = false;
    float m_fLockedHeight = 0.0f;
    bool m_bHeightLock = false;
    bool m_bHeightCaptured = false;
    D3DXPLANE m_Planes[6];
    bool m_bReflection = false;
    bool m_bOrthographic = false;
    D3DXMATRIX m_Mirror;
    D3DXMATRIX m_Reflection;
    D3DXMATRIX m_Projection;
    D3DXMATRIX m_View;
    D3DXVECTOR3 m_Up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 m_Right = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    float m_fFOV = 1.5707964f;
    float m_fFOVTime = 0.0f;
    CLocalTimer m_FOVClock;
    float m_fFOVTarget = 0.0f;
    float m_fFOVStart = 0.0f;
    float m_fNear = 10.0f;
    float m_fFar = 10000.0f;
    float m_fAspect = 1.3333334f;
    bool m_bSwapYZ = false;

protected:
    // The mouse-drag state of the debug cameras.
    bool m_bDragging = false;
    int32_t m_DragOrigin[2] = {0, 0};

private:
    bool m_bHorizontalFOV = false;
    float m_fOrthoWidth = 1.0f;
    float m_fOrthoHeight = 1.0f;
};

// The developer's debug cameras: CControlledCamera flies freely under the
// keyboard and mouse, CRoundControlledCamera travels over a sphere around a
// centre. One of them at most lives in the process-wide slot; a 20 ms timer of
// the main thread's message loop polls its input. Ten camera states are saved
// with Ctrl+digit, recalled with the digit and kept between runs in
// "ControlledCameraStates.bin" in the current folder.
#pragma once

#include <windows.h>

#include <cstdint>

#include "Scene/Camera.h"

// One saved camera state as the state file holds it (little-endian, 128 bytes).
struct ControlledCameraState {
    float position[3];
    float centre[3]; // orbit camera only
    float axis[3];   // orbit camera only
    float rotation[16];
    float reserved[2];
    uint8_t valid; // 1 when the record holds a saved state
    uint8_t padding[3];
    float farPlane;
    float nearPlane;
    float fov;
    float roll; // orbit camera only
};
static_assert(sizeof(ControlledCameraState) == 128, "the state file's record layout");

class CControlledCamera : public Camera {
public:
    static const int StateCount = 10;
    static const char* const StateFileName;

    // The free-flying camera saves its states when it is destroyed.
    CControlledCamera();
    // Writes the state file when save states is set.
    ~CControlledCamera() override;

    // The position is kept in the camera's own Y-up space (world X, world Z,
    // world Y); GetPosition answers the world position like every object
    // (exchanged again with swap Y and Z), so listeners, picking and distances
    // see where the camera really is.
    const D3DXVECTOR3* GetPosition() const override;
    void SetPosition(float x, float y, float z) override;
    void UpdateViewMatrix() override;
    virtual void HandleInput();
    virtual bool IsHandledKey(int key) const;
    virtual void GetAngles(float* pitch, float* yaw) const;

    // The slot's camera, creating a free-flying camera from the given camera's
    // view (or the saved start state, record 1) when the slot is empty.
    static CControlledCamera* GetInstance(Camera* camera);
    // Puts a camera in the slot, deleting the previous occupant.
    static void SetInstance(CControlledCamera* camera);
    static CControlledCamera* PeekInstance();
    // The body of the 20 ms poll: the slot's camera handles its input.
    static void PollInstance();

    void SetAngles(float pitch, float yaw);
    void SetRotation(const D3DXMATRIX& rotation);
    const D3DXMATRIX& GetRotation() const { return m_Rotation; }
    // The position in the camera's own Y-up space.
    const D3DXVECTOR3& GetOwnPosition() const { return m_Position; }
    void SetSpeeds(const D3DXVECTOR3& moveSpeeds, const D3DXVECTOR3& turnSpeeds);
    float GetMoveSpeed() const { return m_MoveSpeeds[0]; }
    void SetInputDisabled(bool disabled);
    void SetWindow(HWND window) { m_hWindow = window; }
    void SetLetterKeys(bool letterKeys) { m_bLetterKeys = letterKeys; }
    bool IsCursorOutside() const { return m_bCursorOutside; }
    bool WasStateRecalled() const { return m_bStateRecalled; }
    const ControlledCameraState& GetState(int index) const { return m_States[index]; }
    void LoadStates();
    void SaveStates() const;
    // The records of a state file's bytes: whole records only, and a record
    // holding a number that is not finite is not taken as saved.
    void LoadStatesFromMemory(const std::string& bytes);
    // Recalls record k when it holds a saved state; false otherwise.
    bool RecallSavedState(int k);

protected:
    explicit CControlledCamera(bool saveStates);
    // The slot, without the creation a plain GetInstance does.
    static CControlledCamera* PutInSlot(CControlledCamera* camera);
    static void StartInputTimer();

    // The six movement keys: left, right, forward, back, up, down.
    void GetMovementKeys(int keys[6]) const;
    // Reads the mouse totals; the deltas since the last read come back.
    void ReadMouseDeltas(int32_t* dx, int32_t* dy, int32_t* dw);
    // Ctrl+digit saves, a digit alone recalls (what the camera kind keeps).
    void HandleStateKeys();
    virtual void SaveState(ControlledCameraState* state) const;
    virtual void RecallState(const ControlledCameraState& state);
    // The view direction in the camera's own space.
    D3DXVECTOR3 GetForward() const;

    bool m_bSaveStates = true;
    D3DXVECTOR3 m_Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMATRIX m_Rotation;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_MoveSpeeds[3] = {40.0f, 40.0f, 40.0f};
    float m_TurnSpeeds[3] = {0.0001f, 0.0001f, 0.0001f};
    ControlledCameraState m_States[StateCount];
    bool m_bLetterKeys = false;
    int32_t m_MouseTotals[4] = {0, 0, 0, 0};
    bool m_bInputOff = false;
    HWND m_hWindow = nullptr;
    bool m_bCursorOutside = false;
    bool m_bStateRecalled = false;
};

class CRoundControlledCamera : public CControlledCamera {
public:
    explicit CRoundControlledCamera(bool saveStates);

    const D3DXVECTOR3* GetPosition() const override;
    void UpdateViewMatrix() override;
    void HandleInput() override;
    bool IsHandledKey(int key) const override;

    // The slot's camera, creating an orbit camera when the slot is empty.
    static CControlledCamera* GetInstance(bool saveStates);

    void SetPitchLimits(float minimum, float maximum);
    void SetDistance(float radius);
    const D3DXVECTOR3& GetViewAxis() const { return m_Axis; }
    const D3DXVECTOR3& GetCentre() const { return m_Centre; }
    float GetRoll() const { return m_fRoll; }
    void SetCentre(const D3DXVECTOR3& centre) { m_Centre = centre; }
    void SetPositionAndAxis(const D3DXVECTOR3& position, const D3DXVECTOR3& axis);
    void SetOptions(bool turnOnlyWithLeftButton, bool rollKeys, bool pitchLimit, bool altitudeKeys);

protected:
    void SaveState(ControlledCameraState* state) const override;
    void RecallState(const ControlledCameraState& state) override;

private:
    // The direction away from the centre: the camera's "up".
    D3DXVECTOR3 GetUp() const;
    void TurnAxisToMiddlePitch();
    // Turns the position about the centre, and the view axis with it.
    void Orbit(const D3DXVECTOR3& about, float angle);

    D3DXVECTOR3 m_Centre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 m_Axis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    float m_fRoll = 0.0f;
    float m_fPitchMin = 0.5235988f;
    float m_fPitchMax = 2.0943952f;
    bool m_bTurnOnlyWithLeftButton = true;
    bool m_bRollKeys = true;
    bool m_bPitchLimit = true;
    bool m_bAltitudeKeys = true;
    POINT m_LastCursor = {0, 0};
};

// The free-flying debug camera: its slot, creation from a scene camera or the
// saved start state, its view and the state file.
#include "Scene/ControlledCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Scene/DebugCameraInput.h"
#include "Utils/Log.h"
#include "Utils/StartupGlobals.h"
#include "Utils/VectorMath.h"

const char* const CControlledCamera::StateFileName = "ControlledCameraStates.bin";

namespace {

// A timer callback carries no object, so it goes through the slot and reaches whichever camera is
// there now.
void CALLBACK OnInputTimer(HWND, UINT, UINT_PTR, DWORD)
{
    CControlledCamera::PollInstance();
}

template <size_t N> bool AllFinite(const float (&values)[N])
{
    return std::all_of(values, values + N, [](float v) { return std::isfinite(v); });
}

// Checks the fields that feed matrices and planes, because one bad number would spread through
// every product. The reserved and padding bytes are not looked at.
bool IsFiniteState(const ControlledCameraState& state)
{
    return AllFinite(state.position) && AllFinite(state.centre) && AllFinite(state.axis) && AllFinite(state.rotation)
            && std::isfinite(state.farPlane) && std::isfinite(state.nearPlane) && std::isfinite(state.fov)
            && std::isfinite(state.roll);
}

} // namespace

CControlledCamera::CControlledCamera() : CControlledCamera(true) { }

CControlledCamera::CControlledCamera(bool saveStates)
    : Camera(std::string("ControlledCamera")), m_bSaveStates(saveStates)
{
    D3DXMatrixIdentity(&m_Rotation);
    // With every valid flag at 0, no digit recalls anything until a state is loaded or saved. It
    // also gives the padding bytes a defined value in the file.
    std::memset(m_States, 0, sizeof(m_States));
    // A field of view of 60 degrees; each of the three setters rebuilds the projection.
    SetFOV(1.0471976f);
    SetNearPlane(2.0f);
    SetFarPlane(70000.0f);
}

CControlledCamera::~CControlledCamera()
{
    if (m_bSaveStates) SaveStates();
}

const D3DXVECTOR3* CControlledCamera::GetPosition() const
{
    // The buffer is overwritten by the next call, so copy the result to keep it. Own position (1,
    // 5, 2) is answered as (1, 2, 5).
    static D3DXVECTOR3 s_Position;
    if (IsSwapYZ())
        s_Position = m_Position;
    else
        s_Position = D3DXVECTOR3(m_Position.x, m_Position.z, m_Position.y);
    return &s_Position;
}

// Expects the camera's own Y-up order, unlike the world order GetPosition normally answers. The
// view and world matrix follow at the next UpdateViewMatrix.
void CControlledCamera::SetPosition(float x, float y, float z)
{
    m_Position = D3DXVECTOR3(x, y, z);
}

void CControlledCamera::UpdateViewMatrix()
{
    AdvanceFOV();
    // The camera's own Y-up space placed in the Z-up world: Y and Z exchanged.
    D3DXMATRIX exchange;
    // The rotation by -90 degrees with its third column negated leaves X alone and exchanges the
    // others: (1, 5, 2) becomes (1, 2, 5). This mirroring takes the place of the negated axis in
    // Camera::UpdateViewMatrix.
    D3DXMatrixRotationX(&exchange, -kHalfPi);
    exchange._13 = -exchange._13;
    exchange._23 = -exchange._23;
    exchange._33 = -exchange._33;
    exchange._43 = -exchange._43;
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, m_Position.x, m_Position.y, m_Position.z);
    // Vectors are rows, so the order reads left to right: turn, move in the camera's own space,
    // then exchange into the world.
    const D3DXMATRIX placed = m_Rotation * translation * exchange;
    D3DXMATRIX view;
    D3DXMatrixInverse(&view, nullptr, &placed);
    // Has to precede SetView, so that the up and right vectors belong to the reflected view.
    ApplyReflection(&view);
    SetView(view, D3DXVECTOR3(view._12, view._22, view._32), D3DXVECTOR3(view._11, view._21, view._31));
    // The world matrix receives the place but no rotation; the direction has to be read from the
    // view.
    D3DXMatrixTranslation(&m_World, m_Position.x, m_Position.z, m_Position.y);
}

void CControlledCamera::GetAngles(float* pitch, float* yaw) const
{
    *pitch = m_fPitch;
    *yaw = m_fYaw;
}

// Stores the angles without turning the view, which is built from m_Rotation.
void CControlledCamera::SetAngles(float pitch, float yaw)
{
    UpdateViewMatrix();
    m_fPitch = pitch;
    m_fYaw = yaw;
}

void CControlledCamera::SetRotation(const D3DXMATRIX& rotation)
{
    m_Rotation = rotation;
    UpdateViewMatrix();
}

void CControlledCamera::SetSpeeds(const D3DXVECTOR3& moveSpeeds, const D3DXVECTOR3& turnSpeeds)
{
    for (int i = 0; i < 3; ++i) {
        m_MoveSpeeds[i] = moveSpeeds[i];
        m_TurnSpeeds[i] = turnSpeeds[i];
    }
}

void CControlledCamera::SetInputDisabled(bool disabled)
{
    m_bInputOff = disabled;
    // Ends a drag in progress, so that it does not continue from its old origin once input
    // returns.
    m_bDragging = false;
}

// --- The slot ----------------------------------------------------------------------

namespace {

// Built after the core services' process-wide objects, so deleted before the log.
CStartupSingleton<CControlledCamera> g_ControlledCameraSlot __attribute__((init_priority(kStartupOrderCore + 1)));

} // namespace

CControlledCamera* CControlledCamera::PeekInstance()
{
    return g_ControlledCameraSlot.Get();
}

void CControlledCamera::SetInstance(CControlledCamera* camera)
{
    if (camera == PeekInstance()) return; // the occupant would be deleted under its new owner
    g_ControlledCameraSlot.Set(camera);
}

CControlledCamera* CControlledCamera::PutInSlot(CControlledCamera* camera)
{
    SetInstance(camera);
    StartInputTimer();
    return camera;
}

void CControlledCamera::StartInputTimer()
{
    // One timer serves every camera the slot will hold: it polls whatever is there.
    static bool s_bStarted = false;
    if (s_bStarted) return;
    s_bStarted = true;
    CDebugCameraInput::Get()->StartTimer(20, OnInputTimer);
}

// Does nothing while the slot is empty, so the timer can outlast a camera.
void CControlledCamera::PollInstance()
{
    if (CControlledCamera* camera = PeekInstance()) camera->HandleInput();
}

// An occupied slot wins and the source is then ignored. Otherwise saved record 1 takes precedence
// over the source, and fixed planes serve when there is neither.
CControlledCamera* CControlledCamera::GetInstance(Camera* source)
{
    if (CControlledCamera* camera = PeekInstance()) return camera;

    CControlledCamera* camera = new CControlledCamera();
    camera->LoadStates();
    // The debug camera keeps the picture's proportions.
    if (source) camera->SetAspectRatio(source->GetAspectRatio());

    const ControlledCameraState& start = camera->m_States[1];
    if (start.valid == 1) {
        D3DXMATRIX rotation(start.rotation);
        camera->m_Rotation = rotation;
        camera->UpdateViewMatrix();
        camera->SetPosition(start.position[0], start.position[1], start.position[2]);
        camera->SetNearPlane(start.nearPlane);
        camera->SetFarPlane(start.farPlane);
        // Speed follows the size of the scene: a far plane of 70000 gives 175.
        for (float& speed : camera->m_MoveSpeeds) speed = start.farPlane * 0.0025f;
    } else if (source) {
        // Brings the source's height lock and field of view animation up to date before its
        // matrices are read.
        source->UpdateViewMatrix();
        const D3DXMATRIX projection = source->GetProjectionMatrix();
        const D3DXMATRIX& w = source->GetWorldMatrix();
        camera->m_Position = D3DXVECTOR3(w._41, w._43, w._42);
        float a;
        float b;
        // The same split as in Camera::GetEulerAngles, without the y angle, which this camera does
        // not take over.
        if (w._13 < 1.0f && w._13 > -1.0f) {
            a = std::atan2(-w._23, w._33);
            b = std::atan2(-w._12, w._11);
        } else if (w._13 >= 1.0f) {
            a = std::atan2(w._21, w._22);
            b = 0.0f;
        } else {
            a = -std::atan2(w._21, w._22);
            b = 0.0f;
        }
        camera->UpdateViewMatrix();
        // An unrotated scene camera looks straight down, which is a pitch of a quarter turn here.
        // An upright one looking level has a = -90 degrees and gets pitch 0.
        camera->m_fPitch = a + kHalfPi;
        camera->m_fYaw = b;
        // The planes the source's perspective projection was built with; a
        // projection they cannot come from (an orthographic one) leaves the
        // camera's own planes.
        const float nearPlane = -projection._43 / projection._33;
        // Near 2 and far 4 give _33 = 2 and _43 = -4, hence 2 and 2 * 2 / 1 = 4. An orthographic
        // matrix for 1 and 3 has _33 = 0.5 and yields a far plane of -1, which the test below
        // rejects.
        const float farPlane = projection._33 * nearPlane / (projection._33 - 1.0f);
        if (std::isfinite(nearPlane) && std::isfinite(farPlane) && nearPlane > 0.0f && farPlane > nearPlane) {
            // The matrix is taken unchanged, and the parameters are stored beside it so that a
            // later setter rebuilds from matching values.
            camera->CopyProjection(projection);
            camera->StoreProjectionParameters(source->GetFOV(), nearPlane, farPlane);
            for (float& speed : camera->m_MoveSpeeds) speed = farPlane * 0.005f;
        }
    } else {
        camera->SetNearPlane(100.0f);
        camera->SetFarPlane(260000.0f);
    }
    // Comes last, so the input poll never meets a half-prepared camera.
    return PutInSlot(camera);
}

// --- The state file ---------------------------------------------------------------------

void CControlledCamera::LoadStates()
{
    FILE* file = std::fopen(StateFileName, "rb");
    // Without a file the records stay empty, as the constructor left them.
    if (!file) return;
    std::string bytes;
    char buffer[sizeof(m_States)];
    const size_t read = std::fread(buffer, 1, sizeof(buffer), file);
    std::fclose(file);
    bytes.assign(buffer, read);
    LoadStatesFromMemory(bytes);
}

// 300 bytes hold two whole records of 128, and the remaining 44 are ignored. The upper bound keeps
// a longer input within the array.
void CControlledCamera::LoadStatesFromMemory(const std::string& bytes)
{
    // A short file fills the first records; a record cut short is not read.
    const size_t count = std::min<size_t>(StateCount, bytes.size() / sizeof(ControlledCameraState));
    for (size_t k = 0; k < count; ++k) {
        ControlledCameraState state;
        std::memcpy(&state, bytes.data() + k * sizeof(state), sizeof(state));
        if (state.valid == 1 && !IsFiniteState(state)) {
            LogPrintf(&MainLog, "%s: record %u holds a number that is not finite; it is not used\n", StateFileName,
                    unsigned(k));
            // The record keeps its place, so the ones after it still match their digits.
            state.valid = 0;
        }
        m_States[k] = state;
    }
}

// Writes all ten records, empty ones included, because a record's place in the file is its digit.
void CControlledCamera::SaveStates() const
{
    FILE* file = std::fopen(StateFileName, "wb");
    if (!file) return;
    std::fwrite(m_States, sizeof(m_States), 1, file);
    std::fclose(file);
}

// Leaves the valid flag and the orbit fields alone; HandleStateKeys clears the record beforehand
// and sets the flag afterwards.
void CControlledCamera::SaveState(ControlledCameraState* state) const
{
    std::memcpy(state->position, &m_Position, sizeof(state->position));
    std::memcpy(state->rotation, &m_Rotation, sizeof(state->rotation));
    state->farPlane = GetFarPlane();
    state->nearPlane = GetNearPlane();
    state->fov = GetFOV();
}

void CControlledCamera::RecallState(const ControlledCameraState& state)
{
    m_Rotation = D3DXMATRIX(state.rotation);
    // A record without a field of view keeps the current one.
    StoreProjectionParameters(state.fov > 0.0f ? state.fov : GetFOV(), state.nearPlane, state.farPlane);
    m_Position = D3DXVECTOR3(state.position);
}

// Numbers outside 0 to 9 and empty records are refused before anything changes.
bool CControlledCamera::RecallSavedState(int k)
{
    if (k < 0 || k >= StateCount || m_States[k].valid != 1) return false;
    RecallState(m_States[k]);
    m_bStateRecalled = true;
    return true;
}

void CControlledCamera::HandleStateKeys()
{
    CDebugCameraInput* input = CDebugCameraInput::Get();
    for (int k = 0; k < StateCount; ++k) {
        // The virtual-key codes of the digits equal their characters. A key held down acts again
        // at each poll.
        if (!input->IsHeld('0' + k)) continue;
        if (input->IsHeld(VK_CONTROL)) {
            // What this kind of camera does not keep is written as zeros.
            ControlledCameraState& state = m_States[k];
            std::memset(&state, 0, sizeof(state));
            SaveState(&state);
            state.valid = 1;
        } else {
            RecallSavedState(k);
        }
    }
}

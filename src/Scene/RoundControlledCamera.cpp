// The orbit debug camera: it travels over a sphere around a centre, looks
// along its view axis with "up" pointing away from the centre, and turns the
// axis with the mouse.
#include "Scene/ControlledCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Scene/DebugCameraInput.h"
#include "Utils/VectorMath.h"

namespace {

// Moves a camera over a sphere by turning both its offset from the centre and its view axis.
// HandleInput changes position, axis and roll from the mouse and keys, and UpdateViewMatrix builds
// the matrices from them afterwards. "Up" is not stored but derived from position and centre, so
// these two must never coincide. Saved states carry the same values, and the pitch is measured as
// the angle between the axis and "up".
D3DXVECTOR3 Turned(const D3DXVECTOR3& v, const D3DXVECTOR3& about, float angle)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &about, angle);
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &v, &rotation);
    return out;
}

// Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN;
// hence the clamp.
float AngleBetweenUnit(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::acos(std::max(-1.0f, std::min(1.0f, D3DXVec3Dot(&a, &b))));
}

} // namespace

CRoundControlledCamera::CRoundControlledCamera(bool saveStates) : CControlledCamera(saveStates)
{
    m_Position = D3DXVECTOR3(0.0f, 0.0f, 20000.0f);
    if (saveStates) {
        LoadStates();
        const ControlledCameraState& start = m_States[1];
        if (start.valid == 1) {
            // A stored field of view of zero or less keeps the current one.
            StoreProjectionParameters(start.fov > 0.0f ? start.fov : GetFOV(), start.nearPlane, start.farPlane);
            UpdateProjection();
            m_Position = D3DXVECTOR3(start.position);
            m_Axis = D3DXVECTOR3(start.axis);
            m_Centre = D3DXVECTOR3(start.centre);
            m_fRoll = start.roll;
            m_bStateRecalled = true;
        }
    }
    UpdateViewMatrix();
}

// A camera that already exists is returned whatever its kind, and saveStates then has no effect.
CControlledCamera* CRoundControlledCamera::GetInstance(bool saveStates)
{
    if (CControlledCamera* camera = PeekInstance()) return camera;
    return PutInSlot(new CRoundControlledCamera(saveStates));
}

const D3DXVECTOR3* CRoundControlledCamera::GetPosition() const
{
    // The result points to storage shared by all cameras of this class, and the next call
    // overwrites it. Copy the vector to keep it.
    static D3DXVECTOR3 s_Position;
    s_Position = IsSwapYZ() ? D3DXVECTOR3(m_Position.x, m_Position.z, m_Position.y) : m_Position;
    return &s_Position;
}

D3DXVECTOR3 CRoundControlledCamera::GetUp() const
{
    return Normalized(m_Position - m_Centre);
}

void CRoundControlledCamera::UpdateViewMatrix()
{
    AdvanceFOV();
    const D3DXVECTOR3 away = Turned(GetUp(), m_Axis, m_fRoll);
    const D3DXVECTOR3 side = Normalized(Cross(m_Axis, away));
    // The second cross product removes from the rolled "up" its part along the axis, so the three
    // directions are perpendicular. The axis must not be parallel to "up", or the side vector has
    // no direction.
    const D3DXVECTOR3 up = Normalized(Cross(side, m_Axis));
    const D3DXVECTOR3& p = m_Position;
    const D3DXMATRIX view(side.x, up.x, m_Axis.x, 0.0f, side.y, up.y, m_Axis.y, 0.0f, side.z, up.z, m_Axis.z, 0.0f,
            -D3DXVec3Dot(&p, &side), -D3DXVec3Dot(&p, &up), -D3DXVec3Dot(&p, &m_Axis), 1.0f);
    SetView(view, up, side);
    D3DXMatrixTranslation(&m_World, p.x, p.y, p.z);
}

// Offset and axis turn by the same angle, so the view keeps its pitch relative to the sphere. At a
// distance of 20000 an angle of 0.01 moves the camera by about 200 units. The axis is normalized
// again so that rounding doesn't build up.
void CRoundControlledCamera::Orbit(const D3DXVECTOR3& about, float angle)
{
    m_Position = m_Centre + Turned(m_Position - m_Centre, about, angle);
    m_Axis = Normalized(Turned(m_Axis, about, angle));
}

void CRoundControlledCamera::HandleInput()
{
    CDebugCameraInput* input = CDebugCameraInput::Get();
    POINT cursor = m_LastCursor;
    input->GetCursorPos(&cursor);
    // The cursor is kept between 10 and 400 pixels, so it never runs into a
    // screen edge; the remembered position moves with it.
    POINT kept = cursor;
    if (kept.x < 10 || kept.x > 400) kept.x = 200;
    if (kept.y < 10 || kept.y > 400) kept.y = 200;
    if (kept.x != cursor.x || kept.y != cursor.y) {
        input->SetCursorPos(kept.x, kept.y);
        // Shifting both by the same amount keeps the movement intact: with the cursor at 405 and
        // the last one at 398, they become 200 and 193, still 7 apart.
        m_LastCursor.x += kept.x - cursor.x;
        m_LastCursor.y += kept.y - cursor.y;
        cursor = kept;
    }

    int32_t mouseX;
    int32_t mouseY;
    int32_t wheel;
    ReadMouseDeltas(&mouseX, &mouseY, &wheel);
    // The cursor is held in its range and the deltas are read even while input is off; turning,
    // moving and the state keys are not handled then.
    if (m_bInputOff) return;

    if (!m_bTurnOnlyWithLeftButton || input->IsHeld(VK_LBUTTON)) {
        // On the first call of a drag the last cursor is set to the current one, so the view
        // doesn't jump by the distance moved before the press.
        if (!m_bDragging) {
            m_bDragging = true;
            m_DragOrigin[0] = cursor.x;
            m_DragOrigin[1] = cursor.y;
            m_LastCursor = cursor;
            input->ShowCursor(false);
        }
        const float dx = float(cursor.x - m_LastCursor.x);
        const float dy = float(cursor.y - m_LastCursor.y);
        m_LastCursor = cursor;
        const D3DXVECTOR3 up = GetUp();
        // A movement of 100 pixels turns the view by 0.2 radians sideways, but by only 0.03 up or
        // down.
        m_Axis = Normalized(Turned(m_Axis, up, dx * -0.002f));
        const D3DXVECTOR3 side = Normalized(Cross(m_Axis, up));
        const D3DXVECTOR3 pitched = Normalized(Turned(m_Axis, side, dy * -0.0003f));
        const float pitch = AngleBetweenUnit(pitched, up);
        // Only the pitch is refused at a limit; the sideways turn above has already been stored,
        // so the view can slide along the limit.
        if (!m_bPitchLimit || (pitch >= m_fPitchMin && pitch <= m_fPitchMax)) m_Axis = pitched;
    } else if (m_bDragging) {
        m_bDragging = false;
        // The cursor reappears where the drag began, not where the hidden cursor ended up.
        input->SetCursorPos(m_DragOrigin[0], m_DragOrigin[1]);
        input->ShowCursor(true);
    }

    int keys[6];
    GetMovementKeys(keys);
    // The directions are taken once, before a key moves the camera, so keys held together use the
    // same frame.
    const D3DXVECTOR3 up = GetUp();
    const D3DXVECTOR3 side = Normalized(Cross(m_Axis, up));
    // This is the view axis without its part along "up", so the speed over the sphere doesn't
    // depend on the pitch.
    const D3DXVECTOR3 ahead = Normalized(Cross(up, side));
    // Sideways about the direction ahead, forward about the side direction.
    if (input->IsHeld(keys[0])) Orbit(ahead, -0.01f);
    if (input->IsHeld(keys[1])) Orbit(ahead, 0.01f);
    if (input->IsHeld(keys[2])) Orbit(side, -0.01f);
    if (input->IsHeld(keys[3])) Orbit(side, 0.01f);
    if (m_bAltitudeKeys) {
        // "Up" is asked for again here, because the orbit keys may have moved the camera.
        if (input->IsHeld(keys[4])) m_Position += GetUp() * 100.0f;
        if (input->IsHeld(keys[5])) m_Position -= GetUp() * 100.0f;
    }
    if (m_bRollKeys) {
        if (input->IsHeld(VK_DELETE)) m_fRoll -= 0.01f;
        if (input->IsHeld(VK_NEXT)) m_fRoll += 0.01f;
    }
    HandleStateKeys();
}

// Letters and the arrow group exclude each other through m_bLetterKeys, while the digits are
// handled in both settings.
bool CRoundControlledCamera::IsHandledKey(int key) const
{
    switch (key) {
    case VK_LBUTTON:
    case VK_CONTROL:
    case VK_CAPITAL:
    case 255: return true;
    case 'A':
    case 'D':
    case 'F':
    case 'R':
    case 'S':
    case 'W': return m_bLetterKeys;
    case VK_NEXT:
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: return !m_bLetterKeys;
    default: return key >= '0' && key <= '9';
    }
}

// The position is stored as it is held, without the swap that GetPosition may apply. The valid
// mark is not written here.
void CRoundControlledCamera::SaveState(ControlledCameraState* state) const
{
    std::memcpy(state->position, &m_Position, sizeof(state->position));
    std::memcpy(state->centre, &m_Centre, sizeof(state->centre));
    std::memcpy(state->axis, &m_Axis, sizeof(state->axis));
    state->farPlane = GetFarPlane();
    state->nearPlane = GetNearPlane();
    state->fov = GetFOV();
    state->roll = m_fRoll;
}

// Only values are set; the view matrix follows at the next UpdateViewMatrix.
void CRoundControlledCamera::RecallState(const ControlledCameraState& state)
{
    StoreProjectionParameters(state.fov > 0.0f ? state.fov : GetFOV(), state.nearPlane, state.farPlane);
    m_Position = D3DXVECTOR3(state.position);
    m_Centre = D3DXVECTOR3(state.centre);
    m_Axis = D3DXVECTOR3(state.axis);
    m_fRoll = state.roll;
}

// Keeps the heading of the axis and replaces its pitch. Limits of 1.2 and 1.8 give 1.5 radians
// from "up", which is just above the horizon.
void CRoundControlledCamera::TurnAxisToMiddlePitch()
{
    const D3DXVECTOR3 up = GetUp();
    D3DXVECTOR3 ahead = m_Axis - up * D3DXVec3Dot(&m_Axis, &up);
    if (D3DXVec3LengthSq(&ahead) < 1e-12f) {
        // Looking straight along "up": any horizontal direction will do.
        ahead = Cross(up, std::fabs(up.x) < 0.9f ? D3DXVECTOR3(1.0f, 0.0f, 0.0f) : D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    }
    ahead = Normalized(ahead);
    const float middle = 0.5f * (m_fPitchMin + m_fPitchMax);
    m_Axis = Normalized(up * std::cos(middle) + ahead * std::sin(middle));
}

// The minimum must not exceed the maximum, or no pitch passes the test in HandleInput while the
// limit is on. The axis is turned at once, even when the limit is off.
void CRoundControlledCamera::SetPitchLimits(float minimum, float maximum)
{
    m_fPitchMin = minimum;
    m_fPitchMax = maximum;
    TurnAxisToMiddlePitch();
}

void CRoundControlledCamera::SetDistance(float radius)
{
    // The distance is from the centre, wherever the centre is.
    m_Position = m_Centre + GetUp() * radius;
}

// Of the given axis only the heading survives, as the pitch is replaced, and it needs no unit
// length. The position is set first because "up" depends on it.
void CRoundControlledCamera::SetPositionAndAxis(const D3DXVECTOR3& position, const D3DXVECTOR3& axis)
{
    m_Position = position;
    m_Axis = axis;
    TurnAxisToMiddlePitch();
}

void CRoundControlledCamera::SetOptions(bool turnOnlyWithLeftButton, bool rollKeys, bool pitchLimit, bool altitudeKeys)
{
    m_bTurnOnlyWithLeftButton = turnOnlyWithLeftButton;
    m_bRollKeys = rollKeys;
    m_bPitchLimit = pitchLimit;
    m_bAltitudeKeys = altitudeKeys;
}

// The free-flying debug camera's input poll: mouse turning, panning and
// orbiting the selected object, the movement keys, the wheel and the state keys.
#include "Scene/ControlledCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Scene/DebugCameraInput.h"
#include "Scene/GeomObject.h"
#include "Scene/ObjectInformation.h"
#include "Utils/VectorMath.h"

namespace {

// The horizontal direction to the right of a view direction.
D3DXVECTOR3 SideOf(const D3DXVECTOR3& forward)
{
    // The y of the direction is dropped, so the side stays level however far the view tilts:
    // forward (0, 0, 1) gives (1, 0, 0), and (1, 0, 0) gives (0, 0, -1).
    return Normalized(D3DXVECTOR3(forward.z, 0.0f, -forward.x));
}

} // namespace

// HandleInput reads the slots by position: 0 left, 1 right, 2 forward, 3 back, 4 up, 5 down. Both
// tables must keep that order, and a key added here also needs a case in IsHandledKey.
void CControlledCamera::GetMovementKeys(int keys[6]) const
{
    static const int Arrows[6] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_END, VK_INSERT};
    static const int Letters[6] = {'A', 'D', 'W', 'S', 'R', 'F'};
    for (int i = 0; i < 6; ++i) keys[i] = m_bLetterKeys ? Letters[i] : Arrows[i];
}

void CControlledCamera::ReadMouseDeltas(int32_t* dx, int32_t* dy, int32_t* dw)
{
    // The read adds to what it is given, so the copy starts at the stored totals. With 100 stored
    // and 7 counts moved it becomes 107 and dx is 7; a failed read leaves it equal and the deltas
    // are zero.
    int32_t totals[4] = {m_MouseTotals[0], m_MouseTotals[1], m_MouseTotals[2], m_MouseTotals[3]};
    CDebugCameraInput::Get()->ReadMouseTotals(totals);
    *dx = totals[0] - m_MouseTotals[0];
    *dy = totals[1] - m_MouseTotals[1];
    *dw = totals[2] - m_MouseTotals[2];
    for (int i = 0; i < 4; ++i) m_MouseTotals[i] = totals[i];
}

D3DXVECTOR3 CControlledCamera::GetForward() const
{
    const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 forward;
    D3DXVec3TransformNormal(&forward, &ahead, &m_Rotation);
    return Normalized(forward);
}

void CControlledCamera::HandleInput()
{
    CDebugCameraInput* input = CDebugCameraInput::Get();
    POINT cursor = {0, 0};
    RECT bounds;
    const bool haveCursor = input->GetCursorPos(&cursor);
    // If the cursor or the rectangle cannot be read, the test is skipped and input is handled as
    // if the cursor were inside.
    if (haveCursor && input->GetWindowRect(m_hWindow, &bounds) && !PtInRect(&bounds, cursor)) {
        // Outside the window nothing moves, but the totals follow the mouse so
        // that coming back does not jump.
        m_bCursorOutside = true;
        input->ReadMouseTotals(m_MouseTotals);
        return;
    }
    m_bCursorOutside = false;

    int keys[6];
    GetMovementKeys(keys);
    // The speed is a distance per poll, not per second, so the timer's interval sets the real
    // pace. Caps Lock cuts it to a fifth.
    const float speed = m_MoveSpeeds[0] * (input->IsToggled(VK_CAPITAL) ? 0.2f : 1.0f);

    int32_t dx;
    int32_t dy;
    int32_t dw;
    ReadMouseDeltas(&dx, &dy, &dw);
    // Tested only after the deltas are read, so the totals keep up while input is off and
    // switching it on again causes no jump.
    if (m_bInputOff) return;

    const bool left = input->IsHeld(VK_LBUTTON);
    const bool middle = input->IsHeld(VK_MBUTTON);
    if (left || middle) {
        const D3DXVECTOR3 forward = GetForward();
        const float yaw = float(dx) * 0.002f;
        float pitch = float(dy) * 0.002f;
        // Never within 0.01 rad of straight up or down: the yaw alone turns.
        const float fromUp = std::acos(std::max(-1.0f, std::min(1.0f, forward.y)));
        // Positive pitch tips the view down and so adds to the angle from straight up. A level
        // view has 1.5708; dy of 100 adds 0.2 and passes, while dy of 785 would reach 3.1408 and
        // is dropped. The clamp before acos keeps a rounded y just above 1 from giving NaN.
        if (fromUp + pitch < 0.01f || fromUp + pitch > 3.1315928f) pitch = 0.0f;
        const D3DXVECTOR3 side = SideOf(forward);
        D3DXMATRIX aroundSide;
        D3DXMATRIX aroundUp;
        D3DXMatrixRotationAxis(&aroundSide, &side, pitch);
        D3DXMatrixRotationY(&aroundUp, yaw);
        // With row vectors the left factor acts first: pitch about the level side axis, then yaw
        // about the world's vertical. Multiplying it after m_Rotation turns the view in world
        // space, which keeps the horizon level.
        const D3DXMATRIX turn = aroundSide * aroundUp;
        m_Rotation = m_Rotation * turn;
        if (middle) {
            // Orbit the selected object (or the origin).
            D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
            ObjectInformationView* view = ObjectInformationView::PeekInstance();
            if (view && view->GetSelected()) {
                const D3DXVECTOR3* p = view->GetSelected()->GetPosition();
                // The object's y and z trade places for the camera's space: (1, 2, 3) becomes (1,
                // 3, 2).
                centre = D3DXVECTOR3(p->x, p->z, p->y);
            }
            const D3DXVECTOR3 offset = m_Position - centre;
            D3DXVECTOR3 turned;
            // The offset gets the same turn as the view, so the centre keeps its distance and its
            // place in the picture.
            D3DXVec3TransformNormal(&turned, &offset, &turn);
            m_Position = centre + turned;
        }
        if (haveCursor) {
            if (!m_bDragging) {
                m_bDragging = true;
                m_DragOrigin[0] = cursor.x;
                m_DragOrigin[1] = cursor.y;
            }
            // Put back on each poll of the drag so that the cursor cannot wander out of the
            // window, which would stop the input. The turning uses the mouse totals, not this
            // position.
            input->SetCursorPos(m_DragOrigin[0], m_DragOrigin[1]);
        }
    } else if (m_bDragging) {
        m_bDragging = false;
        input->SetCursorPos(m_DragOrigin[0], m_DragOrigin[1]);
    }

    // Taken again because the drag above may have changed m_Rotation.
    const D3DXVECTOR3 forward = GetForward();
    const D3DXVECTOR3 side = SideOf(forward);
    if (input->IsHeld(VK_RBUTTON)) {
        D3DXVECTOR3 up;
        // For forward (0, 0, 1) and side (1, 0, 0) this gives (0, -1, 0): the vector points to the
        // bottom of the view, so a positive dy lowers the camera.
        D3DXVec3Cross(&up, &side, &forward);
        up = Normalized(up);
        m_Position += side * speed * float(dx) * 0.3f + up * speed * float(dy) * 0.3f;
    }
    if (input->IsHeld(keys[0]))
        m_Position += side * speed * -1.0f;
    else if (input->IsHeld(keys[1]))
        m_Position += side * speed;

    // Wheel movement takes the place of the forward and back keys for this poll; a dw of 120 moves
    // 6 times the speed.
    if (std::abs(dw) >= 1)
        m_Position += forward * speed * float(dw) * 0.05f;
    else if (input->IsHeld(keys[2]))
        m_Position += forward * speed;
    else if (input->IsHeld(keys[3]))
        m_Position -= forward * speed;

    // These move along the world's vertical, whatever the view's tilt, and cancel out when both
    // are held.
    if (input->IsHeld(keys[4])) m_Position.y += speed;
    if (input->IsHeld(keys[5])) m_Position.y -= speed;

    HandleStateKeys();
}

bool CControlledCamera::IsHandledKey(int key) const
{
    switch (key) {
    case VK_LBUTTON:
    case VK_RBUTTON:
    case VK_MBUTTON:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_CAPITAL:
    case 255:
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT: return true;
    case 'A':
    case 'D':
    case 'F':
    case 'R':
    case 'S':
    // The letters count only while GetMovementKeys hands them out; the arrow keys, End and Insert
    // count in both modes.
    case 'W': return m_bLetterKeys;
    default: return key >= '0' && key <= '9';
    }
}

/*
 * Turns mouse messages into a rotation and a translation matrix that accumulate from move to move.
 * A left press stores the ball point under the cursor; each dragged move turns from that point to
 * the new one, multiplies the turn into the rotation and starts the next from there. Right and
 * middle moves add shifts the same way, from the last cursor position. SetWindow has to come
 * before the first drag, since the window's size is a divisor.
 */
#include "Utils/ArcBall.h"

#include <cmath>

namespace {

// Shared by every arcball: only one is dragged at a time.
D3DXVECTOR3 g_downVector(0.0f, 0.0f, 1.0f);
int g_lastX = 0;
int g_lastY = 0;

// The rotation that carries one unit ball point onto the other (twice their
// angle, as the arcball turns).
D3DXQUATERNION RotationBetween(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    // Cross and dot of unit vectors give the sine and cosine of their angle, where a quaternion
    // holds those of half the turn: points 45 degrees apart turn by 90.
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &from, &to);
    return D3DXQUATERNION(axis.x, axis.y, axis.z, D3DXVec3Dot(&from, &to));
}

} // namespace

CD3DArcBall::CD3DArcBall()
{
    D3DXQuaternionIdentity(&m_down);
    D3DXQuaternionIdentity(&m_now);
    D3DXMatrixIdentity(&m_rotation);
    D3DXMatrixIdentity(&m_rotationDelta);
    D3DXMatrixIdentity(&m_translation);
    D3DXMatrixIdentity(&m_translationDelta);
}

void CD3DArcBall::SetWindow(int width, int height, float radius)
{
    m_width = width;
    m_height = height;
    m_radius = radius;
}

D3DXVECTOR3 CD3DArcBall::ScreenToVector(int x, int y) const
{
    const float halfWidth = float(m_width) / 2.0f, halfHeight = float(m_height) / 2.0f;
    const float vx = (float(x) - halfWidth) / (m_radius * halfWidth);
    const float vy = (halfHeight - float(y)) / (m_radius * halfHeight);
    const float mag = vx * vx + vy * vy;
    // Past the rim the root below would be of a negative number. With 800 by 600 and radius 0.9,
    // (760, 300) lies on the rim at (1, 0, 0) and the corner (800, 0) becomes about (0.71, 0.71,
    // 0).
    if (mag > 1.0f) {
        const float scale = 1.0f / std::sqrt(mag);
        return D3DXVECTOR3(vx * scale, vy * scale, 0.0f);
    }
    return D3DXVECTOR3(vx, vy, std::sqrt(1.0f - mag));
}

bool CD3DArcBall::HandleMouseMessages(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = short(LOWORD(lParam));
    const int y = short(HIWORD(lParam));

    switch (message) {
    case WM_LBUTTONDOWN:
        m_bDrag = true;
        g_downVector = ScreenToVector(x, y);
        return true;
    case WM_LBUTTONUP:
        m_bDrag = false;
        m_down = m_now;
        return true;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        g_lastX = x;
        g_lastY = y;
        return true;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) {
            if (m_bDrag) {
                const D3DXVECTOR3 current = ScreenToVector(x, y);
                const D3DXQUATERNION turn = RotationBetween(g_downVector, current);
                D3DXQuaternionMultiply(&m_now, &m_down, &turn);
                D3DXMatrixRotationQuaternion(&m_rotationDelta, &m_now);
                D3DXMatrixMultiply(&m_rotation, &m_rotation, &m_rotationDelta);
                // The turn is in m_rotation already: left in m_now, it would be copied to m_down
                // on button-up and applied again by the next drag.
                D3DXQuaternionIdentity(&m_down);
                D3DXQuaternionIdentity(&m_now);
                g_downVector = current;
            }
        } else if ((wParam & MK_RBUTTON) || (wParam & MK_MBUTTON)) {
            // With translation radius 1, a move right by a tenth of the width gives dx -0.1 and a
            // shift of +0.2.
            const float dx = float(g_lastX - x) / float(m_width);
            const float dy = float(g_lastY - y) / float(m_height);
            if (wParam & MK_RBUTTON)
                D3DXMatrixTranslation(
                        &m_translationDelta, dx * m_translationRadius * -2.0f, dy * m_translationRadius * 2.0f, 0.0f);
            else
                D3DXMatrixTranslation(&m_translationDelta, 0.0f, 0.0f, dy * m_translationRadius * 5.0f);
            D3DXMatrixMultiply(&m_translation, &m_translation, &m_translationDelta);
            g_lastX = x;
            g_lastY = y;
        }
        return true;
    default: return false;
    }
}

#pragma once

#include <windows.h>
#include <d3dx9.h>

// Mouse-driven rotation and translation: the left button turns an imagined
// ball under the window, the right button moves across the screen, the middle
// button in depth.
class CD3DArcBall {
public:
    CD3DArcBall();

    // radius: the ball's size as a fraction of half the window.
    void SetWindow(int width, int height, float radius = 0.9f);
    void SetTranslationRadius(float radius) { m_translationRadius = radius; }

    // Returns true for the mouse messages it uses.
    bool HandleMouseMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // A window position on the unit ball: inside the ball's circle on its
    // front surface, outside scaled onto the circle with z 0.
    D3DXVECTOR3 ScreenToVector(int x, int y) const;

    const D3DXMATRIX* GetRotationMatrix() const { return &m_rotation; }
    const D3DXMATRIX* GetRotationDeltaMatrix() const { return &m_rotationDelta; }
    const D3DXMATRIX* GetTranslationMatrix() const { return &m_translation; }
    const D3DXMATRIX* GetTranslationDeltaMatrix() const { return &m_translationDelta; }
    bool IsBeingDragged() const { return m_bDrag; }

private:
    int m_width = 0;
    int m_height = 0;
    float m_radius = 1.0f;
    float m_translationRadius = 1.0f;
    D3DXQUATERNION m_down;
    D3DXQUATERNION m_now;
    D3DXMATRIX m_rotation;
    D3DXMATRIX m_rotationDelta;
    D3DXMATRIX m_translation;
    D3DXMATRIX m_translationDelta;
    bool m_bDrag = false;
};

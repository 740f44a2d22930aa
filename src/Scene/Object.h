// The least of the scene's object node that the sounds need: a world position
// a sound can follow. The scene model's own object tree replaces this header.
#pragma once

#include <d3dx9math.h>

class Object {
public:
    virtual ~Object() = default;
    // The world position in scene coordinates (z up).
    virtual D3DXVECTOR3 GetPosition() const { return m_Position; }

protected:
    D3DXVECTOR3 m_Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

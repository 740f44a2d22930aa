// The least of the scene's object node that the sounds, the units and the
// script wrappers need: a name, a local matrix and a world position. The scene
// model's own object tree replaces this header.
#pragma once

#include <d3dx9math.h>

#include <string>

class Object {
public:
    Object() = default;
    explicit Object(const std::string& name) : m_Name(name) { }
    virtual ~Object() = default;
    // The world position in scene coordinates (z up).
    virtual D3DXVECTOR3 GetPosition() const { return m_Position; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const D3DXMATRIX& GetLocalMatrix() const { return m_LocalMatrix; }
    void SetLocalMatrix(const D3DXMATRIX& matrix) { m_LocalMatrix = matrix; }

protected:
    D3DXVECTOR3 m_Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    std::string m_Name;
    D3DXMATRIX m_LocalMatrix = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
};

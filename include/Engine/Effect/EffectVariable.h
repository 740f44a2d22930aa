#pragma once

// One named, typed value that passes hand to the device: a state value, a
// texture, a transform, a shader constant or a shader-variant selector. Passes
// read it when they are applied, so a change reaches every pass that binds it.

#include <windows.h>
#include <d3d9.h>

#include <memory>
#include <string>

class EffectVariable {
public:
    enum Type {
        TVUndefined = 0,
        TVDWORD = 1,
        TVVector = 2,
        TVMatrix = 3,
        TVTexture = 4,
        TVMatrixArray = 5,
        TVVectorArray = 6,
    };

    EffectVariable(const std::string& name, const std::string& effectName);

    // Typed setters: an undefined variable takes the type; a variable of
    // another type ignores the value.
    void SetDWORD(DWORD value);
    void SetVector(float x, float y, float z, float w);
    void SetMatrix(const float* sixteen);
    void SetTexture(IDirect3DBaseTexture9* texture);

    // Array setters retype the variable. The array stays the caller's and must
    // outlive every pass that may apply it; counts above the maximum are
    // reported and clamped.
    unsigned SetVectorArray(const float* vectors, unsigned count);
    void SetMatrixArray(const float* matrices, unsigned count);
    void SetMaxArraySize(unsigned count) { m_maxArraySize = count; }

    Type GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetEffectName() const { return m_effectName; }
    void SetEffectName(const std::string& name) { m_effectName = name; }
    unsigned GetMaxArraySize() const { return m_maxArraySize; }

    DWORD GetDWORD() const { return m_dword; }
    const float* GetVector() const { return m_vector; }
    const float* GetMatrix() const { return m_matrix; }
    IDirect3DBaseTexture9* const* GetTextureSlot() const { return &m_texture; }
    IDirect3DBaseTexture9* GetTexture() const { return m_texture; }
    const float* GetMatrixArray() const { return m_matrixArray; }
    unsigned GetMatrixArrayCount() const { return m_matrixArrayCount; }
    const float* GetVectorArray() const { return m_vectorArray; }
    unsigned GetVectorArrayCount() const { return m_vectorArrayCount; }

    // Writes the value to the main log.
    void Dump() const;

private:
    unsigned StoreArray(
            const char* kind, const float* data, unsigned count, Type type, const float*& array, unsigned& stored);

    DWORD m_dword = 0;
    float m_vector[4] = {0, 0, 0, 0};
    float m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    IDirect3DBaseTexture9* m_texture = nullptr; // not owned, not counted
    Type m_type = TVUndefined;
    std::string m_name;
    std::string m_effectName;
    const float* m_matrixArray = nullptr;
    unsigned m_matrixArrayCount = 0;
    const float* m_vectorArray = nullptr;
    unsigned m_vectorArrayCount = 0;
    unsigned m_maxArraySize = 0;
};

using EffectVariablePtr = std::shared_ptr<EffectVariable>;

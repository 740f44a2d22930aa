#pragma once

// One rendering pass of a technique: the ordered state, texture, transform,
// shader-variant and shader-constant records that Apply gives the device.
// Every value comes from an EffectVariable read at apply time.

#include "Engine/Effect/EffectVariable.h"

#include <windows.h>
#include <d3d9.h>

#include <string>
#include <unordered_map>
#include <vector>

// A counted reference to a COM object: copying adds a reference, destruction
// releases it.
template <class T> class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* p) : m_p(p)
    {
        if (m_p) m_p->AddRef();
    }
    ComRef(const ComRef& other) : ComRef(other.m_p) { }
    ComRef& operator=(const ComRef& other)
    {
        if (other.m_p) other.m_p->AddRef();
        if (m_p) m_p->Release();
        m_p = other.m_p;
        return *this;
    }
    ~ComRef()
    {
        if (m_p) m_p->Release();
    }
    T* Get() const { return m_p; }

private:
    T* m_p = nullptr;
};

// Constant type codes of the shader-constant records.
enum ShaderConstantType {
    ConstantFloat4 = 0,
    ConstantMatrix = 1,
    ConstantMatrixArray = 2,
    ConstantMatrixArray4x3 = 3,
    ConstantFloat4Array = 4,
};

struct LocalTextureStageState {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    EffectVariablePtr variable;
};

struct LocalSamplerState {
    DWORD sampler;
    D3DSAMPLERSTATETYPE state;
    EffectVariablePtr variable;
};

struct LocalRenderState {
    D3DRENDERSTATETYPE state;
    EffectVariablePtr variable;
};

struct LocalTexture {
    DWORD stage;
    EffectVariablePtr variable;
};

struct LocalTransformationVariable {
    D3DTRANSFORMSTATETYPE state;
    EffectVariablePtr variable;
};

struct LocalShaderConstant {
    UINT firstRegister;
    DWORD type; // ShaderConstantType
    EffectVariablePtr variable;
    UINT arraySize; // as declared; not used when applying
};
using LocalPixelShaderConstant = LocalShaderConstant;
using LocalVertexShaderConstant = LocalShaderConstant;

// Where one compiled HLSL variant reads the pass's declared constants, taken
// from that variant's own constant table: a compiler may place uniforms away
// from the declared register (Wine's does) or drop the ones it doesn't use,
// and two variants of a pass may do so differently. Empty for assembled code
// and for constants the variant never saw: they use the declared register.
struct ShaderConstantPlacement {
    static const UINT Dropped = ~0u;
    // By variable name: the register the variant reads, or Dropped.
    std::unordered_map<std::string, UINT> registers;

    // The register to send the constant to; false when the variant doesn't read it.
    bool Place(const LocalShaderConstant& constant, UINT& reg) const;
};

struct PixelShaderVariant {
    DWORD matchValue;
    EffectVariablePtr matchVariable; // empty: always matches
    ComRef<IDirect3DPixelShader9> shader;
    ShaderConstantPlacement placement;
};

struct VertexShaderVariant {
    DWORD matchValue;
    EffectVariablePtr matchVariable;
    ComRef<IDirect3DVertexShader9> shader;
    ComRef<IDirect3DVertexDeclaration9> declaration;
    ShaderConstantPlacement placement;
};

class Pass {
public:
    enum VertexInput { InputPosition = 0, InputNormal, InputTexCoord, InputTangent, InputBinormal, InputCount };

    // A null variable gives the record a private variable holding the literal.
    void AddTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value, EffectVariablePtr variable);
    void AddSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value, EffectVariablePtr variable);
    void AddRenderState(D3DRENDERSTATETYPE state, DWORD value, EffectVariablePtr variable);
    void AddTexture(DWORD stage, EffectVariablePtr variable);
    void AddTransformationVariable(D3DTRANSFORMSTATETYPE state, EffectVariablePtr variable);

    void AddPixelShaderConstant(UINT firstRegister, DWORD type, UINT arraySize, EffectVariablePtr variable);
    void AddPixelShaderConstant(UINT firstRegister, DWORD type, const EffectVariable& value);
    void AddVertexShaderConstant(UINT firstRegister, DWORD type, UINT arraySize, EffectVariablePtr variable);
    void AddVertexShaderConstant(UINT firstRegister, DWORD type, const EffectVariable& value);

    void AddPixelShader(IDirect3DPixelShader9* shader, DWORD matchValue, EffectVariablePtr matchVariable,
            const ShaderConstantPlacement& placement = ShaderConstantPlacement());
    void AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration, DWORD matchValue,
            EffectVariablePtr matchVariable, const ShaderConstantPlacement& placement = ShaderConstantPlacement());

    void SetVertexInputs(const std::vector<std::string>& names);
    bool NeedsTangents() const { return m_vertexInputs[InputTangent]; }
    bool HasVertexInput(VertexInput input) const { return m_vertexInputs[input]; }

    // Sets the pass on the device: states through the render-state cache,
    // textures, shaders and constants on the device itself.
    void Apply() const;

    // Re-points records at the table's variables of the same names.
    void RebindVariables(const std::unordered_map<std::string, EffectVariablePtr>& table);
    void Clear();

    const std::vector<LocalTextureStageState>& GetTextureStageStates() const { return m_textureStageStates; }
    const std::vector<LocalSamplerState>& GetSamplerStates() const { return m_samplerStates; }
    const std::vector<LocalRenderState>& GetRenderStates() const { return m_renderStates; }
    const std::vector<LocalTexture>& GetTextures() const { return m_textures; }
    const std::vector<LocalTransformationVariable>& GetTransforms() const { return m_transforms; }
    const std::vector<PixelShaderVariant>& GetPixelShaders() const { return m_pixelShaders; }
    const std::vector<VertexShaderVariant>& GetVertexShaders() const { return m_vertexShaders; }
    const std::vector<LocalPixelShaderConstant>& GetPixelShaderConstants() const { return m_pixelConstants; }
    const std::vector<LocalVertexShaderConstant>& GetVertexShaderConstants() const { return m_vertexConstants; }

private:
    std::vector<LocalTextureStageState> m_textureStageStates;
    std::vector<LocalSamplerState> m_samplerStates;
    std::vector<LocalRenderState> m_renderStates;
    std::vector<LocalTexture> m_textures;
    std::vector<LocalTransformationVariable> m_transforms;
    std::vector<PixelShaderVariant> m_pixelShaders;
    std::vector<VertexShaderVariant> m_vertexShaders;
    std::vector<LocalPixelShaderConstant> m_pixelConstants;
    std::vector<LocalVertexShaderConstant> m_vertexConstants;
    bool m_vertexInputs[InputCount] = {false, false, false, false, false};
};

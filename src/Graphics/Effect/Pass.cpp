// Passes: building the record lists and applying them to the device.
#include "Engine/Effect/Pass.h"

#include "Graphics/ResourceManager.h"

namespace {

// A pass is recorded once as lists of states, textures, constants and shaders, and Apply replays
// them through CResourceManager. Nearly every record points to an EffectVariable: a literal value
// gets a private one, a named value shares the technique's. Apply therefore reads all values the
// same way, and a variable set between two calls takes effect without rebuilding the lists.
// Shaders are kept as variants, of which Apply picks one by the current value of a variable.
EffectVariablePtr PrivateDWORD(const char* name, DWORD value, EffectVariablePtr variable)
{
    if (variable) return variable;
    auto local = std::make_shared<EffectVariable>(name, "");
    local->SetDWORD(value);
    return local;
}

// A snapshot: setting the original variable later doesn't reach the pass.
EffectVariablePtr PrivateCopy(const char* name, const EffectVariable& value)
{
    auto local = std::make_shared<EffectVariable>(name, "");
    *local = value;
    return local;
}

// Sends one constant record; false when it has nothing to send.
template <class SetConstants>
void SendConstant(
        const LocalShaderConstant& constant, const ShaderConstantPlacement& placement, SetConstants setConstants)
{
    UINT reg = constant.firstRegister;
    // May move reg to another register, or drop the constant for this shader.
    if (!placement.Place(constant, reg)) return;
    const EffectVariable& v = *constant.variable;
    switch (constant.type) {
    case ConstantFloat4: setConstants(reg, v.GetVector(), 1); break;
    // A matrix fills four registers of four floats each.
    case ConstantMatrix: setConstants(reg, v.GetMatrix(), 4); break;
    case ConstantMatrixArray:
        if (v.GetMatrixArray() && v.GetMatrixArrayCount())
            setConstants(reg, v.GetMatrixArray(), 4 * v.GetMatrixArrayCount());
        break;
    // These matrices are stored as plain vectors, three to a matrix, so the vector count is
    // already the register count; 10 matrices arrive as 30 vectors.
    case ConstantMatrixArray4x3:
    case ConstantFloat4Array:
        if (v.GetVectorArray() && v.GetVectorArrayCount())
            setConstants(reg, v.GetVectorArray(), v.GetVectorArrayCount());
        break;
    default: break;
    }
}

// The first match in order of adding wins, and a variant without a variable matches always, so it
// must be added last. With variants for 1 and 2 and then an unconditional one, a value of 3 picks
// the last. Null means that nothing matched.
template <class Variant> const Variant* SelectVariant(const std::vector<Variant>& variants)
{
    for (const Variant& variant : variants)
        if (!variant.matchVariable || variant.matchVariable->GetDWORD() == variant.matchValue) return &variant;
    return nullptr;
}

} // namespace

// The value counts only when no variable is given; the sampler and render state versions work the
// same way.
void Pass::AddTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value, EffectVariablePtr variable)
{
    m_textureStageStates.push_back({stage, state, PrivateDWORD("LocalTextureStageState", value, variable)});
}

void Pass::AddSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value, EffectVariablePtr variable)
{
    m_samplerStates.push_back({sampler, state, PrivateDWORD("LocalSamplerState", value, variable)});
}

void Pass::AddRenderState(D3DRENDERSTATETYPE state, DWORD value, EffectVariablePtr variable)
{
    m_renderStates.push_back({state, PrivateDWORD("LocalRenderState", value, variable)});
}

void Pass::AddTexture(DWORD stage, EffectVariablePtr variable)
{
    if (!variable) {
        variable = std::make_shared<EffectVariable>("LocalTexture", "");
        // A record with a null texture still does something: Apply unbinds the stage and counts it
        // as used.
        variable->SetTexture(nullptr);
    }
    m_textures.push_back({stage, variable});
}

void Pass::AddTransformationVariable(D3DTRANSFORMSTATETYPE state, EffectVariablePtr variable)
{
    if (!variable) variable = std::make_shared<EffectVariable>("LocalTransformationVariable", "");
    m_transforms.push_back({state, variable});
}

// The variable must not be null, since SendConstant reads through it. That function takes array
// lengths from the variable, not from arraySize.
void Pass::AddPixelShaderConstant(UINT firstRegister, DWORD type, UINT arraySize, EffectVariablePtr variable)
{
    m_pixelConstants.push_back({firstRegister, type, variable, arraySize});
}

// For literal constants; the value is copied, so the caller's object may go away.
void Pass::AddPixelShaderConstant(UINT firstRegister, DWORD type, const EffectVariable& value)
{
    m_pixelConstants.push_back({firstRegister, type, PrivateCopy("LocalPixelShaderConstant", value), 0});
}

void Pass::AddVertexShaderConstant(UINT firstRegister, DWORD type, UINT arraySize, EffectVariablePtr variable)
{
    m_vertexConstants.push_back({firstRegister, type, variable, arraySize});
}

void Pass::AddVertexShaderConstant(UINT firstRegister, DWORD type, const EffectVariable& value)
{
    m_vertexConstants.push_back({firstRegister, type, PrivateCopy("LocalVertexShaderConstant", value), 0});
}

// Returns false when this shader drops the constant. Otherwise reg keeps its value, unless the
// name is listed: a constant recorded at register 0 and listed with 8 goes to 8.
bool ShaderConstantPlacement::Place(const LocalShaderConstant& constant, UINT& reg) const
{
    if (registers.empty() || !constant.variable) return true;
    const auto found = registers.find(constant.variable->GetName());
    if (found == registers.end()) return true;
    if (found->second == Dropped) return false;
    reg = found->second;
    return true;
}

// The placement belongs to the variant, so one list of constants can serve shaders that expect
// them in different registers.
void Pass::AddPixelShader(IDirect3DPixelShader9* shader, DWORD matchValue, EffectVariablePtr matchVariable,
        const ShaderConstantPlacement& placement)
{
    m_pixelShaders.push_back({matchValue, matchVariable, ComRef<IDirect3DPixelShader9>(shader), placement});
}

void Pass::AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration, DWORD matchValue,
        EffectVariablePtr matchVariable, const ShaderConstantPlacement& placement)
{
    m_vertexShaders.push_back({matchValue, matchVariable, ComRef<IDirect3DVertexShader9>(shader),
            ComRef<IDirect3DVertexDeclaration9>(declaration), placement});
}

void Pass::SetVertexInputs(const std::vector<std::string>& names)
{
    // Must stay in the order of the input constants, because the position found is used as the
    // index.
    static const char* const inputNames[InputCount] = {"Position", "Normal", "TexCoord", "Tangent", "Binormal"};
    for (const std::string& name : names) {
        // A name that matches none of these exactly, such as "TexCoord0", marks the position
        // input.
        int input = InputPosition;
        for (int i = 0; i < InputCount; ++i)
            if (name == inputNames[i]) input = i;
        m_vertexInputs[input] = true;
    }
}

// Fixed-function state goes first, then the pixel side, then the vertex side. Variables are read
// here, so they must hold their values before the call.
void Pass::Apply() const
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();

    for (const LocalRenderState& r : m_renderStates) cache->SetRenderState(r.state, r.variable->GetDWORD());

    int highestStage = -1;
    auto raise = [&highestStage](DWORD stage) {
        // Compared as int: against an unsigned stage the starting -1 would turn into the largest
        // value and nothing would ever raise it.
        if ((int)stage > highestStage) highestStage = (int)stage;
    };
    for (const LocalTextureStageState& t : m_textureStageStates) {
        cache->SetTextureStageState(t.stage, t.state, t.variable->GetDWORD());
        raise(t.stage);
    }
    for (const LocalSamplerState& s : m_samplerStates) {
        cache->SetSamplerState(s.sampler, s.state, s.variable->GetDWORD());
        raise(s.sampler);
    }
    for (const LocalTexture& t : m_textures) {
        if (device) cache->SetTexture(t.stage, t.variable->GetTexture());
        raise(t.stage);
    }
    // Direct3D 9 has texture stages 0 to 7, and a disabled colour operation ends the chain. If
    // stage 1 is the highest used, stage 2 is switched off; if none is used, stage 0 is. This
    // keeps the stages of an earlier pass from showing through.
    if (highestStage < 7) {
        const DWORD off = (DWORD)(highestStage + 1);
        cache->SetTextureStageState(off, D3DTSS_COLOROP, D3DTOP_DISABLE);
        cache->SetTextureStageState(off, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        if (device) cache->SetTexture(off, nullptr);
    }

    for (const LocalTransformationVariable& t : m_transforms)
        cache->SetTransform(t.state, reinterpret_cast<const D3DMATRIX*>(t.variable->GetMatrix()));

    // Without a device the states above have still gone to the cache; only textures and shaders
    // are left out.
    if (!device) return;

    if (const PixelShaderVariant* pixel = SelectVariant(m_pixelShaders)) {
        for (const LocalPixelShaderConstant& c : m_pixelConstants)
            SendConstant(c, pixel->placement, [cache](UINT reg, const float* data, UINT count) {
                cache->SetPixelShaderConstantF(reg, data, count);
            });
        cache->SetPixelShader(pixel->shader.Get());
    } else {
        // No matching variant means fixed-function pixel processing, not the shader of the
        // previous pass.
        cache->SetPixelShader(nullptr);
    }

    const VertexShaderVariant* vertex = SelectVariant(m_vertexShaders);
    // Vertex constants are sent only for a chosen vertex shader, so this path leaves before them.
    if (!vertex) {
        cache->SetClipPlaneForFixedFunction();
        return;
    }
    for (const LocalVertexShaderConstant& c : m_vertexConstants)
        SendConstant(c, vertex->placement, [cache](UINT reg, const float* data, UINT count) {
            cache->SetVertexShaderConstantF(reg, data, count);
        });
    // Shaders compute their own coordinates: the fixed-function coordinate
    // routing and transforms of every stage must not interfere.
    for (DWORD stage = 0; stage < 8; ++stage) {
        // Each stage reads the coordinate set of its own number, and 0 turns the texture transform
        // off.
        cache->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        cache->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    }
    cache->SetVertexShader(vertex->shader.Get());
    cache->SetVertexDeclaration(vertex->declaration.Get());
    cache->SetClipPlaneForShaders();
}

// Points records at the variables of the same name in the table; null ones and names not found
// stay as they are. Technique's assignment needs this because copying a pass copies the pointers,
// not the variables.
void Pass::RebindVariables(const std::unordered_map<std::string, EffectVariablePtr>& table)
{
    auto rebind = [&table](EffectVariablePtr& variable) {
        if (!variable) return;
        auto found = table.find(variable->GetName());
        if (found != table.end() && found->second) variable = found->second;
    };
    for (auto& r : m_textureStageStates) rebind(r.variable);
    for (auto& r : m_samplerStates) rebind(r.variable);
    for (auto& r : m_renderStates) rebind(r.variable);
    for (auto& r : m_textures) rebind(r.variable);
    for (auto& r : m_transforms) rebind(r.variable);
    for (auto& r : m_pixelConstants) rebind(r.variable);
    for (auto& r : m_vertexConstants) rebind(r.variable);
    // The selecting variables must move too, or a copy would choose its shaders by the original's
    // values.
    for (auto& r : m_pixelShaders) rebind(r.matchVariable);
    for (auto& r : m_vertexShaders) rebind(r.matchVariable);
}

// Assigning a fresh pass resets all members at once, including the marked vertex inputs.
void Pass::Clear()
{
    *this = Pass();
}

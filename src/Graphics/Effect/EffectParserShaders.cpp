// The shader half of the effect description reader: shader constants and
// their registers, Match guards, vertex declarations, HLSL compilation and
// assembly, shader creation and named-shader links.
#include "Graphics/Effect/EffectParser.h"

#include "Graphics/ResourceManager.h"
#include "Utils/DXErrorName.h"
#include "Utils/FormatString.h"

#include <tinyxml.h>

#include <climits>
#include <cstdio>
#include <regex>
#include <sstream>

namespace {

// Turns the shader elements of a pass into Direct3D shaders and constant records. Constants are
// read first and given registers; a Code element then has matching HLSL declarations put before
// its text, is compiled or assembled, and becomes a variant of the pass, guarded by the Match read
// before it. The constant table of the compiled code tells where each variable really landed.
// Shaders with a name are also kept in maps, from which later elements can link them without
// compiling again. A compile error costs one shader, while a refusal by the device throws and
// costs the technique.
struct ConstantTypeInfo {
    const char* keyword;
    DWORD code;
    const char* hlslType;
};

// The HLSL type is that of a single element; ConstantDeclarations adds the array size where there
// is one.
const ConstantTypeInfo kConstantTypes[] = {{"Float4", ConstantFloat4, "float4"}, {"Matrix", ConstantMatrix, "float4x4"},
        {"MatrixArray", ConstantMatrixArray, "float4x4"}, {"MatrixArray4x3", ConstantMatrixArray4x3, "float4x3"},
        {"Float4Array", ConstantFloat4Array, "float4"}};

const ConstantTypeInfo* FindConstantType(const std::string& keyword)
{
    // Keywords match in any letter case. The result points into the static table, so it never
    // needs freeing; an unknown keyword gives null.
    for (const ConstantTypeInfo& info : kConstantTypes)
        if (_stricmp(info.keyword, keyword.c_str()) == 0) return &info;
    return nullptr;
}

const std::map<std::string, DWORD>& DeclTypes()
{
    // Keys must be in upper case, because ParseDeclType raises its text before the lookup. A type
    // added here also needs its size in DeclTypeSize, or the elements after it in a stream would
    // get wrong offsets.
    static const std::map<std::string, DWORD> table = {{"FLOAT1", D3DDECLTYPE_FLOAT1}, {"FLOAT2", D3DDECLTYPE_FLOAT2},
            {"FLOAT3", D3DDECLTYPE_FLOAT3}, {"FLOAT4", D3DDECLTYPE_FLOAT4}, {"COLOR", D3DDECLTYPE_D3DCOLOR},
            {"UBYTE4", D3DDECLTYPE_UBYTE4}, {"SHORT2", D3DDECLTYPE_SHORT2}, {"SHORT4", D3DDECLTYPE_SHORT4}};
    return table;
}

const std::map<std::string, DWORD>& DeclUsages()
{
    static const std::map<std::string, DWORD> table = {{"POSITION", D3DDECLUSAGE_POSITION},
            {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT}, {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES},
            {"NORMAL", D3DDECLUSAGE_NORMAL}, {"TEXCOORD", D3DDECLUSAGE_TEXCOORD}, {"TANGENT", D3DDECLUSAGE_TANGENT},
            {"BINORMAL", D3DDECLUSAGE_BINORMAL}, {"COLOR", D3DDECLUSAGE_COLOR}};
    return table;
}

// A register number; -1 when the text has none or one out of range.
int ReadRegister(const char* text)
{
    long long value = 0;
    // Both ends are checked while the value is still a long long, before the cast to int. "0x10"
    // gives 16, while "70000" is above 0xFFFF and gives -1.
    if (!text || !EffectParser::ReadInteger(text, value) || value < -1 || value > 0xFFFF) return -1;
    return (int)value;
}

std::string BufferText(ID3DXBuffer* buffer)
{
    if (!buffer) return std::string();
    const char* data = static_cast<const char*>(buffer->GetBufferPointer());
    // Copied by the buffer's size and then cut at the first NUL, so the text is right with or
    // without a terminator inside the buffer.
    std::string text(data, buffer->GetBufferSize());
    const size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
}

std::string Text(const char* text)
{
    // Building a std::string from a null pointer is undefined, and Attribute returns null for a
    // missing attribute.
    return text ? text : "";
}

// Compiles HLSL (type "hlsl") or assembles anything else. The error text is
// the compiler's, formatted with the offending lines.
ID3DXBuffer* CompileCode(TiXmlElement* code, const std::string& source, const char* defaultProfile, std::string& errors,
        ID3DXConstantTable** table)
{
    ID3DXBuffer* compiled = nullptr;
    ID3DXBuffer* messages = nullptr;
    const char* type = code->Attribute("Type");
    HRESULT hr;
    if (type && _stricmp(type, "hlsl") == 0) {
        const char* entry = code->Attribute("Entry");
        const char* profile = code->Attribute("Profile");
        // Entry falls back to "main" and Profile to the caller's default. Only this branch can
        // fill the constant table; assembled code has none.
        hr = D3DXCompileShader(source.c_str(), (UINT)source.size(), nullptr, nullptr, entry ? entry : "main",
                profile ? profile : defaultProfile, 0, &compiled, &messages, table);
    } else {
        hr = D3DXAssembleShader(source.c_str(), (UINT)source.size(), nullptr, nullptr, 0, &compiled, &messages);
    }
    // Success without any code is treated as a failure too, so callers need to test nothing but
    // the returned buffer.
    if (FAILED(hr) || !compiled) {
        const std::string raw = BufferText(messages);
        errors = EffectParser::FormatCompileErrors(source, raw);
        // Messages without a (line,column) part would otherwise vanish.
        if (errors.empty()) errors = raw.empty() ? std::string(GetDXErrorName(hr)) : raw;
        // After a failure the caller owns nothing: buffer and table are both released and null.
        // After success it must release the buffer and, for HLSL, the table.
        if (compiled) compiled->Release();
        compiled = nullptr;
        if (table && *table) (*table)->Release();
        if (table) *table = nullptr;
    }
    if (messages) messages->Release();
    return compiled;
}

// Some compilers (Wine's) place uniforms where they like and ignore the
// declared register, and drop the ones the code doesn't read: the variant's
// own constant table tells where each declared constant landed. With a
// compiler that honours the declarations nothing moves.
ShaderConstantPlacement PlaceConstants(
        ID3DXConstantTable* table, const std::vector<ShaderConstantDeclaration>& declarations)
{
    ShaderConstantPlacement placement;
    // Assembled code comes without a table; the empty placement then says nothing about any
    // constant.
    if (!table) return placement;
    for (const ShaderConstantDeclaration& declaration : declarations) {
        D3DXHANDLE handle = table->GetConstantByName(nullptr, declaration.variableName.c_str());
        D3DXCONSTANT_DESC desc;
        UINT count = 1;
        if (!handle) {
            // Declared but absent from the table means the compiler left it out, which is recorded
            // so that it differs from a constant with no entry.
            placement.registers[declaration.variableName] = ShaderConstantPlacement::Dropped;
            continue;
        }
        // Constants outside the float registers, or without a readable description, get no entry.
        // Otherwise a constant declared at c4 that landed in c0 is recorded with 0.
        if (FAILED(table->GetConstantDesc(handle, &desc, &count)) || desc.RegisterSet != D3DXRS_FLOAT4) continue;
        placement.registers[declaration.variableName] = desc.RegisterIndex;
    }
    return placement;
}

} // namespace

int ParseConstantType(const std::string& text, std::string& expected)
{
    // The code comes back as an int because -1 marks an unknown keyword; `expected` is left alone
    // on success.
    if (const ConstantTypeInfo* type = FindConstantType(text)) return (int)type->code;
    expected = "\"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or \"Float4Array\"";
    return -1;
}

bool ParseConstantVector(const std::string& text, EffectVariable& variable)
{
    float v[4];
    // All four numbers must convert, as in "(1, 0.5, 0, 1)". The variable is written only after
    // that, so a failed read leaves it unchanged.
    if (text.empty() || text[0] != '(' || sscanf(text.c_str(), "(%f, %f, %f, %f)", &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    variable.SetVector(v[0], v[1], v[2], v[3]);
    return true;
}

DWORD ParseDeclType(const std::string& text, std::string& expected)
{
    return EffectParser::LookupName(DeclTypes(), EffectParser::UpperName(text), expected);
}

DWORD ParseDeclUsage(const std::string& text, std::string& expected)
{
    return EffectParser::LookupName(DeclUsages(), EffectParser::UpperName(text), expected);
}

unsigned DeclTypeSize(DWORD type)
{
    // Indexed by the D3DDECLTYPE value: FLOAT1 to FLOAT4 are 0 to 3, then D3DCOLOR, UBYTE4, SHORT2
    // and SHORT4. FLOAT3, for example, is 2 and gives 12 bytes.
    static const unsigned sizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < 8 ? sizes[type] : 0;
}

IDirect3DDevice9* EffectParser::Device() const
{
    return CResourceManager::Instance()->GetDevice();
}

void EffectParser::ParseVertexShaderConstant(TiXmlElement* element)
{
    ParseShaderConstant(element, true);
}

void EffectParser::ParsePixelShaderConstant(TiXmlElement* element)
{
    ParseShaderConstant(element, false);
}

void EffectParser::ParseShaderConstant(TiXmlElement* element, bool vertex)
{
    const char* kind = vertex ? "VertexShaderConstant" : "PixelShaderConstant";
    // Vertex and pixel shaders have separate register sets in Direct3D, so each kind counts on its
    // own.
    int& counter = vertex ? m_nextVertexRegister : m_nextPixelRegister;
    const char* registerText = element->Attribute("Register");
    const std::string typeText = Text(element->Attribute("Type"));
    const std::string valueText = Text(element->Attribute("Value"));

    std::string typeExpected;
    const int typeCode = ParseConstantType(typeText, typeExpected);
    if (typeCode < 0) {
        AddMessage("Error in %s->Type: Find %s; Expected %s\n", kind, typeText.c_str(), typeExpected.c_str());
        return;
    }
    const ConstantTypeInfo* type = FindConstantType(typeText);
    int first = counter;
    if (registerText) {
        first = ReadRegister(registerText);
        // An explicit Register also moves the running counter. A Matrix at Register 10 takes c10
        // to c13, and a following constant without a Register starts at 14.
        counter = first;
    }
    int n = 1;
    if (const char* arraySize = element->Attribute("ArraySize")) {
        if (sscanf(arraySize, "%d", &n) != 1) n = 1;
    }
    // Hostile sizes must not wrap the register arithmetic.
    if (n < 0 || n > 4096) n = 1;
    // From here `used` is the number of registers taken and n the count handed to the pass. They
    // differ for matrices: a MatrixArray of 20 keeps n at 20 but takes 80 registers.
    int used = n;
    if (type->code == ConstantMatrix || type->code == ConstantMatrixArray) used = 4 * n;
    if (type->code == ConstantMatrixArray4x3) {
        // This type is counted in registers, three to a matrix: an ArraySize of 20 makes both n
        // and `used` 60. ConstantDeclarations divides by 3 again to get back to 20 matrices.
        n = 3 * n;
        used = n;
    }
    // Past the last register every further constant is refused by the device.
    counter = first + used < 0x10000 ? first + used : 0x10000;
    // Tested before anything is declared or added, so a bad register leaves neither a variable nor
    // a constant behind.
    if (first < 0) {
        AddMessage("Error in %s->Register: Find %s; Expected Integer\n", kind, Text(registerText).c_str());
        return;
    }

    std::string name;
    if (StripVariablePrefix(valueText, name)) {
        const std::string params = Text(element->Attribute("Params"));
        // Params fills all four components and ParamX to ParamW override single ones: Params "a"
        // with ParamY "b" gives a, b, a, a.
        std::array<std::string, 4> parameters = {params, params, params, params};
        static const char* const componentNames[4] = {"ParamX", "ParamY", "ParamZ", "ParamW"};
        for (int i = 0; i < 4; ++i)
            if (const char* p = element->Attribute(componentNames[i])) parameters[i] = p;
        m_technique.DeclareVariable(name, m_passIndex, parameters);
        EffectVariablePtr variable = m_technique.GetVariable(name);
        variable->SetMaxArraySize((unsigned)n);
        if (type->code == ConstantMatrixArray) variable->SetMatrixArray(nullptr, 0);
        if (type->code == ConstantMatrixArray4x3 || type->code == ConstantFloat4Array)
            variable->SetVectorArray(nullptr, 0);
        // The pass gets the constant for drawing, while the list entry below serves the generated
        // HLSL declarations and PlaceConstants.
        if (vertex)
            m_pass.AddVertexShaderConstant((UINT)first, type->code, (UINT)n, variable);
        else
            m_pass.AddPixelShaderConstant((UINT)first, type->code, (UINT)n, variable);
        (vertex ? m_vertexConstants : m_pixelConstants).push_back({first, typeText, name, n});
        return;
    }

    // A literal goes to the pass with its register but not into the constant lists, so no HLSL
    // declaration is generated for it and PlaceConstants does not look it up.
    EffectVariable value("LocalConstant", m_pTarget->GetName());
    if (ParseConstantVector(valueText, value)) {
        if (vertex)
            m_pass.AddVertexShaderConstant((UINT)first, type->code, value);
        else
            m_pass.AddPixelShaderConstant((UINT)first, type->code, value);
        return;
    }
    AddMessage("Error in %s->Value: Find %s; Expected variable or vector\n", kind, valueText.c_str());
}

void EffectParser::ParseMatch(TiXmlElement* element)
{
    std::string name;
    if (!StripVariablePrefix(Text(element->Attribute("Value")), name)) {
        AddMessage("Expected variable in 'Value' attribute\n");
        return;
    }
    // Nothing is built here: the values wait in members until MatchGuard reads them. A Match must
    // therefore stand before the Code it guards; for a Link its place does not matter, since links
    // are resolved after all children.
    m_matchName = name;
    unsigned equal = 0;
    const char* equalText = element->Attribute("Equal");
    if (!equalText || sscanf(equalText, "%u", &equal) != 1) {
        AddMessage("Expected integer in 'Equal' attribute\n");
        return;
    }
    m_matchValue = equal;
    long long fallback = -1;
    const char* defaultText = element->Attribute("Default");
    // A default beyond int's range counts as none, like a missing or unreadable one.
    if (!defaultText || !ReadInteger(defaultText, fallback) || fallback < 0 || fallback > INT_MAX) fallback = -1;
    // -1 stands for no default, which MatchGuard tests with >= 0.
    m_matchDefault = int(fallback);
}

EffectVariablePtr EffectParser::MatchGuard(DWORD& matchValue)
{
    matchValue = 0;
    // Without a Match the guard is null and the value 0, and no variable is declared.
    if (m_matchName.empty()) return nullptr;
    m_technique.DeclareVariable(m_matchName, m_passIndex);
    EffectVariablePtr variable = m_technique.GetVariable(m_matchName);
    // The default is written only to a variable that is still undefined or already holds a DWORD,
    // so one of another type keeps its content.
    if (m_matchDefault >= 0
            && (variable->GetType() == EffectVariable::TVUndefined || variable->GetType() == EffectVariable::TVDWORD))
        variable->SetDWORD((DWORD)m_matchDefault);
    matchValue = m_matchValue;
    return variable;
}

void EffectParser::BeginShaderElement(TiXmlElement* element)
{
    // Match and name belong to one shader element. Left in place, they would guard the next shader
    // or store it under the wrong name.
    m_matchName.clear();
    m_matchValue = 0;
    m_matchDefault = -1;
    m_shaderName = Text(element->Attribute("Name"));
}

void EffectParser::ParseVertexShader(TiXmlElement* element)
{
    BeginShaderElement(element);
    // Children take effect in document order. The sequence Match, Code, Match, Code gives two
    // variants, each guarded by the Match before it, and a Declaration likewise has to precede the
    // Code that uses it.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (_stricmp(child->Value(), "Declaration") == 0)
            ParseDeclaration(child);
        else if (_stricmp(child->Value(), "Code") == 0)
            BuildVertexShader(child);
        else if (_stricmp(child->Value(), "Match") == 0)
            ParseMatch(child);
    }
    const char* link = element->Attribute("Link");
    if (!link) return;
    // The map lives as long as the parser, so a link reaches shaders of earlier passes and
    // techniques, but not ones that come later in the text.
    auto found = m_namedVertexShaders.find(link);
    if (found == m_namedVertexShaders.end()) {
        AddMessage("Can't find link to vertex shader %s\n", link);
        return;
    }
    DWORD matchValue = 0;
    EffectVariablePtr guard = MatchGuard(matchValue);
    // The guard is that of the linking element, while shader, declaration and placement are those
    // of the named one. The placement was worked out from the constants of the pass that compiled
    // it.
    m_pass.AddVertexShader(
            found->second.shader.Get(), found->second.declaration.Get(), matchValue, guard, found->second.placement);
    m_pass.SetVertexInputs(found->second.vertexInputs);
}

void EffectParser::ParsePixelShader(TiXmlElement* element)
{
    BeginShaderElement(element);
    // Works like ParseVertexShader without a vertex declaration: Match before Code, links last.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (_stricmp(child->Value(), "Code") == 0)
            BuildPixelShader(child);
        else if (_stricmp(child->Value(), "Match") == 0)
            ParseMatch(child);
    }
    const char* link = element->Attribute("Link");
    if (!link) return;
    auto found = m_namedPixelShaders.find(link);
    if (found == m_namedPixelShaders.end()) {
        AddMessage("Can't find link to pixel shader %s\n", link);
        return;
    }
    DWORD matchValue = 0;
    // Taken from this element's own Match; the map does not keep the guard under which the named
    // shader was built.
    EffectVariablePtr guard = MatchGuard(matchValue);
    m_pass.AddPixelShader(found->second.shader.Get(), matchValue, guard, found->second.placement);
}

void EffectParser::ParseDeclaration(TiXmlElement* element)
{
    m_vertexElements.clear();
    m_vertexInputs.clear();
    // Usage indices run through the whole declaration, not per stream: a TEXCOORD in stream 0 gets
    // index 0 and the next one, even in stream 1, gets index 1.
    m_usageCounters.clear();
    m_streamIndex = 0;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (_stricmp(child->Value(), "Stream") == 0) ParseStream(child);
    // CreateVertexDeclaration finds the end of the array by this marker, so it must come last.
    m_vertexElements.push_back(D3DDECL_END());
}

void EffectParser::ParseStream(TiXmlElement* element)
{
    m_streamOffset = 0;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (_stricmp(child->Value(), "Register") == 0) ParseStreamRegister(child);
    // Streams are numbered by position, and one without any registers still uses up a number.
    ++m_streamIndex;
}

void EffectParser::ParseStreamRegister(TiXmlElement* element)
{
    const char* number = element->Attribute("Number");
    const std::string typeText = Text(element->Attribute("Type"));
    const char* semantics = element->Attribute("Semantics");
    if (!semantics) {
        AddMessage("Error in Declaration->Stream->Register->Semantics: empty value\n");
        return;
    }
    // The number must be readable but is not used any further: the place of an element follows
    // from the order of the registers in the stream.
    if (ReadRegister(number) == -1) {
        AddMessage("Error in Declaration->Stream->Register->Number: Find %s; Expected Integer\n", Text(number).c_str());
        return;
    }
    std::string typeExpected, usageExpected;
    const DWORD type = ParseDeclType(typeText, typeExpected);
    const DWORD usage = ParseDeclUsage(semantics, usageExpected);
    const int usageIndex = m_usageCounters[(int)usage]++;
    if (!typeExpected.empty()) {
        AddMessage("Error in Declaration->Stream->Register->Type: Find %s; Expected one of: %s\n", typeText.c_str(),
                typeExpected.c_str());
    } else if (usageExpected.empty()) {
        D3DVERTEXELEMENT9 e
                = {m_streamIndex, m_streamOffset, (BYTE)type, D3DDECLMETHOD_DEFAULT, (BYTE)usage, (BYTE)usageIndex};
        // Offset and stream are those reached so far. A FLOAT3 followed by a FLOAT2 gets the
        // offsets 0 and 12, and the next element would start at 20. An element that is refused
        // does not move the offset.
        m_vertexElements.push_back(e);
        m_streamOffset = (WORD)(m_streamOffset + DeclTypeSize(type));
    }
    if (!usageExpected.empty())
        AddMessage("Error in Declaration->Stream->Register->Semantic: Find %s; Expected one of: %s\n", semantics,
                usageExpected.c_str());
    m_vertexInputs.push_back(semantics);
}

void EffectParser::BuildVertexShader(TiXmlElement* code)
{
    const TiXmlNode* first = code->FirstChild();
    // The code has to be the element's first child; an empty element, or one that starts with a
    // comment, builds nothing and gives no message.
    if (!first || first->Type() != TiXmlNode::TINYXML_TEXT) return;
    const char* type = code->Attribute("Type");
    const bool hlsl = type && _stricmp(type, "hlsl") == 0;
    // HLSL gets declarations for the constants read so far in this pass. Assembly names its
    // registers itself and is passed on as written.
    const std::string source = hlsl ? MakeVertexConstantDeclarations(first->Value()) : std::string(first->Value());
    std::string errors;
    ID3DXConstantTable* table = nullptr;
    ID3DXBuffer* compiled = CompileCode(code, source, "vs_2_0", errors, hlsl ? &table : nullptr);
    if (!compiled) {
        // A compile error only skips this variant, and the reading of the pass goes on.
        AddMessage("Error in vertex shader: %s\n", errors.c_str());
        return;
    }
    IDirect3DDevice9* device = Device();
    // Works on a copy, so the marker added for an empty list does not end up in m_vertexElements.
    // The elements are those of the Declaration read last.
    std::vector<D3DVERTEXELEMENT9> elements = m_vertexElements;
    if (elements.empty()) elements.push_back(D3DDECL_END());
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // A missing device takes the same way out as a refused declaration, so the code below can use
    // the pointer unchecked.
    HRESULT hr = device ? device->CreateVertexDeclaration(elements.data(), &declaration) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        // These are raw COM pointers that unwinding would not release, so each has to go before
        // the throw. ParseTechnique catches it and drops the technique.
        compiled->Release();
        if (table) table->Release();
        AddMessage("Effect %s: Failed to create vertex declaration: %s\n", m_pTarget->GetName().c_str(),
                GetDXErrorName(hr));
        throw ErrorVertexShaderLoading();
    }
    IDirect3DVertexShader9* shader = nullptr;
    hr = device->CreateVertexShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &shader);
    // The device has made its shader from the code by now, so the buffer can go on both paths; the
    // table is still needed to place the constants.
    compiled->Release();
    if (FAILED(hr)) {
        declaration->Release();
        if (table) table->Release();
        AddMessage("Effect %s: Failed to create vertex shader: %s\n", m_pTarget->GetName().c_str(), GetDXErrorName(hr));
        throw ErrorVertexShaderLoading();
    }
    DWORD matchValue = 0;
    EffectVariablePtr guard = MatchGuard(matchValue);
    // Must run before the table is released, and gets the same constants that were declared in the
    // source.
    const ShaderConstantPlacement placement = PlaceConstants(table, m_vertexConstants);
    if (table) table->Release();
    m_pass.AddVertexShader(shader, declaration, matchValue, guard, placement);
    m_pass.SetVertexInputs(m_vertexInputs);
    if (!m_shaderName.empty()) {
        // A name holds one shader: with several Code elements under the same name, the last one
        // built replaces the others.
        NamedVertexShader& named = m_namedVertexShaders[m_shaderName];
        named.shader = ComRef<IDirect3DVertexShader9>(shader);
        named.vertexInputs = m_vertexInputs;
        named.declaration = ComRef<IDirect3DVertexDeclaration9>(declaration);
        named.placement = placement;
    }
    // The variant and the named map hold their own references.
    shader->Release();
    declaration->Release();
}

void EffectParser::BuildPixelShader(TiXmlElement* code)
{
    const TiXmlNode* first = code->FirstChild();
    if (!first || first->Type() != TiXmlNode::TINYXML_TEXT) return;
    const char* type = code->Attribute("Type");
    const bool hlsl = type && _stricmp(type, "hlsl") == 0;
    const std::string source = hlsl ? MakePixelConstantDeclarations(first->Value()) : std::string(first->Value());
    std::string errors;
    ID3DXConstantTable* table = nullptr;
    // Follows the same steps as BuildVertexShader, without a declaration and with a pixel shader
    // profile as the default.
    ID3DXBuffer* compiled = CompileCode(code, source, "ps_2_0", errors, hlsl ? &table : nullptr);
    if (!compiled) {
        AddMessage("Error in pixel shader: \n%s\n", errors.c_str());
        return;
    }
    IDirect3DDevice9* device = Device();
    IDirect3DPixelShader9* shader = nullptr;
    // Without a device this becomes an ordinary failure, reported and thrown like a refusal.
    const HRESULT hr = device
            ? device->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &shader)
            : D3DERR_INVALIDCALL;
    compiled->Release();
    if (FAILED(hr)) {
        if (table) table->Release();
        AddMessage("Effect %s: Failed to create pixel shader: %s\n", m_pTarget->GetName().c_str(), GetDXErrorName(hr));
        throw ErrorPixelShaderLoading();
    }
    DWORD matchValue = 0;
    EffectVariablePtr guard = MatchGuard(matchValue);
    // Only constants are placed. Samplers keep the stage number written into their declaration.
    const ShaderConstantPlacement placement = PlaceConstants(table, m_pixelConstants);
    if (table) table->Release();
    m_pass.AddPixelShader(shader, matchValue, guard, placement);
    if (!m_shaderName.empty()) m_namedPixelShaders[m_shaderName] = {ComRef<IDirect3DPixelShader9>(shader), placement};
    shader->Release();
}

namespace {

std::string ConstantDeclarations(const std::vector<ShaderConstantDeclaration>& constants)
{
    std::string text;
    for (const ShaderConstantDeclaration& c : constants) {
        const ConstantTypeInfo* type = FindConstantType(c.type);
        if (!type) continue;
        unsigned count = 1;
        if (type->code == ConstantMatrixArray || type->code == ConstantFloat4Array) count = (unsigned)c.count;
        // Turns registers back into matrices: 60 becomes 20, giving a line such as "float4x3
        // Bones[20] : register(c10);". A count of one is declared without brackets.
        if (type->code == ConstantMatrixArray4x3) count = (unsigned)c.count / 3;
        if (count > 1)
            text += FormatString(
                    "%s %s[%u] : register(c%u);\n", type->hlslType, c.variableName.c_str(), count, c.firstRegister);
        else
            text += FormatString("%s %s : register(c%u);\n", type->hlslType, c.variableName.c_str(), c.firstRegister);
    }
    return text;
}

} // namespace

std::string EffectParser::MakeVertexConstantDeclarations(const std::string& code) const
{
    return ConstantDeclarations(m_vertexConstants) + code;
}

std::string EffectParser::MakePixelConstantDeclarations(const std::string& code) const
{
    std::string text;
    // The stage number is the sampler register, which ties each texture variable to the stage that
    // set it.
    for (const SamplerDeclaration& s : m_samplers)
        text += FormatString("sampler %s : register(s%u);\n", s.variableName.c_str(), s.stage);
    return text + "\n" + ConstantDeclarations(m_pixelConstants) + "\n" + code;
}

std::string EffectParser::FormatCompileErrors(const std::string& source, const std::string& messages)
{
    std::vector<std::string> lines;
    {
        // Split first, so that a reported line number can be looked up directly.
        std::istringstream stream(source);
        std::string line;
        while (std::getline(stream, line)) lines.push_back(line);
    }
    // Finds the "(line,column):" part of a compiler message. Messages without it are left out, and
    // if none has it the result is empty, on which CompileCode falls back to the raw text.
    static const std::regex location(".*\\((\\d+),(\\d+)\\):.*");
    std::string result;
    size_t start = 0;
    // Ends because the last piece moves start one past the size. A "\r\n" pair yields an empty
    // piece in between, which is skipped.
    while (start <= messages.size()) {
        size_t end = messages.find_first_of("\r\n", start);
        if (end == std::string::npos) end = messages.size();
        const std::string piece = messages.substr(start, end - start);
        start = end + 1;
        std::smatch match;
        // Very long lines are left out: the regex engine recurses per character.
        if (piece.empty() || piece.size() > 2000 || !std::regex_match(piece, match, location)) continue;
        const unsigned long lineNumber = strtoul(match[1].str().c_str(), nullptr, 10);
        const unsigned long column = strtoul(match[2].str().c_str(), nullptr, 10);
        std::string sourceLine;
        // Compiler lines count from 1. A number outside the source leaves the quoted line empty
        // but still shows the message.
        if (lineNumber >= 1 && lineNumber <= lines.size()) sourceLine = lines[lineNumber - 1];
        while (!sourceLine.empty() && sourceLine.back() == '\r') sourceLine.pop_back();
        // Gives the message, the source line and a caret. The cap of 1000 keeps an absurd column
        // number from producing a huge run of blanks.
        result += piece + "\n" + sourceLine + "\n" + std::string(column < 1000 ? column : 1000, ' ') + "^\n";
    }
    return result;
}

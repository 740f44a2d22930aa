#pragma once

// Reads one effect description (XML) into an Effect: its name, condition and
// techniques with their passes, states, shader constants, shaders and vertex
// declarations. Problems are collected as messages for the caller to log; the
// reader never stops at a bad element, and hostile text never crashes it.

#include "Engine/Effect/Effect.h"

#include <windows.h>
#include <d3d9.h>

#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// Thrown when the device refuses a shader or vertex declaration: the technique
// being read is dropped.
struct ErrorShaderLoading { };
struct ErrorVertexShaderLoading : ErrorShaderLoading { };
struct ErrorPixelShaderLoading : ErrorShaderLoading { };

struct ShaderConstantDeclaration {
    int firstRegister;
    std::string type; // keyword as written
    std::string variableName;
    int count;
};

struct SamplerDeclaration {
    unsigned stage;
    std::string variableName;
};

struct NamedVertexShader {
    ComRef<IDirect3DVertexShader9> shader;
    std::vector<std::string> vertexInputs;
    ComRef<IDirect3DVertexDeclaration9> declaration;
    ShaderConstantPlacement placement;
};

struct NamedPixelShader {
    ComRef<IDirect3DPixelShader9> shader;
    ShaderConstantPlacement placement;
};

class EffectParser {
public:
    // Stages a pass may use; the render-state cache holds eight.
    static const int MaxStages = 8;
    // Deeper element nesting is refused before parsing (the XML library
    // recurses per level).
    static const int MaxNesting = 64;

    EffectParser() = default;
    EffectParser(const EffectParser&) = delete;
    EffectParser& operator=(const EffectParser&) = delete;

    // The entry point for any text: parses exactly length bytes (no
    // terminator needed) and reads them into the target. True when the text
    // held an Effect element.
    bool ParseText(const char* text, size_t length, Effect* target);
    bool ParseFile(const std::string& fileName, Effect* target);
    bool ReadEffectName(const char* text, Effect* target);
    bool ReadCondition(const char* text, Effect* target);

    bool ParseEffects(TiXmlDocument& document);
    bool ParseEffect(TiXmlElement* element);
    void ParseCondition(TiXmlNode* element);
    void ParseTechnique(TiXmlElement* element);
    void ParsePass(TiXmlElement* element);
    void ParseStage(TiXmlElement* element, int stage);
    void ParseTextureStageState(TiXmlElement* element, int stage);
    void ParseSamplerState(TiXmlElement* element, int stage);
    void ParseTexture(TiXmlElement* element, int stage);
    void ParseRenderState(TiXmlElement* element);
    void ParseTransform(TiXmlElement* element);
    static std::string GetElementText(const TiXmlNode* node);

    // Shader elements.
    void ParseVertexShaderConstant(TiXmlElement* element);
    void ParsePixelShaderConstant(TiXmlElement* element);
    void ParseVertexShader(TiXmlElement* element);
    void ParsePixelShader(TiXmlElement* element);
    void ParseMatch(TiXmlElement* element);
    void ParseDeclaration(TiXmlElement* element);
    void ParseStream(TiXmlElement* element);
    void ParseStreamRegister(TiXmlElement* element);
    void BuildVertexShader(TiXmlElement* code);
    void BuildPixelShader(TiXmlElement* code);
    std::string MakeVertexConstantDeclarations(const std::string& code) const;
    std::string MakePixelConstantDeclarations(const std::string& code) const;
    static std::string FormatCompileErrors(const std::string& source, const std::string& messages);

    // The format is fixed text: it names the message's kind.
    void AddMessage(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
    const std::vector<std::string>& GetMessages() const { return m_messages; }
    // Logs "<heading>" with the name, then each kind of message once and, after them, how many more of each kind
    // there were; nothing without messages.
    void LogMessages(const char* heading, const std::string& name) const;

    // Name and value lookups: 0 and the expected text appended when refused.
    static DWORD FindTextureStageState(const std::string& name, std::string& expected);
    static DWORD FindSamplerState(const std::string& name, std::string& expected);
    static DWORD FindRenderState(const std::string& name, std::string& expected);
    static DWORD FindTransform(const std::string& name, std::string& expected);
    static DWORD ParseTextureStageStateValue(DWORD state, const std::string& text, std::string& expected);
    static DWORD ParseSamplerStateValue(DWORD state, const std::string& text, std::string& expected);
    static DWORD ParseRenderStateValue(DWORD state, const std::string& text, std::string& expected);
    static DWORD LookupName(
            const std::map<std::string, DWORD>& table, const std::string& upperName, std::string& expected);
    // A name as the tables spell it: ASCII letters in upper case.
    static std::string UpperName(std::string text);
    // The "%i" reading of formatted input (sign, 0x hexadecimal, leading-zero octal, trailing text ignored);
    // false when the text does not begin with an integer.
    static bool ReadInteger(const char* text, long long& value);

private:
    template <class FindState, class ParseValue, class AddRecord>
    void ParseStateElement(TiXmlElement* element, FindState findState, ParseValue parseValue, AddRecord addRecord);
    void ParseShaderConstant(TiXmlElement* element, bool vertex);
    void BeginShaderElement(TiXmlElement* element);
    void ResetPassBookkeeping();
    EffectVariablePtr MatchGuard(DWORD& matchValue);
    IDirect3DDevice9* Device() const;

    std::vector<std::string> m_messages;
    // Each message's format, beside it.
    std::vector<const char*> m_messageKinds;
    Effect* m_pTarget = nullptr;
    Technique m_technique;
    Pass m_pass;
    int m_passIndex = 0;

    int m_nextVertexRegister = 0;
    int m_nextPixelRegister = 0;
    std::vector<ShaderConstantDeclaration> m_vertexConstants;
    std::vector<ShaderConstantDeclaration> m_pixelConstants;
    std::vector<SamplerDeclaration> m_samplers;
    std::string m_matchName;
    DWORD m_matchValue = 0;
    int m_matchDefault = -1;
    std::string m_shaderName;
    std::vector<D3DVERTEXELEMENT9> m_vertexElements;
    std::vector<std::string> m_vertexInputs;
    std::map<int, int> m_usageCounters;
    WORD m_streamIndex = 0;
    WORD m_streamOffset = 0;
    std::map<std::string, NamedVertexShader> m_namedVertexShaders;
    std::map<std::string, NamedPixelShader> m_namedPixelShaders;
};

// True and the name for a "Variable:" reference (prefix in any case).
bool StripVariablePrefix(const std::string& value, std::string& name);

// The keyword lookups of the shader elements. An unknown keyword gives -1 for
// a constant type and 0 for a declaration type or usage, and `expected`
// receives the list of keywords to name in the message.
int ParseConstantType(const std::string& text, std::string& expected);
// A literal "(x, y, z, w)" (blanks after the commas optional) into the variable.
bool ParseConstantVector(const std::string& text, EffectVariable& variable);
DWORD ParseDeclType(const std::string& text, std::string& expected);
DWORD ParseDeclUsage(const std::string& text, std::string& expected);
// Bytes a declaration type takes in its stream; 0 for an unknown type.
unsigned DeclTypeSize(DWORD type);
// True when no element of the text nests deeper than the limit.
bool XmlNestingWithin(const char* text, size_t length, int limit);

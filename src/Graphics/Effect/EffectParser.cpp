// The effect description reader: document structure, techniques, passes,
// stages and the state elements.
#include "Graphics/Effect/EffectParser.h"

#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/WideText.h"

#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>

namespace {

// Walks an XML tree and copies what it finds into a target effect. ParseText checks the nesting,
// builds the tree and hands it to ParseEffects, from where control goes down through technique,
// pass and stage. The technique and pass being read are members, filled by the lower methods and
// added to their owner only when complete, so a disabled or refused one is simply never added.
// Variables are declared on the current technique under the current pass index. Document order
// matters, because shaders are compiled as they are met, from the constants and samplers read
// before them.
bool NameIs(const TiXmlNode* node, const char* name)
{
    return node->Type() == TiXmlNode::TINYXML_ELEMENT && _stricmp(node->Value(), name) == 0;
}

std::string Attribute(const TiXmlElement* element, const char* name)
{
    // A missing attribute reads as empty text, so callers need no null check and report it like
    // any other unknown word.
    const char* value = element->Attribute(name);
    return value ? value : "";
}

} // namespace

std::string EffectParser::GetElementText(const TiXmlNode* node)
{
    // Only the first child counts: an element whose text follows an XML comment gives an empty
    // string.
    const TiXmlNode* child = node ? node->FirstChild() : nullptr;
    if (!child || child->Type() != TiXmlNode::TINYXML_TEXT) return std::string();
    return child->Value();
}

void EffectParser::AddMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // The first vsnprintf uses up its argument list, so measuring works on a copy and the original
    // is kept for the real formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string message(length > 0 ? size_t(length) : 0, '\0');
    // The size plus one lets vsnprintf write its terminator over the string's own.
    if (length > 0) std::vsnprintf(&message[0], message.size() + 1, format, args);
    va_end(args);
    m_messages.push_back(std::move(message));
    // The pointer itself is kept, not the text, so the format must outlive the parser, as a string
    // literal does.
    m_messageKinds.push_back(format);
}

void EffectParser::LogMessages(const char* heading, const std::string& name) const
{
    if (m_messages.empty()) return;
    LogPrintf(&MainLog, heading, name.c_str());
    // A damaged file of a million elements logs each kind of fault once and its count.
    const CLogMessageBudget messages("effect " + name);
    for (size_t i = 0; i < m_messages.size(); ++i)
        if (CLogMessageBudget::Allow(m_messageKinds[i])) LogPrintf(&MainLog, "%s\n", m_messages[i].c_str());
}

bool EffectParser::ParseText(const char* text, size_t length, Effect* target)
{
    m_pTarget = target;
    m_messages.clear();
    if (!target) return false;
    // TinyXML reads up to a NUL, which the caller's bytes need not have; the copy supplies one.
    // Null text becomes an empty document.
    const std::string copy(text && length ? text : "", text ? length : 0);
    if (!XmlNestingWithin(copy.data(), copy.size(), MaxNesting)) {
        AddMessage("Error: elements nest deeper than %i levels; the text is not read", MaxNesting);
        // Returning here also keeps the message, since ParseEffects starts by clearing the list.
        return false;
    }
    TiXmlDocument document;
    document.Parse(copy.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return ParseEffects(document);
}

bool EffectParser::ParseFile(const std::string& fileName, Effect* target)
{
    m_pTarget = target;
    m_messages.clear();
    // The path is converted from UTF-8, and binary mode passes the bytes on with their line ends
    // unchanged. A file that does not open gives false without a message.
    FILE* file = _wfopen(WideFromUtf8(fileName).c_str(), L"rb");
    if (!file || !target) {
        if (file) fclose(file);
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, read);
    fclose(file);
    return ParseText(text.data(), text.size(), target);
}

bool EffectParser::ReadEffectName(const char* text, Effect* target)
{
    m_pTarget = target;
    TiXmlDocument document;
    const size_t length = text ? strlen(text) : 0;
    if (target && XmlNestingWithin(text, length, MaxNesting)) {
        document.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
        // The first node is taken as the name element whatever it is called: "<Name>Glow</Name>"
        // sets "Glow". The text must therefore be the bare element, not a whole effect
        // description.
        if (document.FirstChild()) target->SetName(GetElementText(document.FirstChild()));
    }
    m_messages.clear();
    return true;
}

bool EffectParser::ReadCondition(const char* text, Effect* target)
{
    m_pTarget = target;
    TiXmlDocument document;
    const size_t length = text ? strlen(text) : 0;
    m_messages.clear();
    if (target && XmlNestingWithin(text, length, MaxNesting)) {
        document.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
        // As in ReadEffectName, the first node stands for the condition element and its own name
        // is not tested. The result is true even when nothing was read.
        if (document.FirstChild()) ParseCondition(document.FirstChild());
    }
    return true;
}

bool EffectParser::ParseEffects(TiXmlDocument& document)
{
    // XML declarations, comments and other elements at the top are passed over. Two Effect
    // elements would both be read into the one target, and a single one is enough for true.
    m_messages.clear();
    bool result = false;
    for (TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        if (!NameIs(node, "Effect")) continue;
        ParseEffect(node->ToElement());
        result = true;
    }
    return result;
}

bool EffectParser::ParseEffect(TiXmlElement* element)
{
    // Children are handled in document order, and ParseTechnique copies the effect's name as it
    // starts, so Name has to come before the techniques that should carry it. m_pTarget must
    // already be set.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (NameIs(child, "Name"))
            m_pTarget->SetName(GetElementText(child));
        else if (NameIs(child, "Condition"))
            ParseCondition(child);
        else if (NameIs(child, "Technique"))
            ParseTechnique(child);
    }
    return true;
}

void EffectParser::ParseCondition(TiXmlNode* element)
{
    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (!NameIs(child, "Texture")) continue;
        const TiXmlNode* text = child->FirstChild();
        if (!text || text->Type() != TiXmlNode::TINYXML_TEXT) continue;
        // Type is optional: without it the attribute pointer is null and is passed on as such.
        m_pTarget->AddCondition(text->Value(), child->ToElement()->Attribute("Type"));
    }
}

void EffectParser::ParseTechnique(TiXmlElement* element)
{
    try {
        // Leaving early, by Disabled or by a thrown shader error, skips AddTechnique and so drops
        // all that was read. Named shaders built before that point stay in the parser's maps and
        // can still be linked.
        m_technique.Clear();
        m_technique.SetEffectName(m_pTarget->GetName());
        m_passIndex = 0;
        for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (NameIs(child, "Name"))
                m_technique.SetName(GetElementText(child));
            else if (NameIs(child, "Pass"))
                ParsePass(child);
            else if (NameIs(child, "Disabled"))
                return;
        }
        m_pTarget->AddTechnique(m_technique);
    } catch (const ErrorShaderLoading&) {
        // The device refused a shader of this technique; the message is in.
    }
}

void EffectParser::ResetPassBookkeeping()
{
    // Registers and declarations count per pass. Without this, a second pass would number its
    // constants after those of the first and declare them in its shader text as well.
    m_nextVertexRegister = 0;
    m_nextPixelRegister = 0;
    m_vertexConstants.clear();
    m_pixelConstants.clear();
    m_samplers.clear();
}

void EffectParser::ParsePass(TiXmlElement* element)
{
    m_pass.Clear();
    ResetPassBookkeeping();
    int stage = 0;
    // Constants and stage textures must stand before the shader that uses them, because the
    // shader's generated declarations are made from what has been collected when its Code is
    // reached.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (NameIs(child, "Stage")) {
            // The render-state cache and the device have eight stages.
            if (stage < MaxStages)
                ParseStage(child, stage);
            else
                AddMessage("Error: Stage %i ignored; a pass has at most %i stages.", stage, MaxStages);
            // Stages are numbered by position, so the third Stage element is stage 2. Refused ones
            // count too: the ninth and tenth are reported as 8 and 9.
            ++stage;
        } else if (NameIs(child, "RenderState")) {
            ParseRenderState(child);
        } else if (NameIs(child, "Transform")) {
            ParseTransform(child);
        } else if (NameIs(child, "VertexShaderConstant")) {
            ParseVertexShaderConstant(child);
        } else if (NameIs(child, "PixelShaderConstant")) {
            ParsePixelShaderConstant(child);
        } else if (NameIs(child, "VertexShader")) {
            ParseVertexShader(child);
        } else if (NameIs(child, "PixelShader")) {
            ParsePixelShader(child);
        } else if (NameIs(child, "Disabled")) {
            // The pass index is not advanced either: if the second of three passes is disabled,
            // the third gets index 1.
            return;
        }
    }
    m_technique.AddPass(m_pass);
    ++m_passIndex;
}

void EffectParser::ParseStage(TiXmlElement* element, int stage)
{
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (NameIs(child, "TextureStageState"))
            ParseTextureStageState(child, stage);
        else if (NameIs(child, "Texture"))
            ParseTexture(child, stage);
        else if (NameIs(child, "SamplerState"))
            ParseSamplerState(child, stage);
        else if (NameIs(child, "Disabled"))
            return;
    }
}

// The three state elements share their reading: look the State up, then bind
// a variable reference or read the literal by the state's value kind.
template <class FindState, class ParseValue, class AddRecord>
void EffectParser::ParseStateElement(
        TiXmlElement* element, FindState findState, ParseValue parseValue, AddRecord addRecord)
{
    const std::string stateText = Attribute(element, "State");
    const std::string valueText = Attribute(element, "Value");
    std::string expected;
    const DWORD state = findState(stateText, expected);
    // An empty text is the sign of success; the returned number cannot be, since 0 also stands for
    // a refused name.
    if (!expected.empty()) {
        AddMessage("Error: Find: %s; expected: %s.", stateText.c_str(), expected.c_str());
        return;
    }
    std::string name;
    if (StripVariablePrefix(valueText, name)) {
        m_technique.DeclareVariable(name, m_passIndex);
        // The 0 is a placeholder beside the variable. The name is declared first so that
        // GetVariable has something to find.
        addRecord(state, 0, m_technique.GetVariable(name));
        return;
    }
    const DWORD value = parseValue(state, valueText, expected);
    if (!expected.empty()) {
        AddMessage("Error: Find: %s; expected: %s.", valueText.c_str(), expected.c_str());
        return;
    }
    addRecord(state, value, nullptr);
}

void EffectParser::ParseTextureStageState(TiXmlElement* element, int stage)
{
    // The shared reader knows nothing of stages, so the callback carries the stage number along
    // with the pass to fill.
    ParseStateElement(element, FindTextureStageState, ParseTextureStageStateValue,
            [this, stage](DWORD state, DWORD value, EffectVariablePtr variable) {
                m_pass.AddTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)state, value, variable);
            });
}

void EffectParser::ParseSamplerState(TiXmlElement* element, int stage)
{
    ParseStateElement(element, FindSamplerState, ParseSamplerStateValue,
            [this, stage](DWORD state, DWORD value, EffectVariablePtr variable) {
                m_pass.AddSamplerState(stage, (D3DSAMPLERSTATETYPE)state, value, variable);
            });
}

void EffectParser::ParseRenderState(TiXmlElement* element)
{
    ParseStateElement(element, FindRenderState, ParseRenderStateValue,
            [this](DWORD state, DWORD value, EffectVariablePtr variable) {
                m_pass.AddRenderState((D3DRENDERSTATETYPE)state, value, variable);
            });
}

void EffectParser::ParseTexture(TiXmlElement* element, int stage)
{
    const std::string valueText = Attribute(element, "Value");
    std::string name;
    if (!StripVariablePrefix(valueText, name)) {
        AddMessage("Warning: Texture value is not a variable(\"%s\").", valueText.c_str());
        return;
    }
    m_technique.DeclareVariable(name, m_passIndex);
    m_pass.AddTexture(stage, m_technique.GetVariable(name));
    // Remembered for the pixel shader's text: "Variable:Diffuse" in stage 1 becomes "sampler
    // Diffuse : register(s1);". A Stage placed after the PixelShader element comes too late for
    // that.
    m_samplers.push_back({(unsigned)stage, name});
}

void EffectParser::ParseTransform(TiXmlElement* element)
{
    const std::string stateText = Attribute(element, "State");
    std::string expected;
    const DWORD state = FindTransform(stateText, expected);
    if (!expected.empty()) {
        AddMessage("Error: Find %s; Expected: %s\n", stateText.c_str(), expected.c_str());
        return;
    }
    std::string name;
    // Literals are refused here, unlike in ParseStateElement. The state was checked first, so an
    // unknown one declares no variable.
    if (!StripVariablePrefix(Attribute(element, "Value"), name)) {
        AddMessage("Transformation value must be variable\n");
        return;
    }
    m_technique.DeclareVariable(name, m_passIndex);
    m_pass.AddTransformationVariable((D3DTRANSFORMSTATETYPE)state, m_technique.GetVariable(name));
}

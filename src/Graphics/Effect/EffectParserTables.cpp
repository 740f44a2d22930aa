// The state and value name tables of effect descriptions and the literal
// readers: enumerations, booleans, integers, floats and flag names.
#include "Graphics/Effect/EffectParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using NameTable = std::map<std::string, DWORD>;
// One row of a literal name list. The rows stay plain pointers and numbers, and MakeTable copies
// them into a searchable map.
struct NameValue {
    const char* name;
    DWORD value;
};

// Taking the array by reference lets the compiler deduce N, so a list can grow without a separate
// count. A name listed twice would keep its last value, because each assignment overwrites the
// earlier one.
template <size_t N> NameTable MakeTable(const NameValue (&entries)[N])
{
    NameTable table;
    for (const NameValue& e : entries) table[e.name] = e.value;
    return table;
}

// Defines an accessor whose map is built once, on the first call, and then shared by reference.
// The list has to be variadic because the preprocessor splits {"ADD", 7} at its comma; __VA_ARGS__
// joins the pieces again. entries must stay ahead of table, which is built from it.
#define VALUE_TABLE(function, ...)                                                                                     \
    const NameTable& function()                                                                                        \
    {                                                                                                                  \
        static const NameValue entries[] = {__VA_ARGS__};                                                              \
        static const NameTable table = MakeTable(entries);                                                             \
        return table;                                                                                                  \
    }

// Keys in this and the following tables must be upper case, since text is folded with UpperName
// before the search. A lookup matches the whole text against one key, so a combination needs its
// own row: TransformFlags lists COUNT2|PROJECTED as 258, which is 2 + 256.
VALUE_TABLE(TextureOps, {"DISABLE", 1}, {"SELECTARG1", 2}, {"SELECTARG2", 3}, {"MODULATE", 4}, {"MODULATE2X", 5},
        {"MODULATE4X", 6}, {"ADD", 7}, {"ADDSIGNED", 8}, {"ADDSIGNED2X", 9}, {"SUBTRACT", 10}, {"ADDSMOOTH", 11},
        {"BLENDDIFFUSEALPHA", 12}, {"BLENDTEXTUREALPHA", 13}, {"BLENDFACTORALPHA", 14}, {"BLENDTEXTUREALPHAPM", 15},
        {"BLENDCURRENTALPHA", 16}, {"PREMODULATE", 17}, {"MODULATEALPHAADDCOLOR", 18}, {"MODULATECOLORADDALPHA", 19},
        {"MODULATEINVALPHAADDCOLOR", 20}, {"MODULATEINVCOLORADDALPHA", 21}, {"BUMPENVMAP", 22},
        {"BUMPENVMAPLUMINANCE", 23}, {"DOTPRODUCT3", 24}, {"MULTIPLYADD", 25}, {"LERP", 26})
VALUE_TABLE(TextureArgs, {"DIFFUSE", 0}, {"CURRENT", 1}, {"TEXTURE", 2}, {"TFACTOR", 3}, {"SPECULAR", 4}, {"TEMP", 5},
        {"SELECTMASK", 15})
VALUE_TABLE(TexCoordFlags, {"CAMERASPACENORMAL", 0x10000}, {"CAMERASPACEPOSITION", 0x20000},
        {"CAMERASPACEREFLECTIONVECTOR", 0x30000})
VALUE_TABLE(TransformFlags, {"DISABLE", 0}, {"COUNT1", 1}, {"COUNT2", 2}, {"COUNT3", 3}, {"COUNT4", 4},
        {"PROJECTED", 256}, {"COUNT1|PROJECTED", 257}, {"COUNT2|PROJECTED", 258}, {"COUNT3|PROJECTED", 259},
        {"COUNT4|PROJECTED", 260})
VALUE_TABLE(AddressModes, {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5})
VALUE_TABLE(Filters, {"NONE", 0}, {"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3})
VALUE_TABLE(ZBufferTypes, {"FALSE", 0}, {"TRUE", 1}, {"USEW", 2})
VALUE_TABLE(FillModes, {"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3})
VALUE_TABLE(ShadeModes, {"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3})
VALUE_TABLE(BlendFactors, {"ZERO", 1}, {"ONE", 2}, {"SRCCOLOR", 3}, {"INVSRCCOLOR", 4}, {"SRCALPHA", 5},
        {"INVSRCALPHA", 6}, {"DESTALPHA", 7}, {"INVDESTALPHA", 8}, {"DESTCOLOR", 9}, {"INVDESTCOLOR", 10},
        {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12}, {"BOTHINVSRCALPHA", 13})
VALUE_TABLE(CullModes, {"NONE", 1}, {"CW", 2}, {"CCW", 3})
VALUE_TABLE(CompareFunctions, {"NEVER", 1}, {"LESS", 2}, {"EQUAL", 3}, {"LESSEQUAL", 4}, {"GREATER", 5},
        {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8})
VALUE_TABLE(FogModes, {"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3})
VALUE_TABLE(StencilOps, {"KEEP", 1}, {"ZERO", 2}, {"REPLACE", 3}, {"INCRSAT", 4}, {"DECRSAT", 5}, {"INVERT", 6},
        {"INCR", 7}, {"DECR", 8})
VALUE_TABLE(MaterialSources, {"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2})
VALUE_TABLE(VertexBlendFlags, {"DISABLE", 0}, {"1WEIGHTS", 1}, {"2WEIGHTS", 2}, {"3WEIGHTS", 3}, {"TWEENING", 255},
        {"0WEIGHTS", 256})
VALUE_TABLE(PatchEdgeStyles, {"DISCRETE", 0}, {"CONTINUOUS", 1})
VALUE_TABLE(DebugMonitorTokens, {"ENABLE", 0}, {"DISABLE", 1})
VALUE_TABLE(BlendOps, {"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5})

VALUE_TABLE(TransformNames, {"VIEW", 2}, {"PROJECTION", 3}, {"TEXTURE0", 16}, {"TEXTURE1", 17}, {"TEXTURE2", 18},
        {"TEXTURE3", 19}, {"TEXTURE4", 20}, {"TEXTURE5", 21}, {"TEXTURE6", 22}, {"TEXTURE7", 23})

enum class Kind { Enumeration, Boolean, Integer, Float, IntegerOrFlags };

// Tells ParseValue how to read the text assigned to a state.
struct StateInfo {
    Kind kind;
    // Set for Enumeration and IntegerOrFlags, the two kinds whose parsing calls it; null for the
    // others. Holding the accessor instead of the map means a name table is not built until a
    // value needs it.
    const NameTable& (*table)();
};

// Here value is the number of the state itself, not a setting for it; info describes which
// settings the state accepts.
struct StateEntry {
    const char* name;
    DWORD value;
    StateInfo info;
};

using StateTable = std::map<std::string, std::pair<DWORD, StateInfo>>;

// Keys the rows by state name and keeps the number and the reading rule together, so one table
// serves both the name search in FindState and the value parsing in ParseValue.
template <size_t N> StateTable MakeStateTable(const StateEntry (&entries)[N])
{
    StateTable table;
    for (const StateEntry& e : entries) table[e.name] = {e.value, e.info};
    return table;
}

// Pairs the Enumeration kind with its name table. It stores the accessor's address without calling
// it.
const StateInfo Enum(const NameTable& (*table)())
{
    return {Kind::Enumeration, table};
}
// Bool, Int and Flt need no name table, so their pointer is null and ParseValue must not call it
// for these kinds.
const StateInfo Bool = {Kind::Boolean, nullptr};
const StateInfo Int = {Kind::Integer, nullptr};
const StateInfo Flt = {Kind::Float, nullptr};

// COLOROP, for example, maps to state 1 with its values read from TextureOps. TEXCOORDINDEX is the
// one state of kind IntegerOrFlags: it takes either a plain number or one of the TexCoordFlags
// names.
const StateTable& TextureStageStates()
{
    static const StateEntry entries[] = {{"COLOROP", 1, Enum(TextureOps)}, {"ALPHAOP", 4, Enum(TextureOps)},
            {"COLORARG1", 2, Enum(TextureArgs)}, {"COLORARG2", 3, Enum(TextureArgs)},
            {"ALPHAARG1", 5, Enum(TextureArgs)}, {"ALPHAARG2", 6, Enum(TextureArgs)},
            {"COLORARG0", 26, Enum(TextureArgs)}, {"ALPHAARG0", 27, Enum(TextureArgs)},
            {"RESULTARG", 28, Enum(TextureArgs)}, {"BUMPENVMAT00", 7, Flt}, {"BUMPENVMAT01", 8, Flt},
            {"BUMPENVMAT10", 9, Flt}, {"BUMPENVMAT11", 10, Flt}, {"BUMPENVLSCALE", 22, Flt},
            {"BUMPENVLOFFSET", 23, Flt}, {"TEXCOORDINDEX", 11, {Kind::IntegerOrFlags, TexCoordFlags}},
            {"TEXTURETRANSFORMFLAGS", 24, Enum(TransformFlags)}};
    static const StateTable table = MakeStateTable(entries);
    return table;
}

// These numbers overlap those of the texture stage states: 1 is ADDRESSU here but COLOROP there. A
// state number therefore has meaning only together with the table it came from.
const StateTable& SamplerStates()
{
    static const StateEntry entries[] = {{"ADDRESSU", 1, Enum(AddressModes)}, {"ADDRESSV", 2, Enum(AddressModes)},
            {"ADDRESSW", 3, Enum(AddressModes)}, {"BORDERCOLOR", 4, Int}, {"MAGFILTER", 5, Enum(Filters)},
            {"MINFILTER", 6, Enum(Filters)}, {"MIPFILTER", 7, Enum(Filters)}, {"MIPMAPLODBIAS", 8, Flt},
            {"MAXMIPLEVEL", 9, Int}, {"MAXANISOTROPY", 10, Int}};
    static const StateTable table = MakeStateTable(entries);
    return table;
}

// Names are written without the underscores some constants carry, so POINTSIZEMIN is found but
// POINTSIZE_MIN is not. States of kind Int, such as COLORWRITEENABLE and WRAP0, accept numbers
// only and no flag names.
const StateTable& RenderStates()
{
    static const StateEntry entries[] = {{"ZENABLE", D3DRS_ZENABLE, Enum(ZBufferTypes)},
            {"FILLMODE", D3DRS_FILLMODE, Enum(FillModes)}, {"SHADEMODE", D3DRS_SHADEMODE, Enum(ShadeModes)},
            {"SRCBLEND", D3DRS_SRCBLEND, Enum(BlendFactors)}, {"DESTBLEND", D3DRS_DESTBLEND, Enum(BlendFactors)},
            {"CULLMODE", D3DRS_CULLMODE, Enum(CullModes)}, {"ZFUNC", D3DRS_ZFUNC, Enum(CompareFunctions)},
            {"ALPHAFUNC", D3DRS_ALPHAFUNC, Enum(CompareFunctions)},
            {"STENCILFUNC", D3DRS_STENCILFUNC, Enum(CompareFunctions)},
            {"FOGTABLEMODE", D3DRS_FOGTABLEMODE, Enum(FogModes)},
            {"FOGVERTEXMODE", D3DRS_FOGVERTEXMODE, Enum(FogModes)},
            {"STENCILFAIL", D3DRS_STENCILFAIL, Enum(StencilOps)},
            {"STENCILZFAIL", D3DRS_STENCILZFAIL, Enum(StencilOps)},
            {"STENCILPASS", D3DRS_STENCILPASS, Enum(StencilOps)},
            {"DIFFUSEMATERIALSOURCE", D3DRS_DIFFUSEMATERIALSOURCE, Enum(MaterialSources)},
            {"SPECULARMATERIALSOURCE", D3DRS_SPECULARMATERIALSOURCE, Enum(MaterialSources)},
            {"AMBIENTMATERIALSOURCE", D3DRS_AMBIENTMATERIALSOURCE, Enum(MaterialSources)},
            {"EMISSIVEMATERIALSOURCE", D3DRS_EMISSIVEMATERIALSOURCE, Enum(MaterialSources)},
            {"VERTEXBLEND", D3DRS_VERTEXBLEND, Enum(VertexBlendFlags)},
            {"PATCHEDGESTYLE", D3DRS_PATCHEDGESTYLE, Enum(PatchEdgeStyles)},
            {"DEBUGMONITORTOKEN", D3DRS_DEBUGMONITORTOKEN, Enum(DebugMonitorTokens)},
            {"BLENDOP", D3DRS_BLENDOP, Enum(BlendOps)}, {"ZWRITEENABLE", D3DRS_ZWRITEENABLE, Bool},
            {"ALPHATESTENABLE", D3DRS_ALPHATESTENABLE, Bool}, {"LASTPIXEL", D3DRS_LASTPIXEL, Bool},
            {"DITHERENABLE", D3DRS_DITHERENABLE, Bool}, {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE, Bool},
            {"FOGENABLE", D3DRS_FOGENABLE, Bool}, {"SPECULARENABLE", D3DRS_SPECULARENABLE, Bool},
            {"RANGEFOGENABLE", D3DRS_RANGEFOGENABLE, Bool}, {"STENCILENABLE", D3DRS_STENCILENABLE, Bool},
            {"CLIPPING", D3DRS_CLIPPING, Bool}, {"LIGHTING", D3DRS_LIGHTING, Bool},
            {"COLORVERTEX", D3DRS_COLORVERTEX, Bool}, {"LOCALVIEWER", D3DRS_LOCALVIEWER, Bool},
            {"NORMALIZENORMALS", D3DRS_NORMALIZENORMALS, Bool}, {"POINTSPRITEENABLE", D3DRS_POINTSPRITEENABLE, Bool},
            {"POINTSCALEENABLE", D3DRS_POINTSCALEENABLE, Bool},
            {"MULTISAMPLEANTIALIAS", D3DRS_MULTISAMPLEANTIALIAS, Bool},
            {"INDEXEDVERTEXBLENDENABLE", D3DRS_INDEXEDVERTEXBLENDENABLE, Bool}, {"ALPHAREF", D3DRS_ALPHAREF, Int},
            {"FOGCOLOR", D3DRS_FOGCOLOR, Int}, {"STENCILREF", D3DRS_STENCILREF, Int},
            {"STENCILMASK", D3DRS_STENCILMASK, Int}, {"STENCILWRITEMASK", D3DRS_STENCILWRITEMASK, Int},
            {"TEXTUREFACTOR", D3DRS_TEXTUREFACTOR, Int}, {"WRAP0", D3DRS_WRAP0, Int}, {"WRAP1", D3DRS_WRAP1, Int},
            {"WRAP2", D3DRS_WRAP2, Int}, {"WRAP3", D3DRS_WRAP3, Int}, {"WRAP4", D3DRS_WRAP4, Int},
            {"WRAP5", D3DRS_WRAP5, Int}, {"WRAP6", D3DRS_WRAP6, Int}, {"WRAP7", D3DRS_WRAP7, Int},
            {"AMBIENT", D3DRS_AMBIENT, Int}, {"CLIPPLANEENABLE", D3DRS_CLIPPLANEENABLE, Int},
            {"MULTISAMPLEMASK", D3DRS_MULTISAMPLEMASK, Int}, {"COLORWRITEENABLE", D3DRS_COLORWRITEENABLE, Int},
            {"FOGSTART", D3DRS_FOGSTART, Flt}, {"FOGEND", D3DRS_FOGEND, Flt}, {"FOGDENSITY", D3DRS_FOGDENSITY, Flt},
            {"DEPTHBIAS", D3DRS_DEPTHBIAS, Flt}, {"POINTSIZE", D3DRS_POINTSIZE, Flt},
            {"POINTSIZEMIN", D3DRS_POINTSIZE_MIN, Flt}, {"POINTSCALEA", D3DRS_POINTSCALE_A, Flt},
            {"POINTSCALEB", D3DRS_POINTSCALE_B, Flt}, {"POINTSCALEC", D3DRS_POINTSCALE_C, Flt},
            {"POINTSIZEMAX", D3DRS_POINTSIZE_MAX, Flt}, {"TWEENFACTOR", D3DRS_TWEENFACTOR, Flt}};
    static const StateTable table = MakeStateTable(entries);
    return table;
}

// Appends the keys as a comma-separated list for an error message. It reads only entry.first, so
// it works for name tables and state tables alike. The map's ordering makes the list alphabetical,
// not in the order of the rows.
template <class Table> void AppendNames(const Table& table, std::string& expected)
{
    bool first = true;
    for (const auto& entry : table) {
        if (!first) expected += ", ";
        expected += entry.first;
        first = false;
    }
}

// Looks up a state number by name, ignoring case. An unknown name returns 0 and adds every valid
// name to expected; a match leaves expected untouched.
template <class Table> DWORD FindState(const Table& table, const std::string& name, std::string& expected)
{
    auto found = table.find(EffectParser::UpperName(name));
    if (found != table.end()) return found->second.first;
    AppendNames(table, expected);
    return 0;
}

// A state value's integer, kept to 32 bits so 0xFF000000 stays intact.
bool ReadInteger(const std::string& text, DWORD& value)
{
    long long number = 0;
    // The qualifier selects the parser's 64-bit reader instead of this helper of the same name. On
    // failure the caller's value is left as it was.
    if (!EffectParser::ReadInteger(text.c_str(), number)) return false;
    // Keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
    value = (DWORD)(unsigned long long)number;
    return true;
}

// Turns value text into the DWORD for a state, following the kind stored in the table. Failure
// shows only as text added to expected: the returned 0 is also a valid result, for example for
// FALSE, so callers need to compare expected before and after, or pass it in empty.
DWORD ParseValue(const StateTable& table, DWORD state, const std::string& text, std::string& expected)
{
    const StateInfo* info = nullptr;
    // The table is keyed by name but the caller has a number, so every row is checked. State
    // numbers must be unique within a table, or the last match in name order would decide the
    // kind.
    for (const auto& entry : table)
        if (entry.second.first == state) info = &entry.second.second;
    if (!info) {
        expected += "known state";
        return 0;
    }
    switch (info->kind) {
    case Kind::Enumeration: return EffectParser::LookupName(info->table(), EffectParser::UpperName(text), expected);
    case Kind::Boolean: {
        const std::string upper = EffectParser::UpperName(text);
        if (upper == "TRUE") return 1;
        if (upper == "FALSE") return 0;
        expected += "TRUE or FALSE";
        return 0;
    }
    case Kind::Integer: {
        DWORD value = 0;
        if (ReadInteger(text, value)) return value;
        expected += "dec or hex number";
        return 0;
    }
    // The result is the bit pattern of the float, not its rounded value, because Direct3D takes
    // float states through a DWORD: "1.0" gives 0x3F800000. memcpy copies the bits without
    // breaking aliasing rules.
    case Kind::Float: {
        float number = 0;
        if (sscanf(text.c_str(), "%f", &number) == 1) {
            DWORD bits = 0;
            std::memcpy(&bits, &number, sizeof(bits));
            return bits;
        }
        expected += "float number";
        return 0;
    }
    // A number is tried first, so "2" gives 2, and "CameraSpaceNormal" falls through to the name
    // table and gives 0x10000.
    case Kind::IntegerOrFlags: {
        DWORD value = 0;
        if (ReadInteger(text, value)) return value;
        // Names are collected separately so that the number hint can go in front of them. An empty
        // string after the lookup means the name was found, even if its value were 0.
        std::string names;
        value = EffectParser::LookupName(info->table(), EffectParser::UpperName(text), names);
        if (!names.empty()) expected += "Dec or Hex number or " + names;
        return value;
    }
    }
    // Each listed kind returns inside the switch, so this line is reached only if a new kind is
    // added without a case.
    return 0;
}

} // namespace

// Exact match, so the caller must pass the name already in upper case. A miss returns 0 and
// appends the table's keys to expected; since 0 is also a real value, such as DISABLE in
// TransformFlags, only expected tells the two apart.
DWORD EffectParser::LookupName(
        const std::map<std::string, DWORD>& table, const std::string& upperName, std::string& expected)
{
    auto found = table.find(upperName);
    if (found != table.end()) return found->second;
    AppendNames(table, expected);
    return 0;
}

DWORD EffectParser::FindTextureStageState(const std::string& name, std::string& expected)
{
    return FindState(TextureStageStates(), name, expected);
}

// Changes only the ASCII letters a to z, so the result does not depend on the locale and other
// bytes pass through unchanged. The parameter is a copy, so the caller's text keeps its case.
std::string EffectParser::UpperName(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return text;
}

// Returns false when the text holds no number at all, in which case value is set to 0.
bool EffectParser::ReadInteger(const char* text, long long& value)
{
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" gives 16, "010" is octal and gives 8, and
    // "10" gives 10. Results beyond 64 bits are clamped by strtoll.
    value = strtoll(text, &end, 0);
    return end != text;
}

DWORD EffectParser::FindSamplerState(const std::string& name, std::string& expected)
{
    return FindState(SamplerStates(), name, expected);
}

DWORD EffectParser::FindRenderState(const std::string& name, std::string& expected)
{
    return FindState(RenderStates(), name, expected);
}

// Transforms have no value kinds, so this searches a plain name table: "texture3" gives 19.
DWORD EffectParser::FindTransform(const std::string& name, std::string& expected)
{
    return LookupName(TransformNames(), UpperName(name), expected);
}

// state must be a number from FindTextureStageState; a number missing from the table adds "known
// state" to expected and yields 0.
DWORD EffectParser::ParseTextureStageStateValue(DWORD state, const std::string& text, std::string& expected)
{
    return ParseValue(TextureStageStates(), state, text, expected);
}

DWORD EffectParser::ParseSamplerStateValue(DWORD state, const std::string& text, std::string& expected)
{
    return ParseValue(SamplerStates(), state, text, expected);
}

DWORD EffectParser::ParseRenderStateValue(DWORD state, const std::string& text, std::string& expected)
{
    return ParseValue(RenderStates(), state, text, expected);
}

// Recognises a value that refers to a variable, ignoring the case of the prefix: "variable:Glow"
// yields "Glow", with the name's own case kept. The prefix is 9 characters long, and with nothing
// after it the result is true with an empty name. When the prefix is absent, name is not changed.
bool StripVariablePrefix(const std::string& value, std::string& name)
{
    if (value.size() < 9 || _strnicmp(value.c_str(), "Variable:", 9) != 0) return false;
    name = value.substr(9);
    return true;
}

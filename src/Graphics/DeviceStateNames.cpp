// Readable names and value texts of the device-state dump.
#include "Graphics/DeviceStateDump.h"

#include "Graphics/StateNames.h"
#include "Utils/FormatString.h"
#include "Utils/SafeFileName.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <initializer_list>
#include <utility>

namespace {

// An initializer_list only refers to its array. The array of a table below lives as long as the
// table, that of a braced argument until the end of the full expression. Don't store a ValueTable
// parameter or return one built in a function: it would point to a dead array.
typedef std::initializer_list<std::pair<DWORD, const char*>> ValueTable;

// Returns the text of the first entry with this number. The name functions take the empty result
// as "not listed" and print the number instead.
std::string Lookup(const ValueTable& table, DWORD value)
{
    for (const auto& entry : table)
        if (entry.first == value) return entry.second;
    return "";
}

bool In(DWORD value, std::initializer_list<DWORD> list)
{
    for (DWORD v : list)
        if (v == value) return true;
    return false;
}

// Direct3D passes float states as the bits of the float in a DWORD. The bits are copied, not
// converted: 0x3F800000 reads "1.000000", where a cast would give 1065353216.
std::string FloatBits(DWORD value)
{
    float f;
    std::memcpy(&f, &value, sizeof(f));
    return FormatString("%f", f);
}

// Padded to eight digits: 255 reads "0x000000ff".
std::string Hex(DWORD value)
{
    return FormatString("0x%08x", unsigned(value));
}

std::string Undefined(DWORD number)
{
    return FormatString("Undefined: %u", unsigned(number));
}

// The numbers in these tables are the values of the Direct3D enumerations and must match them; the
// texts are the dump's own.
const ValueTable kBlend = {{1, "Zero"}, {2, "One"}, {3, "SrcColor"}, {4, "InvSrcColor"}, {5, "SrcAlpha"},
        {6, "InvSrcAlpha"}, {7, "DestAlpha"}, {8, "InvDestAlpha"}, {9, "DestColor"}, {10, "InvDestColor"},
        {11, "SrcAlphaSat"}, {12, "BothSrcAlpha"}, {13, "BothInvSrcAlpha"}};
const ValueTable kCompare = {{1, "Never"}, {2, "Less"}, {3, "Equal"}, {4, "LessEqual"}, {5, "Greater"}, {6, "NotEqual"},
        {7, "GreaterEqual"}, {8, "Always"}};
const ValueTable kFog = {{0, "None"}, {1, "Exp"}, {2, "Exp2"}, {3, "Linear"}};
const ValueTable kStencilOp = {{1, "Keep"}, {2, "Zero"}, {3, "Replace"}, {4, "IncrSat"}, {5, "DecrSat"}, {6, "Invert"},
        {7, "Incr"}, {8, "Decr"}};
const ValueTable kMaterialSource = {{0, "Material"}, {1, "Diffuse"}, {2, "Specular"}};
const ValueTable kTextureOp = {{1, "Disable"}, {2, "SelectArg1"}, {3, "SelectArg2"}, {4, "Modulate"}, {5, "Modulate2x"},
        {6, "Modulate4x"}, {7, "Add"}, {8, "AddSigned"}, {9, "AddSigned2x"}, {10, "Subtract"}, {11, "AddSmooth"},
        {12, "BlendDiffuseAlpha"}, {13, "BlendTextureAlpha"}, {14, "BlendFactorAlpha"}, {15, "BlendTextureAlphaPM"},
        {16, "BlendCurrentAlpha"}, {17, "Premodulate"}, {18, "ModulateAlpha_AddColor"}, {19, "ModulateAlpha_AddAlpha"},
        {20, "ModulateInvAlpha_AddColor"}, {21, "ModulateInvColor_AddAlpha"}, {22, "BumpenvMap"},
        {23, "BumpenvMapLuminance"}, {24, "DotProduct3"}, {25, "MultiplyAdd"}, {26, "Lerp"}};
// 16 and 32 are flags that Direct3D lets a caller add to a source. Only whole values are looked
// up, so a complemented texture, 2 + 16 = 18, gives "".
const ValueTable kTextureArg = {{0, "Diffuse"}, {1, "Current"}, {2, "Texture"}, {3, "TFactor"}, {4, "Specular"},
        {5, "Temp"}, {15, "SelectMask"}, {16, "Complement"}, {32, "AlphaReplicate"}};

// Numbers left out here, such as 12 to 21, read as undefined.
const ValueTable kTextureStageNames = {{1, "ColorOp"}, {2, "ColorArg1"}, {3, "ColorArg2"}, {4, "AlphaOp"},
        {5, "AlphaArg1"}, {6, "AlphaArg2"}, {7, "BumpenvMat00"}, {8, "BumpenvMat01"}, {9, "BumpenvMat10"},
        {10, "BumpenvMat11"}, {11, "TexcoordIndex"}, {22, "BumpenvScale"}, {23, "BumpenvLoffSet"},
        {24, "TextureTransformFlags"}, {26, "ColorArg0"}, {27, "AlphaArg0"}, {28, "ResultArg"}};

bool IsDumpedRenderState(DWORD state)
{
    return std::find(std::begin(kDumpedRenderStates), std::end(kDumpedRenderStates), state)
            != std::end(kDumpedRenderStates);
}

} // namespace

std::string DumpRenderStateName(DWORD state)
{
    // Comes first so that a state the dump does not write reads as undefined, even if
    // GetRenderStateName has a name for it.
    if (!IsDumpedRenderState(state)) return Undefined(state);
    // The dump's own spellings of the two multisample states.
    if (state == D3DRS_MULTISAMPLEANTIALIAS) return "MultisampleAntialias";
    if (state == D3DRS_MULTISAMPLEMASK) return "MustisampleMask";
    return GetRenderStateName(D3DRENDERSTATETYPE(state));
}

std::string DumpRenderStateValue(DWORD state, DWORD value)
{
    // Any value but 0 reads "True". The groups in this function do not overlap, and together they
    // cover every state in kDumpedRenderStates. A state added to that list needs a place in one of
    // them, or its value reads "Undefined: N".
    if (In(state, {7, 14, 15, 16, 26, 27, 28, 29, 48, 52, 136, 137, 141, 142, 143, 152, 156, 157, 161, 165, 167, 168}))
        return value ? "True" : "False";
    switch (state) {
    case 8: return Lookup({{1, "Point"}, {2, "WireFrame"}, {3, "Solid"}}, value);
    case 9: return Lookup({{1, "Flat"}, {2, "Gouraud"}, {3, "Phong"}}, value);
    case 19:
    case 20: return Lookup(kBlend, value);
    case 22: return Lookup({{1, "None"}, {2, "Front"}, {3, "Back"}}, value);
    case 23:
    case 25:
    case 56: return Lookup(kCompare, value);
    case 35:
    case 140: return Lookup(kFog, value);
    case 53:
    case 54:
    case 55: return Lookup(kStencilOp, value);
    case 145:
    case 146:
    case 147:
    case 148: return Lookup(kMaterialSource, value);
    // The blend counts are not in a row: 255 is tweening and 256 is one matrix with no weights.
    case 151:
        return Lookup({{0, "Disable"}, {1, "1Weights"}, {2, "2Weights"}, {3, "3Weights"}, {255, "Tweening"},
                              {256, "0Weights"}},
                value);
    case 163: return Lookup({{0, "Discrete"}, {1, "Continuous"}}, value);
    case 171: return Lookup({{1, "Add"}, {2, "Subtract"}, {3, "RevSubtract"}, {4, "Min"}, {5, "Max"}}, value);
    default: break;
    }
    // Colours, masks and reference values, easier to read as hex digits.
    if (In(state, {24, 34, 57, 58, 59, 60, 128, 129, 130, 131, 132, 133, 134, 135, 139, 162, 195})) return Hex(value);
    // States whose DWORD holds a float, such as fog start and point size.
    if (In(state, {36, 37, 38, 154, 155, 158, 159, 160, 166, 170})) return FloatBits(value);
    return Undefined(state);
}

std::string DumpTextureStageStateName(DWORD type)
{
    const std::string name = Lookup(kTextureStageNames, type);
    return name.empty() ? Undefined(type) : name;
}

std::string DumpTextureStageStateValue(DWORD type, DWORD value)
{
    if (type == 1 || type == 4) return Lookup(kTextureOp, value);
    // The result argument (28) shares the table of the colour and alpha arguments.
    if (In(type, {2, 3, 5, 6, 26, 27, 28})) return Lookup(kTextureArg, value);
    if (In(type, {7, 8, 9, 10, 22, 23})) return FloatBits(value);
    // Hex keeps the two halves apart: the low word is the coordinate set, the high word how
    // coordinates are generated. 0x00020001 is camera-space position with set 1.
    if (type == 11) return Hex(value);
    // Projected (256) is a flag added to a count. The sum is not in the table, so 256 + 3 = 259
    // gives "".
    if (type == 24)
        return Lookup({{0, "Disable"}, {1, "Count1"}, {2, "Count2"}, {3, "Count3"}, {4, "Count4"}, {256, "Projected"}},
                value);
    return Undefined(type);
}

std::string DumpSamplerStateName(DWORD type)
{
    const std::string name = Lookup(
            {{1, "AddressU"}, {2, "AddressV"}, {3, "AddressW"}, {4, "BorderColor"}, {5, "MagFilter"}, {6, "MinFilter"},
                    {7, "MipFilter"}, {8, "MipMapLodBias"}, {9, "MaxMipLevel"}, {10, "MaxAnisotropy"}},
            type);
    return name.empty() ? Undefined(type) : name;
}

std::string DumpSamplerStateValue(DWORD type, DWORD value)
{
    if (type >= 1 && type <= 3)
        return Lookup({{1, "Wrap"}, {2, "Mirror"}, {3, "Clamp"}, {4, "Border"}, {5, "MirrorOnce"}}, value);
    // The three filters share one table, from magnification (5) to mip (7).
    if (type >= 5 && type <= 7) return Lookup({{0, "None"}, {1, "Point"}, {2, "Linear"}, {3, "Anisotropic"}}, value);
    if (type == 8) return FloatBits(value);
    // The maximum anisotropy is hex too: 16 reads "0x00000010".
    if (type == 4 || type == 9 || type == 10) return Hex(value);
    return Undefined(type);
}

std::string DumpTransformName(DWORD type)
{
    // D3DTS_TEXTURE0 is 16, so type 19 reads "Texture3".
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) return FormatString("Texture%u", unsigned(type - 16));
    switch (type) {
    case D3DTS_VIEW: return "View";
    case D3DTS_PROJECTION: return "Projection";
    // World matrices are numbered from 256, and the first four have names. Unlike the state names,
    // an unknown transform reads "Undefined" without its number.
    case 256: return "World";
    case 257: return "World1";
    case 258: return "World2";
    case 259: return "World3";
    default: return "Undefined";
    }
}

std::string DumpMatrixText(const D3DXMATRIX& matrix)
{
    std::string text;
    const float* m = &matrix._11;
    for (int i = 0; i < 16; ++i) {
        text += FormatString("%f", m[i]);
        // Elements 3, 7, 11 and 15 end a row, so the text ends with a line feed.
        text += (i % 4 == 3) ? "\n" : ", ";
    }
    return text;
}

std::string DumpFolderName(const std::string& objectName, unsigned mesh, unsigned pass)
{
    // Mesh 3, pass 0 of an object named Tree gives a name ending in "_Mesh03_Pass00". Two digits
    // are the minimum: mesh 120 keeps all three.
    return SafeFileNamePart(objectName) + FormatString("_Mesh%02u_Pass%02u", mesh, pass);
}

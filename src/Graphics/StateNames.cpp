/*
 * Holds two tables of Direct3D 9 state numbers with their display names and answers both kinds of
 * question from them: the name of a state, and the list of states that have names. Names are found
 * through a map and lists are copied out in table order, each built once at the first call and
 * kept until the program ends. The state self-test draws its random states from these lists, so a
 * new row also widens that test.
 */
#include "Graphics/StateNames.h"

#include <map>
#include <vector>

namespace {

// The type is a plain DWORD so that render states and texture-stage state types can share one
// struct and one lookup.
struct NamedState {
    DWORD type;
    const char* name;
};

// Rows must stay in ascending order, because GetNamedRenderStates hands them out as they stand and
// sorts nothing. The numbers have gaps: a state without a row, such as D3DRS_SCISSORTESTENABLE
// (174), is neither listed nor named.
const NamedState kRenderStateNames[] = {
        {7, "ZEnable"},
        {8, "FillMode"},
        {9, "ShadeMode"},
        {14, "ZWriteEnable"},
        {15, "AlphaTestEnable"},
        {16, "LastPixel"},
        {19, "SrcBlend"},
        {20, "DestBlend"},
        {22, "CullMode"},
        {23, "ZFunc"},
        {24, "AlphaRef"},
        {25, "AlphaFunc"},
        {26, "DitherEnable"},
        {27, "AlphaBlendEnable"},
        {28, "FogEnable"},
        {29, "SpecularEnable"},
        {34, "FogColor"},
        {35, "FogTableMode"},
        {36, "FogStart"},
        {37, "FogEnd"},
        {38, "FogDensity"},
        {48, "RangeFogEnable"},
        {52, "StencilEnable"},
        {53, "StencilFail"},
        {54, "StencilZFail"},
        {55, "StencilPass"},
        {56, "StencilFunc"},
        {57, "StencilRef"},
        {58, "StencilMask"},
        {59, "StencilWriteMask"},
        {60, "TextureFactor"},
        {128, "Wrap0"},
        {129, "Wrap1"},
        {130, "Wrap2"},
        {131, "Wrap3"},
        {132, "Wrap4"},
        {133, "Wrap5"},
        {134, "Wrap6"},
        {135, "Wrap7"},
        {136, "Clipping"},
        {137, "Lighting"},
        {139, "Ambient"},
        {140, "FogVertexMode"},
        {141, "ColorVertex"},
        {142, "LocalViewer"},
        {143, "NormalizeNormals"},
        {145, "DiffuseMaterialSource"},
        {146, "SpecularMaterialSource"},
        {147, "AmbientMaterialSource"},
        {148, "EmissiveMaterialSource"},
        {151, "VertexBlend"},
        {152, "ClipPlaneEnable"},
        {154, "PointSize"},
        {155, "PointSizeMin"},
        {156, "PointSpriteEnable"},
        {157, "PointScaleEnable"},
        {158, "PointScaleA"},
        {159, "PointScaleB"},
        {160, "PointScaleC"},
        {161, "MultiSampleAntialias"},
        {162, "MultiSampleMask"},
        {163, "PatchEdgeStyle"},
        {165, "DebugMonitorToken"},
        {166, "PointSizeMax"},
        {167, "IndexedVertexBlendEnable"},
        {168, "ColorWriteEnable"},
        {170, "TweenFactor"},
        {171, "BlendOp"},
        {195, "DepthBias"},
};

// The same ordering rule holds here for GetNamedTextureStageStates. D3DTSS_CONSTANT (32) has no
// row.
const NamedState kTextureStageStateNames[] = {
        {1, "ColorOp"},
        {2, "ColorArg1"},
        {3, "ColorArg2"},
        {4, "AlphaOp"},
        {5, "AlphaArg1"},
        {6, "AlphaArg2"},
        {7, "BumpEnvMat00"},
        {8, "BumpEnvMat01"},
        {9, "BumpEnvMat10"},
        {10, "BumpEnvMat11"},
        {11, "TexCoordIndex"},
        {22, "BumpEnvLScale"},
        {23, "BumpEnvLOffset"},
        {24, "TextureTransformFlags"},
        {26, "ColorArg0"},
        {27, "AlphaArg0"},
        {28, "ResultArg"},
};

typedef std::map<DWORD, const char*> NameTable;

// N is deduced from the array, so adding a row needs no count to be changed. Numbers must be
// unique within a table: for a repeated one the last name would win here, while the list would
// hold the state twice.
template <size_t N> NameTable BuildTable(const NamedState (&entries)[N])
{
    NameTable table;
    for (const NamedState& e : entries) table[e.type] = e.name;
    return table;
}

// Uses find and not operator[], which would insert a null name for an unknown type and cannot be
// used on a const table. The result is never null, so callers can pass it to a %s format
// unchecked.
const char* Lookup(const NameTable& table, DWORD type)
{
    auto it = table.find(type);
    return it == table.end() ? "" : it->second;
}

} // namespace

const char* GetRenderStateName(D3DRENDERSTATETYPE state)
{
    // A local static is initialised once even when several threads make the first call together.
    // The names returned are string literals and do not depend on the map's lifetime.
    static const NameTable table = BuildTable(kRenderStateNames);
    return Lookup(table, DWORD(state));
}

const char* GetTextureStageStateName(D3DTEXTURESTAGESTATETYPE type)
{
    static const NameTable table = BuildTable(kTextureStageStateNames);
    return Lookup(table, DWORD(type));
}

const D3DRENDERSTATETYPE* GetNamedRenderStates(size_t* count)
{
    // The vector is const and never changes after this, so the pointer returned below stays valid
    // for callers to keep.
    static const auto list = [] {
        std::vector<D3DRENDERSTATETYPE> l;
        for (const NamedState& e : kRenderStateNames) l.push_back(D3DRENDERSTATETYPE(e.type));
        return l;
    }();
    *count = list.size();
    return list.data();
}

const D3DTEXTURESTAGESTATETYPE* GetNamedTextureStageStates(size_t* count)
{
    // Built from the table and not from the map, so the order is that of the rows.
    static const auto list = [] {
        std::vector<D3DTEXTURESTAGESTATETYPE> l;
        for (const NamedState& e : kTextureStageStateNames) l.push_back(D3DTEXTURESTAGESTATETYPE(e.type));
        return l;
    }();
    *count = list.size();
    return list.data();
}

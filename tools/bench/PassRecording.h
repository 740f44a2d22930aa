#pragma once

// One marked pass of a frame as the counting layer saw it, kept in a file of ours so that a bare program can draw
// the same calls again (the glow twin replays the player's "glow occluders"): the resources the calls used, with
// their contents, and the calls in order, the state the pass began with written first as the sets that make it.
//
// The file, little-endian: "VLMPASS1", then the counts of resources and calls (u32 each), then each item as its
// kind, eight u32 arguments, a u32 byte count and the bytes.
#include <cstdint>
#include <string>
#include <vector>

// The kinds of item; their numbers are the file's, never renumber them.
enum class RecordedResource : uint32_t {
    VertexBuffer = 1, // size, usage, FVF, pool; the bytes
    IndexBuffer = 2, // size, usage, format, pool; the bytes
    Texture = 3, // width, height, levels, usage, format, pool, levels held; each level held as pitch, rows, bytes
    VertexShader = 4, // the byte code
    PixelShader = 5, // the byte code
    VertexDeclaration = 6, // the elements
};

enum class RecordedCall : uint32_t {
    SetRenderState = 1, // state, value
    SetTextureStageState = 2, // stage, type, value
    SetSamplerState = 3, // sampler, type, value
    SetTransform = 4, // state; the matrix
    SetTexture = 5, // stage, resource (0: none)
    SetStreamSource = 6, // stream, resource, offset, stride
    SetStreamSourceFreq = 7, // stream, divider
    SetIndices = 8, // resource
    SetVertexDeclaration = 9, // resource
    SetFVF = 10, // FVF
    SetVertexShader = 11, // resource
    SetPixelShader = 12, // resource
    SetVertexShaderConstantF = 13, // first register, count; the values (also I = 14, B = 15)
    SetVertexShaderConstantI = 14,
    SetVertexShaderConstantB = 15,
    SetPixelShaderConstantF = 16,
    SetPixelShaderConstantI = 17,
    SetPixelShaderConstantB = 18,
    SetMaterial = 19, // the material
    SetLight = 20, // index; the light
    LightEnable = 21, // index, enabled
    SetClipPlane = 22, // index; the plane
    SetViewport = 23, // the viewport
    SetScissorRect = 24, // the rectangle
    Clear = 25, // flags, colour, z's bits, stencil; the rectangles
    DrawPrimitive = 26, // type, start vertex, primitives
    DrawIndexedPrimitive = 27, // type, base vertex, lowest vertex, vertices, start index, primitives
    DrawPrimitiveUP = 28, // type, primitives, stride; the vertices
    DrawIndexedPrimitiveUP = 29, // type, lowest vertex, vertices, primitives, index format, stride, index bytes;
                                 // the indices, then the vertices from vertex 0
};

struct RecordedItem {
    uint32_t kind = 0;
    uint32_t args[8] = {};
    std::vector<unsigned char> bytes;
};

struct PassRecording {
    // A resource argument of a call is its place here plus one.
    std::vector<RecordedItem> resources;
    std::vector<RecordedItem> calls;
};

bool WritePassRecording(const PassRecording& recording, const std::wstring& path);
// False, with the reason, for a missing, short or damaged file; the recording is then empty.
bool ReadPassRecording(const std::wstring& path, PassRecording& recording, std::string& error);

// The vertices a primitive count of the type draws.
uint32_t RecordedVertexCount(uint32_t primitiveType, uint32_t primitives);

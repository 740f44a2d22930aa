// Effect variables: typed setters, array setters and the log dump.
#include "Engine/Effect/EffectVariable.h"

#include "Utils/Log.h"
#include "Utils/LogLines.h"

#include <cstring>

// These setters store one value per variable, tagged with its type, and Pass::Apply later reads it
// back through the getters. An undefined variable takes its type from the first DWORD, vector,
// matrix or texture setter called, and after that a setter of another such type changes nothing.
// The array setters instead switch the type on each call and keep only a pointer to the caller's
// floats. Names serve lookup and log messages.
EffectVariable::EffectVariable(const std::string& name, const std::string& effectName)
    : m_name(name), m_effectName(effectName)
{ }

void EffectVariable::SetDWORD(DWORD value)
{
    if (m_type == TVUndefined) m_type = TVDWORD;
    if (m_type == TVDWORD) m_dword = value;
}

void EffectVariable::SetVector(float x, float y, float z, float w)
{
    if (m_type == TVUndefined) m_type = TVVector;
    if (m_type != TVVector) return;
    m_vector[0] = x;
    m_vector[1] = y;
    m_vector[2] = z;
    m_vector[3] = w;
}

// Copies the floats, so the caller may reuse its buffer at once, unlike with the array setters.
void EffectVariable::SetMatrix(const float* sixteen)
{
    if (m_type == TVUndefined) m_type = TVMatrix;
    if (m_type == TVMatrix) std::memcpy(m_matrix, sixteen, sizeof(m_matrix));
}

void EffectVariable::SetTexture(IDirect3DBaseTexture9* texture)
{
    if (m_type == TVUndefined) m_type = TVTexture;
    if (m_type == TVTexture) m_texture = texture;
}

// Shared by both array setters; array and stored are references to the members that the chosen
// type uses.
unsigned EffectVariable::StoreArray(
        const char* kind, const float* data, unsigned count, Type type, const float*& array, unsigned& stored)
{
    if (count > m_maxArraySize)
        LogPrintf(&MainLog, "Error: constant %s array too big (%u > %u) [%s: %s]\n", kind, count, m_maxArraySize,
                m_effectName.c_str(), m_name.c_str());
    // No copy is made: the caller's memory must stay valid until the last pass that reads this
    // variable has been applied.
    array = data;
    m_type = type;
    // Too long an array is cut, not rejected: with a maximum of 100, a count of 120 logs the error
    // and stores 100.
    stored = count < m_maxArraySize ? count : m_maxArraySize;
    return stored;
}

unsigned EffectVariable::SetVectorArray(const float* vectors, unsigned count)
{
    return StoreArray("float4 vector", vectors, count, TVVectorArray, m_vectorArray, m_vectorArrayCount);
}

void EffectVariable::SetMatrixArray(const float* matrices, unsigned count)
{
    StoreArray("float4x4 matrix", matrices, count, TVMatrixArray, m_matrixArray, m_matrixArrayCount);
}

namespace {

// Leaves the line open after the closing bracket, because Technique::DumpVariables ends each
// variable's line.
void DumpMatrixRows(const float* m, const char* first, const char* indent)
{
    LogPrintf(&MainLog, "%s(%f, %f, %f, %f\n", first, m[0], m[1], m[2], m[3]);
    LogPrintf(&MainLog, "%s%f, %f, %f, %f\n", indent, m[4], m[5], m[6], m[7]);
    LogPrintf(&MainLog, "%s%f, %f, %f, %f\n", indent, m[8], m[9], m[10], m[11]);
    LogPrintf(&MainLog, "%s%f, %f, %f, %f)", indent, m[12], m[13], m[14], m[15]);
}

} // namespace

void EffectVariable::Dump() const
{
    switch (m_type) {
    case TVUndefined: LogPrintf(&MainLog, "TVUndefined:?;"); break;
    // The cast prints values from 0x80000000 upwards as negative numbers.
    case TVDWORD: LogPrintf(&MainLog, "TVDWORD:%i", (int)m_dword); break;
    case TVVector:
        LogPrintf(&MainLog, "TVVector:(%f, %f, %f, %f)", m_vector[0], m_vector[1], m_vector[2], m_vector[3]);
        break;
    case TVMatrix: DumpMatrixRows(m_matrix, "TVMatrix:", "          "); break;
    case TVTexture: LogPrintf(&MainLog, "TVTexture:(-----)"); break;
    case TVVectorArray:
        for (unsigned i = 0; i < m_vectorArrayCount; ++i) {
            // Four floats per vector, so vector 2 starts at float 8; matrices below step by 16.
            const float* v = m_vectorArray + 4 * i;
            LogPrintf(&MainLog, "TVVectorArray[%i]:(%f, %f, %f, %f)", (int)i, v[0], v[1], v[2], v[3]);
        }
        break;
    case TVMatrixArray:
        for (unsigned i = 0; i < m_matrixArrayCount; ++i) {
            const std::string first = "TVMatrixArray[" + std::to_string(i) + "]:";
            DumpMatrixRows(m_matrixArray + 16 * i, first.c_str(), "                  ");
        }
        break;
    default: LogErrorLine("include/Engine/Effect", 86); break;
    }
}

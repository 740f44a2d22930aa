/*
 * Implements the leaf: its values, the format they share, its rows in the console and its text in
 * the saved file. Each value points to the leaf's own format, so format changes are made in place
 * and followed by Normalise. Handing out access for reading through GetValuePtr, GetValues or
 * GetFloats clears the hidden flag, which in turn affects how WriteValues writes the line.
 */
#include "Utils/TuningControl/TuningNode.h"

#include <cfloat>
#include <cmath>
#include <iterator>

// An open array of three values counts 4, a closed one 1. ConsolePainter places the following
// siblings by this number.
int TuningControl::CLeaf::GetLineCount() const
{
    if (!IsVisible()) return 0;
    if (IsArray() && IsOpen()) return 1 + GetValueCount();
    return 1;
}

TuningControl::CLineRef TuningControl::CLeaf::GetLine(int index, const std::string& prefix)
{
    CLineRef line;
    line.node = this;
    // In an array, index 0 is the header and becomes -1, while index 3 becomes value 2.
    line.elementIndex = IsArray() ? index - 1 : 0;
    line.path = prefix;
    return line;
}

// Writes one line: name, values parted by semicolons, then the optional step, range, kind or
// precision, and labels. A step exponent of 0 and a precision exponent of -5 are left out. An
// array of 1 and 2 with no options gives "Name[] 1.0000000000; 2.0000000000".
void TuningControl::CLeaf::WriteValues(std::FILE* file, const std::string& path) const
{
    // A leaf that is hidden, or whose first value is not bound, gets a leading "#".
    const bool inactive = m_Format.hidden || !m_Values.front().IsBound();
    std::fprintf(file, "%s%s%s", inactive ? "#" : "", path.c_str(), m_Format.array ? "[]" : "");

    bool first = true;
    for (const CValue& value : m_Values) {
        std::fprintf(file, first ? " %.10f" : "; %.10f", static_cast<double>(value.GetFloat()));
        first = false;
    }
    if (m_Format.stepExponent != 0) std::fprintf(file, " %.10f", static_cast<double>(m_Format.GetStep()));
    if (m_Format.hasMinimum || m_Format.hasMaximum) {
        std::fprintf(file, " <");
        if (m_Format.hasMinimum) std::fprintf(file, "%.10f", static_cast<double>(m_Format.minimum));
        // The comma is written even with one limit absent, since its side tells them apart: "<,
        // 5.0000000000>" has only a maximum.
        std::fprintf(file, ", ");
        if (m_Format.hasMaximum) std::fprintf(file, "%.10f", static_cast<double>(m_Format.maximum));
        std::fprintf(file, ">");
    }
    switch (m_Format.kind) {
    case ValueKind::Float:
        if (m_Format.precisionExponent != -5) std::fprintf(file, " (%i)", m_Format.precisionExponent);
        break;
    case ValueKind::Int: std::fprintf(file, " (int)"); break;
    case ValueKind::Bool: std::fprintf(file, " (bool)"); break;
    }
    for (const CLabel& label : m_Format.labels)
        std::fprintf(file, " {%s = %f}", label.text.c_str(), static_cast<double>(label.value));
    std::fprintf(file, "\n");
}

void TuningControl::CLeaf::WriteOpenBranches(std::FILE* file, const std::string& path) const
{
    // The doubled percent sign prints one, so an open array is written as "%Name[] ".
    if (IsArray() && IsOpen()) std::fprintf(file, "%%%s[] \n", path.c_str());
}

void TuningControl::CLeaf::RepointValues()
{
    for (CValue& value : m_Values) value.SetFormat(&m_Format);
}

void TuningControl::CLeaf::SetFormat(const CFormat& format)
{
    m_Format = format;
    m_Format.Normalise();
    RepointValues();
}

void TuningControl::CLeaf::SetFormatAndValues(const CFormat& format, const std::vector<float>& values)
{
    m_Format = format;
    m_Format.Normalise();
    RepointValues();

    // Entries that exist keep their place (code may hold pointers to them);
    // each starts anew from its value. Surplus entries go, missing ones are added.
    auto entry = m_Values.begin();
    for (float value : values) {
        if (entry != m_Values.end()) {
            entry->Reset(value, true);
            ++entry;
        } else {
            m_Values.emplace_back(value, &m_Format, true);
        }
    }
    // With three entries and two new values, the third entry goes. When entries were added
    // instead, this removes nothing, provided the end iterator survives emplace_back, as it does
    // in a std::list.
    m_Values.erase(entry, m_Values.end());
}

float* TuningControl::CLeaf::GetValuePtr()
{
    m_Format.hidden = false;
    return m_Values.front().GetValuePtr();
}

TuningControl::CLeaf::ValueList& TuningControl::CLeaf::GetValues()
{
    m_Format.hidden = false;
    return m_Values;
}

std::vector<float> TuningControl::CLeaf::GetFloats()
{
    m_Format.hidden = false;
    std::vector<float> floats;
    for (CValue& value : m_Values) floats.push_back(*value.GetValuePtr());
    return floats;
}

// The index must be from 0 to the count less one; the -1 that marks an array's header is not valid
// here.
TuningControl::CValue& TuningControl::CLeaf::GetValue(int index)
{
    return *std::next(m_Values.begin(), index);
}

const TuningControl::CValue& TuningControl::CLeaf::GetValue(int index) const
{
    return *std::next(m_Values.begin(), index);
}

void TuningControl::CLeaf::StepValue(int index, int steps)
{
    CValue& value = GetValue(index);
    const int labelCount = static_cast<int>(m_Format.labels.size());
    if (value.GetShowLabel() && labelCount > 0) {
        const int current = value.FindLabel();
        int next = (current + steps) % labelCount;
        // The remainder keeps the sign of the dividend: stepping by -1 from label 0 of three gives
        // -1, which wraps to 2.
        if (next < 0) next += labelCount;
        value.SetValue(m_Format.labels[next].value);
    } else {
        value.SetValue(value.GetFloat() + m_Format.GetStep() * static_cast<float>(steps));
    }
}

void TuningControl::CLeaf::ShiftStep(int delta)
{
    // The exponent is a power of ten, so a delta of 1 from -2 turns a step of 0.01 into 0.1,
    // subject to Normalise.
    m_Format.stepExponent += delta;
    m_Format.Normalise();
}

void TuningControl::CLeaf::InsertValue(int after)
{
    // Passing -1, the header's index, inserts at the front; passing 0 inserts between the first
    // and second values.
    m_Values.emplace(std::next(m_Values.begin(), after + 1), 0.0f, &m_Format, true);
}

void TuningControl::CLeaf::RemoveValue(int index)
{
    // The last value stays, because GetValuePtr and WriteValues read the front entry without
    // checking for an empty list.
    if (m_Values.size() >= 2) m_Values.erase(std::next(m_Values.begin(), index));
}

bool TuningControl::CLeaf::SetShowLabel(int index, bool show)
{
    return GetValue(index).SetShowLabel(show);
}

bool TuningControl::CLeaf::GetShowLabel(int index) const
{
    return GetValue(index).GetShowLabel();
}

bool TuningControl::CLeaf::IsModified() const
{
    // An unmatched leaf reports no change, whatever its values say.
    if (!m_bMatched) return false;
    for (const CValue& value : m_Values) {
        if (value.IsModified()) return true;
    }
    return false;
}

/*
 * Keeps one tuning number as a float beside its saved value, and shows, edits and writes it
 * through a format it only points to. Typed characters gather in an edit text that stands in for
 * the value on display until CommitEdit parses it and passes the number to SetValue, which applies
 * the format's limits. Code writing through GetValuePtr bypasses those limits until Clamp runs.
 */
#include "Utils/TuningControl/TuningValue.h"

#include "Utils/Log.h"
#include "Utils/LogLines.h"
#include "Utils/NumericUtils.h"
#include "Utils/TuningControl/TuningTextScanner.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {
// 10 to an integer power, correctly rounded to float.
float PowerOfTen(int exponent)
{
    return static_cast<float>(std::pow(10.0, exponent));
}

const float TrueThreshold = 1e-10f;

std::string Printf(const char* format, double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}
} // namespace

// Raising a negative exponent to 0 makes the step 1 and the label tolerance 0.5: an integer's
// default precision of -5 becomes 0, so 2.4 matches a label of 2 and 2.5 does not.
void TuningControl::CFormat::Normalise()
{
    switch (kind) {
    case ValueKind::Int:
        stepExponent = std::max(stepExponent, 0);
        precisionExponent = std::max(precisionExponent, 0);
        break;
    case ValueKind::Bool:
        stepExponent = 0;
        precisionExponent = 0;
        break;
    case ValueKind::Float: break;
    }
}

float TuningControl::CFormat::GetStep() const
{
    return PowerOfTen(stepExponent);
}

TuningControl::CValue::CValue(float value, const CFormat* format, bool labelAllowed)
    : m_fSavedValue(value), m_fValue(value), m_pFormat(format), m_bLabelAllowed(labelAllowed)
{
    m_bShowLabel = labelAllowed && FindLabel() >= 0;
}

// The format and the bound flag survive, while half-typed edit text is dropped.
void TuningControl::CValue::Reset(float value, bool labelAllowed)
{
    m_fSavedValue = value;
    m_fValue = value;
    m_bLabelAllowed = labelAllowed;
    m_strEditText.clear();
    m_bShowLabel = labelAllowed && FindLabel() >= 0;
}

float* TuningControl::CValue::GetValuePtr()
{
    m_bBound = true;
    return &m_fValue;
}

void TuningControl::CValue::SetValue(float value)
{
    m_fValue = value;
    Clamp();
}

void TuningControl::CValue::Clamp()
{
    // The maximum comes second, so it wins if the limits cross. A yes/no value then collapses to 1
    // or 0: -3 without limits becomes 1.
    if (m_pFormat->hasMinimum) m_fValue = std::max(m_fValue, m_pFormat->minimum);
    if (m_pFormat->hasMaximum) m_fValue = std::min(m_fValue, m_pFormat->maximum);
    if (m_pFormat->kind == ValueKind::Bool) m_fValue = std::fabs(m_fValue) > TrueThreshold ? 1.0f : 0.0f;
}

int TuningControl::CValue::GetInt() const
{
    return TruncatedInt(m_fValue);
}

bool TuningControl::CValue::IsTrue() const
{
    return std::fabs(m_fValue) > TrueThreshold;
}

bool TuningControl::CValue::IsModified() const
{
    return std::fabs(m_fSavedValue - m_fValue) > FLT_EPSILON;
}

bool TuningControl::CValue::Matches(float value) const
{
    const float tolerance = 0.5f * PowerOfTen(m_pFormat->precisionExponent);
    return std::fabs(m_fValue - value) < tolerance;
}

int TuningControl::CValue::FindLabel() const
{
    const std::vector<CLabel>& labels = m_pFormat->labels;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (Matches(labels[i].value)) return static_cast<int>(i);
    }
    return -1;
}

bool TuningControl::CValue::SetShowLabel(bool show)
{
    m_bShowLabel = show && !m_pFormat->labels.empty();
    return m_bShowLabel;
}

std::string TuningControl::CValue::FormatValue() const
{
    if (!m_strEditText.empty()) return m_strEditText;
    if (m_bShowLabel) {
        // The value may have moved off every label since labels were switched on.
        const int label = FindLabel();
        return label >= 0 ? m_pFormat->labels[label].text : std::string("--Undefined--");
    }
    switch (m_pFormat->kind) {
    case ValueKind::Float: return Printf("%.10f", m_fValue);
    case ValueKind::Int: return std::to_string(TruncatedInt(m_fValue));
    case ValueKind::Bool: return IsTrue() ? "true" : "false";
    }
    LogErrorLine(__FILE__, __LINE__);
    return std::string();
}

bool TuningControl::CValue::CommitEdit()
{
    if (m_strEditText.empty()) return false;

    const std::string text = m_strEditText;
    CTextScanner scanner(text);
    double number = 0.0;
    const bool recognised = scanner.Real(number);
    // A number followed by other text is still stored, though the result is then false. Either way
    // the edit text goes and the display returns to the value instead of a label.
    if (recognised) SetValue(static_cast<float>(number));
    const bool whole = recognised && scanner.RestIsSpace();

    m_strEditText.clear();
    m_bShowLabel = false;
    return whole;
}

std::string TuningControl::CValue::ToText() const
{
    // Label, edit text and kind play no part here, so a true yes/no value of 1 gives 1.0000000000.
    return Printf("%.10f", m_fValue);
}

#pragma once

// One tuning value and the format it is shown, edited and written with.

#include "Utils/TuningControl/TuningControlClass.h"

#include <string>
#include <vector>

struct TuningControl::CLabel {
    std::string text;
    float value = 0.0f;
};

// The format of one leaf, shared by all its values.
struct TuningControl::CFormat {
    int stepExponent = 0;       // the editing step is 10 to this power
    int precisionExponent = -5; // values closer than half of 10 to this power match a label
    float maximum = 0.0f;
    bool hasMaximum = false;
    float minimum = 0.0f;
    bool hasMinimum = false;
    std::vector<CLabel> labels;
    ValueKind kind = ValueKind::Float;
    bool array = false;
    bool hidden = false; // marked "#" in the file and not asked for by code yet

    // Integers never step or compare below 1; yes/no values always step by 1.
    void Normalise();
    float GetStep() const;
};

class TuningControl::CValue {
public:
    CValue(float value, const CFormat* format, bool labelAllowed);

    float* GetValuePtr();
    bool IsBound() const { return m_bBound; }
    void SetValue(float value);
    void Clamp();

    float GetFloat() const { return m_fValue; }
    int GetInt() const;
    bool IsTrue() const;
    float GetSavedValue() const { return m_fSavedValue; }
    bool IsModified() const;

    bool Matches(float value) const;
    int FindLabel() const;
    bool SetShowLabel(bool show);
    bool GetShowLabel() const { return m_bShowLabel; }

    std::string FormatValue() const;
    bool CommitEdit();
    std::string ToText() const;
    void AppendEditChar(char c) { m_strEditText += c; }
    const std::string& GetEditText() const { return m_strEditText; }

    const CFormat& GetFormat() const { return *m_pFormat; }
    void SetFormat(const CFormat* format) { m_pFormat = format; }
    // Gives the entry a new start value, as if created anew, but keeps it where
    // it is so that pointers taken by code stay valid.
    void Reset(float value, bool labelAllowed);

private:
    float m_fSavedValue;
    float m_fValue;
    bool m_bBound = false;
    const CFormat* m_pFormat;
    bool m_bShowLabel = false;
    bool m_bLabelAllowed;
    std::string m_strEditText;
};

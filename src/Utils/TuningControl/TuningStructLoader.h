#pragma once

// Reads the lines of a values file into the tuning tree. Each line is a
// parameter, an open branch, the console's cursor position or a comment:
//
//   parameter:  ["#"] path ["[]"] (value | "inf") {";" value} [step]
//               ["<" [min] "," [max] ">"] ["(" kind | precision ")"] {"{" label "=" value "}"}
//   open:       "%" path ["[]"]
//   cursor:     "(" path ")"
//   comment:    "\" | "/" | ";" followed by anything
//
// The parts of a line take effect as soon as they are read, also when the line
// form fails later (as the grammar library this format was made for does).

#include "Utils/TuningControl/TuningControlClass.h"
#include "Utils/TuningControl/TuningLimits.h"
#include "Utils/TuningControl/TuningValue.h"

#include <cstddef>
#include <string>
#include <vector>

class TuningControl::CStructLoader {
public:
    explicit CStructLoader(CBranch* root) : m_pRoot(root) { }

    // Comment mode: 0 skips "#" lines, 1 reads them as plain lines, any other
    // value reads them as hidden leaves. True for an empty line and for a line
    // that one of the line forms matches at its start.
    bool ParseLine(const std::string& line, int commentMode);
    const std::vector<std::string>& GetCursorPath() const { return m_CursorPath; }

private:
    void ResetLineState();

    bool ParameterLine(CTextScanner& scanner);
    bool OpenLine(CTextScanner& scanner);
    bool CursorLine(CTextScanner& scanner);
    bool Name(CTextScanner& scanner);
    bool Path(CTextScanner& scanner);
    bool ValueList(CTextScanner& scanner);
    bool Range(CTextScanner& scanner);
    bool KindOrPrecision(CTextScanner& scanner);
    bool Label(CTextScanner& scanner);
    void CheckLineEnd(CTextScanner& scanner);

    void AppendValue(float value);
    void SetStep(double step);
    void SetKind(const std::string& kind);
    void CommitParameter();
    void OpenNamedNode();

    CBranch* m_pRoot;
    int m_nCommentMode = 2;
    CFormat m_Format;
    std::vector<float> m_Values;
    std::vector<std::string> m_Path;
    std::string m_strLabelText;
    std::vector<std::string> m_CursorPath;
};

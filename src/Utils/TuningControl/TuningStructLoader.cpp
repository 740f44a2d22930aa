/*
 * Turns one line of a values text into a change of the tuning tree by trying the line forms in a
 * fixed order: parameter, open, cursor, comment. The forms gather format, values and path in
 * shared members; a parameter is then committed to the root as a leaf, an open line opens an
 * existing node, and a cursor line is kept for the caller to fetch after the last line. A failed
 * form does not clear what it gathered, so the next one must not count on empty members unless the
 * line's first character ensures it.
 */
#include "Utils/TuningControl/TuningStructLoader.h"

#include "Utils/LogMessageBudget.h"
#include "Utils/StartupGlobals.h"
#include "Utils/TuningControl/TuningNode.h"
#include "Utils/TuningControl/TuningTextScanner.h"

#include <cfloat>
#include <cmath>

namespace {
const char* const SourceName = "Get";

// What "inf" in a value list stands for: the largest float, which the
// writer puts back as a plain number.
const float InfValue = FLT_MAX;

std::string JoinPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) path += '.';
        path += parts[i];
    }
    return path;
}
} // namespace

// The cursor path is left out here: it has to outlast its line, because the loading code asks for
// it once the whole text is read.
void TuningControl::CStructLoader::ResetLineState()
{
    m_Format = CFormat();
    m_Values.clear();
    m_Path.clear();
    m_strLabelText.clear();
}

bool TuningControl::CStructLoader::ParseLine(const std::string& line, int commentMode)
{
    // A lone "\r" is what an empty line of a CR LF text leaves after the split at "\n".
    if (line.empty() || line[0] == '\n' || line[0] == '\r') return true;

    m_nCommentMode = commentMode;
    ResetLineState();

    CTextScanner scanner(line);
    if (ParameterLine(scanner)) return true;
    // A failed form may have moved past the tokens it did match, as with a name that has no value
    // after it, so the next form starts again from the beginning.
    scanner.SetOffset(0);
    if (OpenLine(scanner)) return true;
    scanner.SetOffset(0);
    if (CursorLine(scanner)) return true;
    scanner.SetOffset(0);
    return scanner.Comment();
}

bool TuningControl::CStructLoader::ParameterLine(CTextScanner& scanner)
{
    // The literal is tested first so that the "#" is consumed in every mode. In mode 1 it is then
    // simply dropped, and the name can follow.
    if (scanner.Literal("#") && m_nCommentMode != 1) m_Format.hidden = true;
    // A name and one value are enough to accept the line. Nothing after them can make the form
    // fail.
    if (!Name(scanner) || !ValueList(scanner)) return false;

    // The optional parts come in this order; each one either matches whole or
    // leaves the position where it was.
    double step = 0.0;
    if (scanner.Real(step)) SetStep(step);
    Range(scanner);
    KindOrPrecision(scanner);
    // The loop ends because a label that does not match puts the position back and returns false,
    // while a match moves it forward.
    while (Label(scanner)) { }
    CheckLineEnd(scanner);
    CommitParameter();
    return true;
}

bool TuningControl::CStructLoader::OpenLine(CTextScanner& scanner)
{
    if (!scanner.Literal("%")) return false;
    // The path and the array flag are shared with the parameter form, so they are reset before the
    // name is read.
    m_Path.clear();
    m_Format.array = false;
    if (!Name(scanner)) return false;
    OpenNamedNode();
    return true;
}

bool TuningControl::CStructLoader::CursorLine(CTextScanner& scanner)
{
    // The path is still empty at this point: a line that starts with "(" fails the parameter form
    // before its first name part and the open form at its "%". A later cursor line replaces an
    // earlier one.
    if (!scanner.Literal("(") || !Path(scanner) || !scanner.Literal(")")) return false;
    m_CursorPath = m_Path;
    return true;
}

bool TuningControl::CStructLoader::Name(CTextScanner& scanner)
{
    if (!Path(scanner)) return false;
    if (scanner.Literal("[]")) m_Format.array = true;
    return true;
}

bool TuningControl::CStructLoader::Path(CTextScanner& scanner)
{
    std::string part;
    if (!scanner.NamePart(part)) return false;
    m_Path.push_back(part);
    for (;;) {
        // The position is saved before the dot, so a dot with no name part after it is given back
        // and the path ends at the part before it.
        const std::size_t before = scanner.GetOffset();
        if (!scanner.Literal(".")) break;
        if (!scanner.NamePart(part)) {
            scanner.SetOffset(before);
            break;
        }
        // The test comes before the push: 32 parts pass, and a thirty-third makes the whole form
        // fail.
        if (m_Path.size() == kMaxTuningNameParts) {
            // Every walk of the tree recurses per level: a deeper name would
            // cost the console and the save time, and the stack its depth.
            CLogMessageBudget::Log("Tuning values: a name of more than %u parts refused (%s...)\n",
                    static_cast<unsigned>(kMaxTuningNameParts), JoinPath(m_Path).substr(0, 80).c_str());
            return false;
        }
        m_Path.push_back(part);
    }
    return true;
}

// "inf" is accepted as the first value but not after a ";". A ";" without a number is given back:
// "1;2;" yields 1 and 2, and the last ";" is left for CheckLineEnd to report.
bool TuningControl::CStructLoader::ValueList(CTextScanner& scanner)
{
    double value = 0.0;
    if (scanner.Real(value))
        AppendValue(static_cast<float>(value));
    else if (scanner.Literal("inf"))
        AppendValue(InfValue);
    else
        return false;

    for (;;) {
        const std::size_t before = scanner.GetOffset();
        if (!scanner.Literal(";")) break;
        if (!scanner.Real(value)) {
            scanner.SetOffset(before);
            break;
        }
        AppendValue(static_cast<float>(value));
    }
    return true;
}

// Both bounds are optional, so "<,5>" sets a maximum and no minimum. Giving the position back does
// not undo a bound already read: "<1 5>" fails at the missing comma but keeps the minimum 1.
bool TuningControl::CStructLoader::Range(CTextScanner& scanner)
{
    const std::size_t before = scanner.GetOffset();
    if (!scanner.Literal("<")) return false;
    double bound = 0.0;
    if (scanner.Real(bound)) {
        m_Format.minimum = static_cast<float>(bound);
        m_Format.hasMinimum = true;
    }
    if (!scanner.Literal(",")) {
        scanner.SetOffset(before);
        return false;
    }
    if (scanner.Real(bound)) {
        m_Format.maximum = static_cast<float>(bound);
        m_Format.hasMaximum = true;
    }
    if (!scanner.Literal(">")) {
        scanner.SetOffset(before);
        return false;
    }
    return true;
}

bool TuningControl::CStructLoader::KindOrPrecision(CTextScanner& scanner)
{
    const std::size_t before = scanner.GetOffset();
    if (!scanner.Literal("(")) return false;
    std::string kind;
    int precision = 0;
    // The two cases can't be confused, because an identifier does not start with a digit or a
    // sign: "(int)" sets the kind and "(3)" the precision.
    if (scanner.Identifier(kind))
        SetKind(kind);
    else if (scanner.Integer(precision))
        m_Format.precisionExponent = precision;
    else {
        scanner.SetOffset(before);
        return false;
    }
    if (!scanner.Literal(")")) {
        scanner.SetOffset(before);
        return false;
    }
    return true;
}

bool TuningControl::CStructLoader::Label(CTextScanner& scanner)
{
    const std::size_t before = scanner.GetOffset();
    std::string text;
    double value = 0.0;
    if (!scanner.Literal("{") || !scanner.Identifier(text)) {
        scanner.SetOffset(before);
        return false;
    }
    m_strLabelText = text;
    if (!scanner.Literal("=") || !scanner.Real(value)) {
        scanner.SetOffset(before);
        return false;
    }
    m_Format.labels.push_back(CLabel {m_strLabelText, static_cast<float>(value)});
    if (!scanner.Literal("}")) {
        scanner.SetOffset(before);
        return false;
    }
    return true;
}

// Text left over after the optional parts is logged, and the parameter is committed all the same.
// The logged position counts within the text given to the scanner, not within the file.
void TuningControl::CStructLoader::CheckLineEnd(CTextScanner& scanner)
{
    if (scanner.RestIsSpace()) return;
    unsigned line = 0;
    unsigned column = 0;
    scanner.GetPosition(scanner.GetOffset(), line, column);
    CLogMessageBudget::Log("%s : %s [Line: %u; Column: %u]\n", SourceName,
            g_StartupGlobals.TuningGrammarErrorText.c_str(), line, column);
}

// Without "[]" the last value wins: "a 1;2" logs the message, drops 1 and keeps 2. This needs the
// array flag to be set before the values are read, which Name does.
void TuningControl::CStructLoader::AppendValue(float value)
{
    if (!m_Values.empty() && !m_Format.array) {
        CLogMessageBudget::Log("Ошибка файла настроек: невекторный параметр содержит более одного значения.\n");
        m_Values.clear();
    }
    m_Values.push_back(value);
}

// Keeps the step as a power of ten: 500 gives 2 and 0.05 gives -1. Zero, negative and tiny steps
// give 0. The rounding to float matters for 0.001, whose float is slightly above it: the logarithm
// is about -2.99999998, which would truncate to -2 but rounds to -3 first.
void TuningControl::CStructLoader::SetStep(double step)
{
    if (step < 1e-10) {
        m_Format.stepExponent = 0;
        return;
    }
    // The logarithm of the float step, rounded to float, then truncated toward zero.
    const float exponent = static_cast<float>(std::log10(static_cast<double>(static_cast<float>(step))));
    // A step beyond the range of float has no finite logarithm, and converting that to int would
    // be undefined.
    m_Format.stepExponent = std::isfinite(exponent) ? static_cast<int>(exponent) : 0;
}

// The names are compared exactly, so "Int" counts as unknown. An unknown kind is logged and read
// as float, and the line is kept.
void TuningControl::CStructLoader::SetKind(const std::string& kind)
{
    if (kind == "bool")
        m_Format.kind = ValueKind::Bool;
    else if (kind == "int")
        m_Format.kind = ValueKind::Int;
    else if (kind == "float")
        m_Format.kind = ValueKind::Float;
    else {
        CLogMessageBudget::Log("Ошибка файла настроек: неизвестный тип параметра: %s \n", kind.c_str());
        m_Format.kind = ValueKind::Float;
    }
}

void TuningControl::CStructLoader::CommitParameter()
{
    // In mode 0 a "#" parameter is dropped here, after it was parsed, so its line still counts as
    // matched. A repeated name is logged, and the later line's format and values are still handed
    // to the leaf.
    if (m_nCommentMode != 0 || !m_Format.hidden) {
        if (m_pRoot->FindLeafByPath(m_Path))
            CLogMessageBudget::Log(
                    "ошибка файла настроек: неуникальное имя параметра ...%s\n", JoinPath(m_Path).c_str());
        m_pRoot->SetLeaf(m_Path, m_Format, m_Values);
    }
    ResetLineState();
}

// "[]" after the name selects a leaf, a plain name a branch. Nothing is created here, so an open
// line takes effect when it follows the parameters that make its node; an unknown name is ignored
// and the line still matches.
void TuningControl::CStructLoader::OpenNamedNode()
{
    CNode* node = nullptr;
    if (m_Format.array)
        node = m_pRoot->FindLeafByPath(m_Path);
    else
        node = m_pRoot->FindBranchByPath(m_Path);
    if (node) node->SetOpen(true);
}

#pragma once

// The tokens of the values-file grammar over one text. Every token first skips
// white space (isspace); a token that does not match leaves the position where
// it was before the skip, so a failed optional part consumes nothing.

#include "Utils/TuningControl/TuningControlClass.h"

#include <cstddef>
#include <string>

class TuningControl::CTextScanner {
public:
    explicit CTextScanner(const std::string& text) : m_Text(text) { }

    std::size_t GetOffset() const { return m_nOffset; }
    void SetOffset(std::size_t offset) { m_nOffset = offset; }
    bool AtEnd() const { return m_nOffset >= m_Text.size(); }

    void SkipSpace();
    // White space only up to the end.
    bool RestIsSpace();
    bool Literal(const char* text);
    // Letters, digits and '_', one or more.
    bool NamePart(std::string& part);
    // A letter or '_', then letters, digits and '_'.
    bool Identifier(std::string& identifier);
    // Optional sign, digits with an optional point (leading or trailing point
    // allowed), optional exponent whose digits are then required.
    bool Real(double& value);
    // Optional sign and decimal digits that fit an int.
    bool Integer(int& value);
    // '\', '/' or ';' and everything after it.
    bool Comment();

    // Line and column (both from 1) of an offset: a CR LF pair counts as one
    // line break and a tab advances to the next column of the form 4k + 1.
    void GetPosition(std::size_t offset, unsigned& line, unsigned& column) const;

private:
    char Peek(std::size_t at) const { return at < m_Text.size() ? m_Text[at] : '\0'; }
    std::size_t Digits(std::size_t at) const;

    const std::string& m_Text;
    std::size_t m_nOffset = 0;
};

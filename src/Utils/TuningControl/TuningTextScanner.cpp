/*
 * Reads tokens from a text at one shared offset, which moves past a token that matches and goes
 * back when it does not. Callers can thus try alternatives one after another, and save and restore
 * the offset themselves when a group of several tokens fails halfway. The scanner holds a
 * reference to its text, not a copy, so the text must outlive it and stay unchanged.
 */
#include "Utils/TuningControl/TuningTextScanner.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// The cast is needed because the ctype functions are undefined for negative values other than EOF,
// and bytes above 127, as in UTF-8 Cyrillic, are negative where char is signed.
bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsAlpha(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
} // namespace

bool TuningControl::IsNamePartChar(char c)
{
    return IsAlpha(c) || IsDigit(c) || c == '_';
}

void TuningControl::CTextScanner::SkipSpace()
{
    while (!AtEnd() && IsSpace(m_Text[m_nOffset])) ++m_nOffset;
}

// The offset goes back even on success, so a caller that reports the leftover gets the position
// right after the last token, before the white space.
bool TuningControl::CTextScanner::RestIsSpace()
{
    const std::size_t start = m_nOffset;
    SkipSpace();
    const bool atEnd = AtEnd();
    m_nOffset = start;
    return atEnd;
}

bool TuningControl::CTextScanner::Literal(const char* text)
{
    const std::size_t start = m_nOffset;
    SkipSpace();
    const std::size_t length = std::strlen(text);
    // compare cuts the length at the end of the text, so a remainder shorter than the literal is
    // simply unequal. No word end is required: "inf" also matches the start of "info".
    if (m_Text.compare(m_nOffset, length, text) == 0) {
        m_nOffset += length;
        return true;
    }
    m_nOffset = start;
    return false;
}

bool TuningControl::CTextScanner::NamePart(std::string& part)
{
    const std::size_t start = m_nOffset;
    SkipSpace();
    std::size_t end = m_nOffset;
    while (end < m_Text.size() && IsNamePartChar(m_Text[end])) ++end;
    if (end == m_nOffset) {
        m_nOffset = start;
        return false;
    }
    part.assign(m_Text, m_nOffset, end - m_nOffset);
    m_nOffset = end;
    return true;
}

bool TuningControl::CTextScanner::Identifier(std::string& identifier)
{
    const std::size_t start = m_nOffset;
    SkipSpace();
    // At the end of the text Peek gives a zero character, which fails the test below like any
    // other wrong first character.
    const char first = Peek(m_nOffset);
    if (!(IsAlpha(first) || first == '_')) {
        m_nOffset = start;
        return false;
    }
    std::size_t end = m_nOffset + 1;
    while (end < m_Text.size() && IsNamePartChar(m_Text[end])) ++end;
    identifier.assign(m_Text, m_nOffset, end - m_nOffset);
    m_nOffset = end;
    return true;
}

std::size_t TuningControl::CTextScanner::Digits(std::size_t at) const
{
    std::size_t end = at;
    while (end < m_Text.size() && IsDigit(m_Text[end])) ++end;
    return end - at;
}

// Finds the extent of the number first and converts it afterwards. For "-.5e2" it passes the sign,
// finds no integer digits, then the point with one fraction digit and the exponent 2, and gives
// -50. A lone "." or a lone sign is refused.
bool TuningControl::CTextScanner::Real(double& value)
{
    const std::size_t start = m_nOffset;
    SkipSpace();
    const std::size_t begin = m_nOffset;
    std::size_t at = begin;

    if (Peek(at) == '+' || Peek(at) == '-') ++at;
    const std::size_t integerDigits = Digits(at);
    at += integerDigits;
    if (Peek(at) == '.') {
        ++at;
        const std::size_t fractionDigits = Digits(at);
        at += fractionDigits;
        if (integerDigits == 0 && fractionDigits == 0) {
            m_nOffset = start;
            return false;
        }
    } else if (integerDigits == 0) {
        m_nOffset = start;
        return false;
    }
    if (Peek(at) == 'e' || Peek(at) == 'E') {
        // A separate index looks past the mark and its sign, so the end of the number moves when
        // exponent digits are really there.
        std::size_t exponent = at + 1;
        if (Peek(exponent) == '+' || Peek(exponent) == '-') ++exponent;
        const std::size_t exponentDigits = Digits(exponent);
        if (exponentDigits == 0) {
            // An exponent mark without digits spoils the whole number.
            m_nOffset = start;
            return false;
        }
        at = exponent + exponentDigits;
    }

    // strtod may read further than the grammar (hex, inf, nan), so it gets
    // exactly the matched text.
    const std::string number(m_Text, begin, at - begin);
    // A number too large for a double does not fail the token: strtod returns HUGE_VAL, and the
    // caller has to cope with it.
    value = std::strtod(number.c_str(), nullptr);
    m_nOffset = at;
    return true;
}

bool TuningControl::CTextScanner::Integer(int& value)
{
    const std::size_t start = m_nOffset;
    SkipSpace();
    std::size_t at = m_nOffset;
    bool negative = false;
    if (Peek(at) == '+' || Peek(at) == '-') {
        negative = Peek(at) == '-';
        ++at;
    }
    const std::size_t digits = Digits(at);
    if (digits == 0) {
        m_nOffset = start;
        return false;
    }
    long long number = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        number = number * 10 + (m_Text[i] - '0');
        // Testing after each digit keeps the sum far from overflowing long long, however many
        // digits follow. The limit is one above INT_MAX because the sign is applied later and
        // -2147483648 is a valid int.
        if (number > static_cast<long long>(INT_MAX) + 1) {
            m_nOffset = start;
            return false;
        }
    }
    if (negative) number = -number;
    // Here 2147483648 without a minus is refused, while -2147483648 passes.
    if (number > INT_MAX || number < INT_MIN) {
        m_nOffset = start;
        return false;
    }
    value = static_cast<int>(number);
    m_nOffset = at + digits;
    return true;
}

bool TuningControl::CTextScanner::Comment()
{
    const std::size_t start = m_nOffset;
    SkipSpace();
    const char c = Peek(m_nOffset);
    if (!AtEnd() && (c == '\\' || c == '/' || c == ';')) {
        // The comment takes the rest of the text, line breaks included, so it suits a scanner that
        // was given a single line.
        m_nOffset = m_Text.size();
        return true;
    }
    m_nOffset = start;
    return false;
}

void TuningControl::CTextScanner::GetPosition(std::size_t offset, unsigned& line, unsigned& column) const
{
    const unsigned tabWidth = 4;
    line = 1;
    column = 1;
    // An offset beyond the end gives the position just after the last character.
    for (std::size_t i = 0; i < offset && i < m_Text.size(); ++i) {
        const char c = m_Text[i];
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c == '\r') {
            // CR LF counts once: the LF that follows breaks the line.
            if (i + 1 >= m_Text.size() || m_Text[i + 1] != '\n') {
                ++line;
                column = 1;
            }
        } else if (c == '\t') {
            // From column 3 a tab adds 4 - 2 and lands on 5; from column 5 it adds the full 4 and
            // lands on 9.
            column += tabWidth - (column - 1) % tabWidth;
        } else {
            ++column;
        }
    }
}

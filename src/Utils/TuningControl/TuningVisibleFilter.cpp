/*
 * Splits the typed filter text at its dots into name parts and hands them to the tree's root. Each
 * change to the text runs Apply at once, which also rewrites the text from the parts it found, so
 * later edits start from the tidied form.
 */
#include "Utils/TuningControl/TuningVisibleFilter.h"

#include "Utils/TuningControl/TuningNode.h"

#include <cctype>

bool TuningControl::CVisibleFilter::Apply()
{
    m_Parts.clear();

    // Filter := { [part] "." }, blanks between tokens skipped; a part left
    // without its "." still counts, but then the text did not parse whole.
    const std::string& text = m_strText;
    size_t pos = 0;
    auto skipBlanks = [&]() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    };
    bool whole = true;
    for (;;) {
        skipBlanks();
        const size_t start = pos;
        while (pos < text.size() && IsNamePartChar(text[pos])) ++pos;
        const bool hasPart = pos > start;
        if (hasPart) m_Parts.push_back(text.substr(start, pos - start));
        skipBlanks();
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            continue;
        }
        // "a.b." ends on an empty part and parses whole; "a.b" ends on a part and "a b" stops at
        // the b, so both give false.
        whole = !hasPart && pos == text.size();
        break;
    }

    m_pRoot->ClearOpenedByFilter();
    m_pRoot->ApplyFilter(m_Parts);

    if (!m_strText.empty()) {
        // Read before the text is replaced: a dot just typed must survive so that the next
        // character starts a new part.
        const bool endsWithDot = m_strText.back() == '.';
        std::string rewritten;
        for (size_t i = 0; i < m_Parts.size(); ++i) rewritten += (i ? "." : "") + m_Parts[i];
        if (endsWithDot) rewritten += ".";
        m_strText = rewritten;
    }
    return whole;
}

void TuningControl::CVisibleFilter::Clear()
{
    m_strText.clear();
    Apply();
}

void TuningControl::CVisibleFilter::AppendChar(char c)
{
    m_strText += c;
    Apply();
}

void TuningControl::CVisibleFilter::SetText(const std::string& text)
{
    m_strText = text;
    Apply();
}

void TuningControl::CVisibleFilter::Backspace()
{
    if (m_strText.empty()) return;
    m_strText.pop_back();
    Apply();
}

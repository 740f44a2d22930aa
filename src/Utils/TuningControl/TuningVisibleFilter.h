#pragma once

// The console's name filter: the text the user types, parsed into name parts
// ("GEN.SPEED." gives GEN and SPEED) that pick the leaves the console shows.

#include "Utils/TuningControl/TuningControlClass.h"

#include <string>
#include <vector>

class TuningControl::CVisibleFilter {
public:
    explicit CVisibleFilter(CBranch& root) : m_pRoot(&root) { }

    // Re-parses the text, applies the parts to the tree and rewrites the text
    // as the parts joined by "." (keeping a final "."). True when the whole
    // text parsed.
    bool Apply();
    void Clear();
    void AppendChar(char c);
    void SetText(const std::string& text);
    // Nothing at all on an empty text.
    void Backspace();
    const std::string& GetText() const { return m_strText; }
    const std::vector<std::string>& GetParts() const { return m_Parts; }

private:
    CBranch* m_pRoot;
    std::vector<std::string> m_Parts;
    std::string m_strText;
};

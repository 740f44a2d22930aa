#include "Utils/TuningControl/TuningPathFinder.h"

#include "Utils/TuningControl/TuningStructLoader.h"

const std::vector<std::string>& TuningControl::CPathFinder::Split(const std::string& name)
{
    m_Parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        // The tree is walked recursively per level: a name made in code is as deep as the values file may nest,
        // its last part keeping the rest of the dots.
        if (dot == std::string::npos || m_Parts.size() + 1 == kMaxTuningNameParts) {
            m_Parts.emplace_back(name, start);
            return m_Parts;
        }
        m_Parts.emplace_back(name, start, dot - start);
        start = dot + 1;
    }
}

std::vector<std::string> TuningControl::CPathFinder::SplitName(const std::string& name)
{
    CPathFinder finder;
    return finder.Split(name);
}

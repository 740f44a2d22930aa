#include "Utils/TuningControl/TuningPathFinder.h"

const std::vector<std::string>& TuningControl::CPathFinder::Split(const std::string& name)
{
    m_Parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        if (dot == std::string::npos) {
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

#pragma once

// Splits dotted names into parts: a name is cut at every '.', and empty parts
// stay ("A..B" gives A, "" and B; the empty name gives one empty part). A name
// has at most kMaxTuningNameParts parts: the last keeps the rest.
// The part list is reused between lookups.

#include "Utils/TuningControl/TuningControlClass.h"

#include <string>
#include <vector>

class TuningControl::CPathFinder {
public:
    const std::vector<std::string>& Split(const std::string& name);

    static std::vector<std::string> SplitName(const std::string& name);

private:
    std::vector<std::string> m_Parts;
};

#pragma once

// The inputs a target starts from: its seed files and the files of its corpus
// folders.

#include "FuzzTarget.h"

#include <string>
#include <vector>

namespace Fuzz {

struct CorpusEntry {
    std::string name;
    std::string bytes;
};

// Every regular file of the folder (none when it is missing).
std::vector<CorpusEntry> ReadFolder(const std::string& folder);
// The seed files, then tests/Fuzz/corpus/NAME/.
std::vector<CorpusEntry> ReadSeeds(const Target& target);

} // namespace Fuzz

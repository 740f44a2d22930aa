// The clone's own folder, where tests read the player's resources and the README as the tree holds them.
#pragma once

#include <string>

namespace TestSupport {

// A Unix path, returned by a source the build writes (tests/CMakeLists.txt, velmora_path_getters) rather than
// given as a define: a path in a batch's flags differs in every clone, and the batch would miss the compiler cache.
const char* SourceFolder();
// A file or folder of the clone as this program opens it: the Unix path through Wine's Z: drive, with backslashes.
std::string SourcePath(const std::string& relative);

} // namespace TestSupport

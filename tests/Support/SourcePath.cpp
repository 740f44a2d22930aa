// The clone's files as the test programs open them under Wine.
#include "SourceFolder.h"

namespace TestSupport {

std::string SourcePath(const std::string& relative)
{
    // A Unix path from the build reaches the program through Wine's Z: drive.
    std::string path = std::string(SourceFolder()) + "/" + relative;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

} // namespace TestSupport

// Name-pattern lists matched against a scene's geometry objects.
#include "App/NamePatternList.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Log.h"
#include "Utils/NamePattern.h"

#include <regex>

std::vector<GeomObject*> MatchNamePattern(
        const std::string& pattern, unsigned line, const std::string& listName, const Scene& scene)
{
    // Tested before compiling, so an overlong line never reaches the regex compiler; a pattern of
    // exactly the maximum length still passes.
    if (pattern.size() > kMaxNamePatternLength) {
        LogPrintf(&MainLog, "Error: line %u of \"%s\" is %u characters long, no name pattern; skipped\n", line,
                listName.c_str(), static_cast<unsigned>(pattern.size()));
        return {};
    }
    try {
        // The result is dropped: the call is here so that a malformed pattern throws where its
        // line number can still be logged.
        CompileNamePattern(pattern);
    } catch (const std::regex_error&) {
        LogPrintf(&MainLog, "Error: line %u of \"%s\" is not a valid name pattern: \"%s\"; skipped\n", line,
                listName.c_str(), pattern.c_str());
        return {};
    }
    return scene.GetGeomObjectsMatching(pattern);
}

std::vector<GeomObject*> MatchListedGeomObjects(
        const std::vector<std::string>& patterns, const std::string& listName, const Scene& scene)
{
    std::vector<GeomObject*> listed;
    for (size_t i = 0; i < patterns.size(); ++i)
        for (GeomObject* object : MatchNamePattern(patterns[i], static_cast<unsigned>(i + 1), listName, scene))
            listed.push_back(object);
    return listed;
}

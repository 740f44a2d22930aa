// Name-pattern lists matched against a scene's geometry objects.
#include "Woodland/NamePatternList.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/NamePattern.h"

// Adds up once what matching one line against the scene's geometry objects costs, so Match can
// price each pattern without walking the scene. Objects named "Ray01" and "Tree" give a state
// weight of (5 + 1) + (4 + 1) = 11, plus two set-up weights.
NamePatternList::NamePatternList(const std::string& listName, const Scene& scene)
    : m_ListName(listName), m_Scene(scene), m_Messages("\"" + listName + "\"")
{
    for (const auto& entry : scene.GetObjects()) {
        if (entry.second && entry.second->GetType() == Object::GeomObjectType) {
            m_nStateWeight += entry.first.size() + 1;
            m_nMatchSetUp += kNamePatternNameWeight;
        }
    }
}

// An overlong or invalid line yields nothing and later lines still run; a line over the budget
// ends matching for the whole list.
std::vector<GeomObject*> NamePatternList::Match(const std::string& pattern, unsigned line)
{
    if (m_bBudgetSpent) return {};
    if (pattern.size() > kMaxNamePatternLength) {
        CLogMessageBudget::Log("Error: line %u of \"%s\" is %u characters long, no name pattern; skipped\n", line,
                    m_ListName.c_str(), static_cast<unsigned>(pattern.size()));
        return {};
    }
    // States and classes are at most a few hundred thousand a line: in 64 bits the sum cannot wrap.
    const NamePatternCost measured = MeasureNamePattern(pattern);
    // Compiling is paid once per line, while matching grows with the pattern's states times the
    // name lengths: 10 states at a state weight of 11 add 110.
    const size_t cost = (measured.compileStates + kNamePatternLineStates) * kNamePatternCompileWeight
            + measured.states * m_nStateWeight + m_nMatchSetUp;
    if (cost > m_nBudgetLeft) {
        // Every line is matched against every object: a file of costly lines would hold the load for minutes.
        m_bBudgetSpent = true;
        LogPrintf(&MainLog, "Error: \"%s\" asks for too much name matching; line %u and those after it skipped\n",
                m_ListName.c_str(), line);
        return {};
    }
    // Charged before compiling, so an invalid pattern uses up budget too.
    m_nBudgetLeft -= cost;
    std::regex expression;
    try {
        expression = CompileNamePattern(pattern);
    } catch (const std::regex_error&) {
        CLogMessageBudget::Log("Error: line %u of \"%s\" is not a valid name pattern: \"%s\"; skipped\n", line,
                    m_ListName.c_str(), PrintableText(pattern).c_str());
        return {};
    }
    return m_Scene.GetGeomObjectsMatching(expression);
}

// All patterns draw on one budget. Results follow pattern order, and an object matched by two
// patterns is listed twice. Line numbers in messages count from 1.
std::vector<GeomObject*> MatchListedGeomObjects(
        const std::vector<std::string>& patterns, const std::string& listName, const Scene& scene)
{
    NamePatternList list(listName, scene);
    std::vector<GeomObject*> listed;
    for (size_t i = 0; i < patterns.size(); ++i)
        for (GeomObject* object : list.Match(patterns[i], static_cast<unsigned>(i + 1))) listed.push_back(object);
    return listed;
}

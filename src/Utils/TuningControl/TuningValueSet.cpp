// Declared tuning values: the set's one lookup of its names, its placeholders and the names it declares.
#include "Utils/TuningControl/TuningValueSet.h"

#include "Utils/Log.h"
#include "Utils/TuningControl/TuningNode.h"

#include <algorithm>

namespace {

// Whether the name, from its character at, matches the declared name from its character at: a placeholder ("<word>")
// matches one or more characters other than '.', everything else itself.
bool MatchesFrom(const std::string& declared, std::size_t d, const std::string& name, std::size_t n)
{
    while (d < declared.size()) {
        if (declared[d] == '<') {
            const std::size_t close = declared.find('>', d);
            if (close == std::string::npos) return false;
            // The shortest part that lets the rest match: parts hold no '.', so there are few to try.
            for (std::size_t end = n + 1; end <= name.size() && name[end - 1] != '.'; ++end)
                if (MatchesFrom(declared, close + 1, name, end)) return true;
            return false;
        }
        if (n >= name.size() || name[n] != declared[d]) return false;
        ++d;
        ++n;
    }
    return n == name.size();
}

// Every leaf below the branch, its dotted name and its kind.
void CollectLeaves(const TuningControl::CBranch& branch, const std::string& path,
        std::vector<std::pair<std::string, TuningControl::ValueKind>>& leaves)
{
    for (const auto& leaf : branch.GetLeaves()) leaves.emplace_back(path + leaf.first, leaf.second.GetFormat().kind);
    for (const auto& child : branch.GetBranches()) CollectLeaves(child.second, path + child.first + ".", leaves);
}

// A leaf code made when it asked for a name the file lacks has no kind of the file's.
bool MadeOnLookup(const TuningControl& tuning, const std::string& name)
{
    const std::vector<std::string>& made = tuning.GetNamesMadeOnLookup();
    return std::find(made.begin(), made.end(), name) != made.end();
}

const char* KindText(TuningControl::ValueKind kind)
{
    switch (kind) {
    case TuningControl::ValueKind::Bool: return "(bool)";
    case TuningControl::ValueKind::Int: return "(int)";
    case TuningControl::ValueKind::Float: break;
    }
    return "a float";
}

} // namespace

TuningControl::CValueSet::CValueSet(std::string owner, Keys keys)
    : m_strOwner(std::move(owner)), m_Keys(std::move(keys))
{ }

bool TuningControl::CValueSet::Bind(TuningControl& tuning)
{
    if (m_pTuning == &tuning) return m_Missing.empty() && m_OtherKind.empty();
    m_pTuning = &tuning;
    m_Missing.clear();
    m_OtherKind.clear();
    for (CDeclaredValue* value : m_Values) value->Bind(tuning, m_Missing, m_OtherKind);
    if (!m_Missing.empty() && !m_bMakesItsOwnValues) SayMissing();
    return m_Missing.empty() && m_OtherKind.empty();
}

void TuningControl::CValueSet::SayMissing() const
{
    std::size_t declared = 0;
    for (const CDeclaredValue* value : m_Values) declared += value->GetCount();
    if (m_bMayBeAbsent && m_Missing.size() == declared) {
        std::string keys;
        for (const auto& key : m_Keys)
            if (!key.second.empty()) keys += (keys.empty() ? " (" : ", ") + key.first + " \"" + key.second + "\"";
        if (!keys.empty()) keys += ")";
        LogPrintf(&MainLog, "%s%s: the values file holds none of its %u tuning values (\"%s\" first): the code's own "
                            "values stand\n",
                m_strOwner.c_str(), keys.c_str(), unsigned(declared), m_Missing.front().c_str());
        return;
    }
    std::string names;
    for (const std::string& name : m_Missing) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    LogPrintf(&MainLog, "ERROR: %s: the values file lacks the tuning value%s %s\n", m_strOwner.c_str(),
            m_Missing.size() == 1 ? "" : "s", names.c_str());
}

void TuningControl::CValueSet::Unbind()
{
    if (!m_pTuning) return;
    // A callback is kept under each name it was bound to: dropping the set's names drops all of its copies.
    for (const std::string& name : GetNames()) m_pTuning->UnbindPrefix(name);
}

bool TuningControl::CValueSet::Declares(const std::string& name) const
{
    for (const CDeclaredValue* value : m_Values)
        if (value->Matches(name)) return true;
    return false;
}

std::vector<std::string> TuningControl::CValueSet::GetNames() const
{
    std::vector<std::string> names;
    for (const CDeclaredValue* value : m_Values)
        for (std::string& name : value->GetNames()) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> TuningControl::CValueSet::FindUnmatchedIn(const TuningControl& tuning) const
{
    std::vector<std::pair<std::string, ValueKind>> leaves;
    CollectLeaves(tuning.GetRoot(), std::string(), leaves);
    std::vector<std::string> unmatched;
    for (const CDeclaredValue* value : m_Values) {
        for (const std::string& name : value->GetNames()) {
            bool named = false, fits = false;
            for (const auto& leaf : leaves) {
                if (!MatchesFrom(name, 0, leaf.first, 0)) continue;
                named = true;
                fits = fits || value->Fits(leaf.second);
            }
            if (!fits) unmatched.push_back(named ? name + " (of another kind in the file)" : name);
        }
    }
    return unmatched;
}

std::string TuningControl::CValueSet::Fill(const std::string& declared) const
{
    std::string name;
    for (std::size_t at = 0; at < declared.size();) {
        const std::size_t open = declared.find('<', at);
        const std::size_t close = open == std::string::npos ? open : declared.find('>', open);
        if (close == std::string::npos) {
            name += declared.substr(at);
            break;
        }
        name += declared.substr(at, open - at);
        const std::string word = declared.substr(open + 1, close - open - 1);
        // A key left empty (a set made only to say what its kind declares) keeps its placeholder.
        const std::string* key = nullptr;
        for (const auto& entry : m_Keys)
            if (entry.first == word && !entry.second.empty()) key = &entry.second;
        name += key ? *key : declared.substr(open, close + 1 - open);
        at = close + 1;
    }
    return name;
}

void TuningControl::CValueSet::ReadBeforeBinding() const
{
    if (m_bReadBeforeBindingSaid) return;
    m_bReadBeforeBindingSaid = true;
    LogPrintf(&MainLog, "ERROR: %s: a tuning value was read before its names were looked up; it reads 0\n",
            m_strOwner.c_str());
}

namespace {

std::vector<std::string> CharactersOf(const char* components)
{
    std::vector<std::string> suffixes;
    for (const char* c = components; *c; ++c) suffixes.emplace_back(1, *c);
    if (suffixes.empty()) suffixes.emplace_back();
    return suffixes;
}

} // namespace

TuningControl::CDeclaredValue::CDeclaredValue(CValueSet* set, const char* name, const char* components, Reads reads)
    : CDeclaredValue(set, name, CharactersOf(components))
{
    m_Reads = reads;
}

TuningControl::CDeclaredValue::CDeclaredValue(CValueSet* set, const char* name, std::vector<std::string> suffixes)
    : m_pSet(set), m_strName(name), m_Suffixes(std::move(suffixes))
{
    m_Leaves.assign(m_Suffixes.size(), nullptr);
    m_StartValues.assign(m_Suffixes.size(), 0.0f);
    m_HasStartValue.assign(m_Suffixes.size(), false);
    m_pSet->Add(this);
}

std::string TuningControl::CDeclaredValue::NameOf(std::size_t component) const
{
    return m_strName + m_Suffixes[component];
}

std::vector<std::string> TuningControl::CDeclaredValue::GetNames() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_Leaves.size(); ++i) names.push_back(m_pSet->Fill(NameOf(i)));
    return names;
}

void TuningControl::CDeclaredValue::Bind(
        TuningControl& tuning, std::vector<std::string>& missing, std::vector<std::string>& otherKind)
{
    for (std::size_t i = 0; i < m_Leaves.size(); ++i) {
        const std::string name = m_pSet->Fill(NameOf(i));
        const bool inFile = tuning.Exists(name);
        if (!inFile) missing.push_back(name);
        // The tree's own lookups: the leaf shows in the console and counts as read by code.
        if (m_HasStartValue[i])
            tuning.GetValue(name, m_StartValues[i]);
        else
            tuning.GetValuePtr(name);
        m_Leaves[i] = tuning.GetLeaf(name);
        const ValueKind kind = m_Leaves[i]->GetFormat().kind;
        if (!inFile || Fits(kind) || MadeOnLookup(tuning, name)) continue;
        // A switch over a number would read 0.3 as off where the console shows a number; a number over a yes/no
        // value would step it as one: the declaration or the file is wrong.
        otherKind.push_back(name);
        tuning.NoteNameOfAnotherKind(name);
        LogPrintf(&MainLog, "ERROR: %s: the values file gives the tuning value \"%s\" as %s, the code reads it as %s\n",
                m_pSet->GetOwner().c_str(), name.c_str(), KindText(kind),
                m_Reads == Reads::Switch ? "a switch" : "a number");
    }
}

bool TuningControl::CDeclaredValue::Matches(const std::string& name) const
{
    for (std::size_t i = 0; i < m_Leaves.size(); ++i)
        if (MatchesFrom(m_pSet->Fill(NameOf(i)), 0, name, 0)) return true;
    return false;
}

float TuningControl::CDeclaredValue::Read(std::size_t component) const
{
    const CLeaf* leaf = m_Leaves[component];
    if (!leaf) {
        m_pSet->ReadBeforeBinding();
        return 0.0f;
    }
    return leaf->Values().front().GetFloat();
}

void TuningControl::CDeclaredValue::Write(std::size_t component, float value)
{
    CLeaf* leaf = m_Leaves[component];
    if (!leaf) {
        m_pSet->ReadBeforeBinding();
        return;
    }
    *leaf->GetValuePtr() = value;
}

void TuningControl::CDeclaredValue::StartAt(std::size_t component, float value)
{
    m_StartValues[component] = value;
    m_HasStartValue[component] = true;
}

TuningControl* TuningControl::CDeclaredValue::BoundTuning() const
{
    if (!m_pSet->IsBound()) m_pSet->ReadBeforeBinding();
    return m_pSet->GetTuning();
}

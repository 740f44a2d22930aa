/*
 * Connects named tuning values to callbacks. A callback is filed under each name it depends on and
 * runs once when bound, then again whenever one of those names is reported as changed. Callbacks
 * of one value are handed that value, while those of two to five values have all of them read
 * afresh from the tree. Alias rules rename single-value bindings, both old and new names being
 * looked up in the same tables.
 */
#include "Utils/TuningControl/TuningControl.h"

#include <set>
#include <tuple>
#include <utility>

namespace {
// Expands a sed-style replacement: "&" is the whole match, "\" and a digit
// that group (empty when it does not exist), "\" and any other character
// that character.
std::string ExpandReplacement(const std::smatch& match, const std::string& replacement)
{
    // For example, the pattern "A\.(.*)" with the replacement "B.\1" turns "A.x" into "B.x".
    std::string result;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c == '&') {
            result += match[0].str();
        } else if (c == '\\' && i + 1 < replacement.size()) {
            const char next = replacement[++i];
            if (next >= '0' && next <= '9') {
                const std::size_t group = static_cast<std::size_t>(next - '0');
                if (group < match.size()) result += match[group].str();
            } else {
                result += next;
            }
        } else {
            // A backslash that ends the replacement also lands here and is kept as it is.
            result += c;
        }
    }
    return result;
}

template <typename Table> void EraseStartingWith(Table& table, const std::string& prefix)
{
    for (auto it = table.begin(); it != table.end();) {
        // The prefix is compared as plain text, not by path parts: "Sky" also takes "SkyColor.r",
        // and an empty prefix takes every entry.
        if (it->first.compare(0, prefix.size(), prefix) == 0)
            it = table.erase(it);
        else
            ++it;
    }
}
} // namespace

template <std::size_t N> void TuningControl::Call(const CBinding<N>& binding)
{
    std::array<float, N> values;
    // The values are read at the moment of the call, so the callback gets a full and current set
    // whichever name changed.
    for (std::size_t i = 0; i < N; ++i) values[i] = *GetValuePtr(binding.names[i]);
    std::apply(binding.callback, values);
}

template <std::size_t N>
void TuningControl::Bind(std::multimap<std::string, CBinding<N>>& table, const std::array<std::string, N>& names,
        const typename CBinding<N>::Callback& callback)
{
    const CBinding<N> binding {callback, names};
    // A copy goes under each name, so a change of one name finds the binding without a search
    // through the others. A name given twice is filed twice, and its callback then runs twice per
    // change.
    for (const std::string& name : names) table.emplace(name, binding);
    // Last name first, so missing leaves are created in reverse order.
    for (std::size_t i = N; i-- > 0;) GetValuePtr(names[i]);
    Call(binding);
}

template <std::size_t N>
void TuningControl::CallBindingsFor(const std::multimap<std::string, CBinding<N>>& table, const std::string& name)
{
    const auto range = table.equal_range(name);
    // The callback must not remove bindings of this name, since the loop still holds an iterator
    // to the entry being called.
    for (auto it = range.first; it != range.second; ++it) Call(it->second);
}

template <std::size_t N> void TuningControl::CallAll(const std::multimap<std::string, CBinding<N>>& table)
{
    // A binding of N names has N entries here, so its callback runs N times: three times for a
    // binding of three names.
    for (const auto& entry : table) Call(entry.second);
}

void TuningControl::BindValue(const std::string& name, const Callback1& callback)
{
    m_Bindings1.emplace(name, callback);
    const float value = *GetValuePtr(name);
    callback(value);
}

void TuningControl::BindValue2(const std::string& name1, const std::string& name2, const Callback2& callback)
{
    Bind<2>(m_Bindings2, {name1, name2}, callback);
}

void TuningControl::BindValue3(
        const std::string& name1, const std::string& name2, const std::string& name3, const Callback3& callback)
{
    Bind<3>(m_Bindings3, {name1, name2, name3}, callback);
}

void TuningControl::BindValue4(const std::string& name1, const std::string& name2, const std::string& name3,
        const std::string& name4, const Callback4& callback)
{
    Bind<4>(m_Bindings4, {name1, name2, name3, name4}, callback);
}

void TuningControl::BindValue5(const std::string& name1, const std::string& name2, const std::string& name3,
        const std::string& name4, const std::string& name5, const Callback5& callback)
{
    Bind<5>(m_Bindings5, {name1, name2, name3, name4, name5}, callback);
}

void TuningControl::CallSingleBindings(const std::string& name, float value)
{
    const auto range = m_Bindings1.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) it->second(value);
}

// Reports a change but does not write the tree itself. Callers store the new value first, because
// the callbacks of several values read it from there and not from the argument.
void TuningControl::SetValue(const std::string& name, float value)
{
    if (m_pChangeHandler) m_pChangeHandler->OnValueChanged(name, value);
    CallSingleBindings(name, value);
    CallBindingsFor(m_Bindings2, name);
    CallBindingsFor(m_Bindings3, name);
    CallBindingsFor(m_Bindings4, name);
    CallBindingsFor(m_Bindings5, name);
}

// Works like SetValue with the value taken from the tree, and without telling the change handler.
void TuningControl::Notify(const std::string& name)
{
    CallSingleBindings(name, *GetValuePtr(name));
    CallBindingsFor(m_Bindings2, name);
    CallBindingsFor(m_Bindings3, name);
    CallBindingsFor(m_Bindings4, name);
    CallBindingsFor(m_Bindings5, name);
}

void TuningControl::NotifyAll()
{
    for (const auto& entry : m_Bindings1) entry.second(*GetValuePtr(entry.first));
    CallAll(m_Bindings2);
    CallAll(m_Bindings3);
    CallAll(m_Bindings4);
    CallAll(m_Bindings5);
}

std::string TuningControl::ApplyNameAliases(const std::string& name) const
{
    for (const CAliasRule& rule : m_AliasRules) {
        // The pattern must match the whole name, and the first rule that matches wins, so the
        // order in which rules were added matters. An empty result means that no rule applied.
        std::smatch match;
        if (std::regex_match(name, match, rule.expression)) return ExpandReplacement(match, rule.replacement);
    }
    return std::string();
}

void TuningControl::AddNameAlias(const std::string& pattern, const std::string& replacement)
{
    // A bad pattern throws here, before anything changes.
    m_AliasRules.push_back(CAliasRule {std::regex(pattern, std::regex::ECMAScript), replacement});

    // The renames are collected first, because moving entries during the walk would change the
    // table being walked. All rules are tried here, not just the new one.
    std::vector<std::pair<std::string, std::string>> moves;
    std::set<std::string> newNames;
    for (const auto& entry : m_Bindings1) {
        std::string mapped = ApplyNameAliases(entry.first);
        if (mapped.empty()) continue;
        newNames.insert(mapped);
        moves.emplace_back(entry.first, std::move(mapped));
    }

    for (const auto& move : moves) {
        const std::string& oldName = move.first;
        const std::string& newName = move.second;
        // A name mapped onto itself keeps its bindings (moving them would drop them).
        if (oldName == newName) continue;
        // A name with several bindings is listed once for each of them. The first entry moves them
        // all, and its repeats, which follow directly, find an empty range.
        const auto range = m_Bindings1.equal_range(oldName);
        // The callbacks are copied out before the erase, which ends the life of the entries they
        // sit in.
        std::vector<Callback1> moved;
        for (auto it = range.first; it != range.second; ++it) moved.push_back(it->second);
        m_Bindings1.erase(range.first, range.second);
        for (const Callback1& callback : moved) m_Bindings1.emplace(newName, callback);
        GetLeaf(oldName)->Hide();
    }

    // The set holds each new name once, so a name that several old ones map to is notified once,
    // after all the moves are done.
    for (const std::string& name : newNames) {
        GetValuePtr(name);
        Notify(name);
    }
}

void TuningControl::UnbindPrefix(const std::string& prefix)
{
    EraseStartingWith(m_Bindings1, prefix);
    EraseStartingWith(m_Bindings2, prefix);
    EraseStartingWith(m_Bindings3, prefix);
    EraseStartingWith(m_Bindings4, prefix);
}

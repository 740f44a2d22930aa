#pragma once

// Tuning values declared once, beside the code that reads them. A set is one owner's values (a feature's, the
// shell's, one light's): a struct deriving from CValueSet whose members are typed values (TuningTypedValues.h), each
// declared with its dotted name. Bind looks every name up in the tree once, when the owner is set up, and says in
// the log each one the values file lacks, with the owner's name, and each one the file gives as another kind than
// the code reads it as (a switch is the file's "(bool)" alone); code then reads the typed value, never a name.
//
// A declared name may hold placeholders, "<word>", which the set's keys fill in ("Leaves.<group>.WaveFrequency" with
// the group "Leaves"): one kind of set serves every light of a scene, every group of leaves. A placeholder stands for
// one part of a dotted name.

#include "Utils/TuningControl/TuningControlClass.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TuningControl::CValueSet {
public:
    // Each key fills the placeholder of its word: {"group", "Leaves"} puts "Leaves" in the place of "<group>"; an
    // empty key leaves the placeholder.
    using Keys = std::vector<std::pair<std::string, std::string>>;

    CValueSet(const CValueSet&) = delete;
    CValueSet& operator=(const CValueSet&) = delete;

    // Looks every declared name up in the tree, once for a tree (the tree's lookup rules: a name the tree lacks is
    // made with 0, or with the value's start value). One log line, naming the owner, says the names the values file
    // lacked (information, not an error, when a set that may be absent lacks them all), one line each name of another
    // kind. True when the file held them all, each of the kind the code reads. The set keeps pointers to the tree's
    // leaves: its owner lives no longer than the tree.
    bool Bind(TuningControl& tuning);
    bool IsBound() const { return m_pTuning != nullptr; }
    TuningControl* GetTuning() const { return m_pTuning; }
    // The names the values file lacked when the set was bound, in declaration order.
    const std::vector<std::string>& GetMissing() const { return m_Missing; }
    // The names the values file gives as another kind than the code reads them as, in declaration order.
    const std::vector<std::string>& GetOfAnotherKind() const { return m_OtherKind; }
    // Drops every callback bound through the set's values (its owner, which they point into, goes first).
    void Unbind();
    // For an owner that sets itself up under a name of its own, which no values file holds: a name the tree lacks is
    // made with the value's start value (StartAt), as the owner means it to be, and not said. Given before Bind.
    void MakesItsOwnValues() { m_bMakesItsOwnValues = true; }

    // Whether the name is one this kind of set declares, the keys in their places and a name part in the place of
    // each placeholder left: the woodland re-runs a feature's step after a console edit of a name its set declares.
    bool Declares(const std::string& name) const;
    // Every name of the set's values, one a component, the keys in their places, in declaration order.
    std::vector<std::string> GetNames() const;
    // The set's names (a placeholder standing for any one name part) that no value of the tree matches with a kind
    // the code's type reads, in declaration order, one of another kind said so: a kind's declarations held against
    // a values file, before any key is known.
    std::vector<std::string> FindUnmatchedIn(const TuningControl& tuning) const;
    const std::string& GetOwner() const { return m_strOwner; }

protected:
    // The owner names the set in the log ("Grass").
    explicit CValueSet(std::string owner, Keys keys = Keys());
    ~CValueSet() = default;

    // A set the values file may leave out whole (one a data file names, whose values the code gives): its lack is
    // then said as information. Part of it missing is still a name misspelt in the code or in the file.
    void MayBeAbsent() { m_bMayBeAbsent = true; }

private:
    friend class CDeclaredValue;

    void Add(CDeclaredValue* value) { m_Values.push_back(value); }
    // The declared name with every placeholder the keys know filled in.
    std::string Fill(const std::string& declared) const;
    // Said once: a value read before its set was bound reads 0.
    void ReadBeforeBinding() const;
    // The one line that says which names the values file lacked.
    void SayMissing() const;

    std::string m_strOwner;
    Keys m_Keys;
    std::vector<CDeclaredValue*> m_Values;
    TuningControl* m_pTuning = nullptr;
    std::vector<std::string> m_Missing;
    std::vector<std::string> m_OtherKind;
    bool m_bMayBeAbsent = false;
    bool m_bMakesItsOwnValues = false;
    mutable bool m_bReadBeforeBindingSaid = false;
};

// One declared value: one leaf, or one a component ("Camera.Translation.Strength." with the components "xyz", or
// "Glow.ViewportExtents." with "Left", "Top", "Right" and "Bottom").
class TuningControl::CDeclaredValue {
public:
    CDeclaredValue(const CDeclaredValue&) = delete;
    CDeclaredValue& operator=(const CDeclaredValue&) = delete;

    // The dotted name of each component, the set's keys in their places.
    std::vector<std::string> GetNames() const;

protected:
    // How the code reads the value: a switch fits the values file's "(bool)" values and only them, a number (a
    // vector's or a colour's component) the others, integers and floats.
    enum class Reads { Number, Switch };

    // A single value when components is empty; else one leaf for each of its characters, the name followed by it.
    CDeclaredValue(CValueSet* set, const char* name, const char* components, Reads reads = Reads::Number);
    // One leaf a suffix, the name followed by it.
    CDeclaredValue(CValueSet* set, const char* name, std::vector<std::string> suffixes);
    ~CDeclaredValue() = default;

    std::size_t GetCount() const { return m_Leaves.size(); }
    // The component's current value; 0 before the set is bound.
    float Read(std::size_t component) const;
    // Stores the number as it stands, as code writing through GetValuePtr does (no clamping to the format).
    void Write(std::size_t component, float value);
    // What the component starts at when the values file lacks it (data's own value, a scene light's colour, say);
    // without one it starts at 0. Given before the set is bound.
    void StartAt(std::size_t component, float value);
    // The set's tree; null (and said in the log) before the set is bound.
    TuningControl* BoundTuning() const;

private:
    friend class CValueSet;

    std::string NameOf(std::size_t component) const;
    // Looks the leaves up; the names the tree lacked are added to missing, those of another kind (each said in the
    // log) to otherKind.
    void Bind(TuningControl& tuning, std::vector<std::string>& missing, std::vector<std::string>& otherKind);
    bool Fits(ValueKind kind) const { return (kind == ValueKind::Bool) == (m_Reads == Reads::Switch); }
    bool Matches(const std::string& name) const;

    CValueSet* m_pSet;
    std::string m_strName;
    // One a leaf; a single value's is empty.
    std::vector<std::string> m_Suffixes;
    Reads m_Reads = Reads::Number;
    std::vector<CLeaf*> m_Leaves;
    std::vector<float> m_StartValues;
    std::vector<bool> m_HasStartValue;
};

// The sets of one kind an owner makes as it meets their keys (a scene's lights, the groups of a file), each made the
// first time its keys are asked for: Set's constructor takes the keys, strings in its own order.
template <class Set> class TuningControl::CSetsByKey {
public:
    // The set of the keys, bound to the tree.
    template <class... Keys> Set& For(TuningControl& tuning, const Keys&... keys)
    {
        Set& set = Of(keys...);
        set.Bind(tuning);
        return set;
    }
    // The set of the keys as it stands: unbound when just made (its start values may still be given).
    template <class... Keys> Set& Of(const Keys&... keys)
    {
        std::string id;
        for (const std::string& key : {std::string(keys)...}) id += key + '\n';
        std::unique_ptr<Set>& set = m_Sets[id];
        if (!set) set = std::make_unique<Set>(keys...);
        return *set;
    }
    // Every set made, in the order of its keys.
    template <class Visit> void ForEach(const Visit& visit)
    {
        for (auto& entry : m_Sets) visit(*entry.second);
    }

private:
    std::map<std::string, std::unique_ptr<Set>> m_Sets;
};

// An unbound set of the kind, made once: what the kind declares, for the apply rows of the woodland's steps.
template <class Set> const TuningControl::CValueSet& TuningControl::Declarations()
{
    static const Set declarations;
    return declarations;
}

#pragma once

// The tree of named tuning values: every adjustable parameter of the program is
// a float leaf addressed by a dotted name ("Tuning.Pos.x"). Code reads values
// through pointers or binds callbacks to names; the console edits them; the
// built-in values file fills the tree at start.
//
// This header declares the owner and its nested types; each nested type is
// defined in a header of its own. Include "Utils/TuningControl/TuningControl.h"
// to have them all.

#include <array>
#include <cstdio>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>


class TuningControl {
public:
    enum class ValueKind { Float = 0, Int = 1, Bool = 2 };

    struct CLabel;
    struct CFormat;
    class CValue;
    class CNode;
    class CBranch;
    class CLeaf;
    struct CLineRef;
    struct CRgba;
    class CTextScanner;
    class CStructLoader;
    class CPathFinder;
    struct CConsoleStyle;
    class CTextSink;
    class CVisibleFilter;
    // Declared values (TuningValueSet.h, TuningTypedValues.h).
    class CValueSet;
    class CDeclaredValue;
    class CSwitch;
    class CNumber;
    template <std::size_t N> class CVector;
    class CColor;
    template <class Set> class CSetsByKey;

    // Told of every value change made in the console, before the bound callbacks;
    // the handler may change the value the callbacks then see.
    class CChangeHandler {
    public:
        virtual void OnValueChanged(const std::string& name, float& value) = 0;

    protected:
        ~CChangeHandler() = default;
    };

    using Callback1 = std::function<void(float)>;
    using Callback2 = std::function<void(float, float)>;
    using Callback3 = std::function<void(float, float, float)>;
    using Callback4 = std::function<void(float, float, float, float)>;
    using Callback5 = std::function<void(float, float, float, float, float)>;

    // A callback over N names; stored once under each of its names.
    template <std::size_t N> struct CBinding {
        using Callback = std::conditional_t<N == 2, Callback2,
                std::conditional_t<N == 3, Callback3, std::conditional_t<N == 4, Callback4, Callback5>>>;
        Callback callback;
        std::array<std::string, N> names;
    };

    // Maps a whole name matched by the expression to the sed-style replacement.
    struct CAliasRule {
        std::regex expression;
        std::string replacement;
    };

    static constexpr int ControlFileResourceId = 108;
    static constexpr const char* ControlFileResourceType = "CONTROLFILE";

    TuningControl();
    virtual ~TuningControl();
    TuningControl(const TuningControl&) = delete;
    TuningControl& operator=(const TuningControl&) = delete;

    // Lookups: a missing name is created (branches on the way and a leaf with one value 0); GetValue and
    // GetValueEntry give it their default instead.
    CLeaf* GetLeaf(const std::string& name, bool array = false);
    bool Exists(const std::string& name);
    float* GetValuePtr(const std::string& name);
    float* GetValue(const std::string& name, float defaultValue);
    CValue& GetValueEntry(const std::string& name, float defaultValue);
    std::vector<float> GetArrayValues(const std::string& name);

    // Bindings: the callback runs once at once, and again whenever a bound name changes.
    void BindValue(const std::string& name, const Callback1& callback);
    void BindValue2(const std::string& name1, const std::string& name2, const Callback2& callback);
    void BindValue3(
            const std::string& name1, const std::string& name2, const std::string& name3, const Callback3& callback);
    void BindValue4(const std::string& name1, const std::string& name2, const std::string& name3,
            const std::string& name4, const Callback4& callback);
    void BindValue5(const std::string& name1, const std::string& name2, const std::string& name3,
            const std::string& name4, const std::string& name5, const Callback5& callback);

    // The caller has already stored the new value in the leaf: this tells the
    // change handler, then the callbacks bound to the name.
    void SetValue(const std::string& name, float value);
    void Notify(const std::string& name);
    void NotifyAll();

    void AddNameAlias(const std::string& pattern, const std::string& replacement);
    std::string ApplyNameAliases(const std::string& name) const;
    // Drops every binding whose first name starts with the text: names come from files, so they are compared as
    // they stand, never made into a pattern.
    void UnbindPrefix(const std::string& prefix);

    bool LoadFromResource();
    bool Load(const std::string& path, int commentMode);
    bool LoadStrict(const std::string& path, int resourceNumber, int commentMode);

    // An unbound set of the kind, made once: the names it declares (TuningValueSet.h).
    template <class Set> static const CValueSet& Declarations();

    // The names a lookup had to create, in order, once each: a name the code asks for that the values file lacks
    // (misspelt in one of them, say) reads as 0, or as the code's default.
    const std::vector<std::string>& GetNamesMadeOnLookup() const { return m_NamesMadeOnLookup; }
    // The names a declared value found in the file as another kind than the code reads them as (TuningValueSet.h),
    // in order, once each.
    void NoteNameOfAnotherKind(const std::string& name);
    const std::vector<std::string>& GetNamesOfAnotherKind() const { return m_NamesOfAnotherKind; }

    bool IsModified() const;
    void SetChangeHandler(CChangeHandler* handler) { m_pChangeHandler = handler; }
    CChangeHandler* GetChangeHandler() const { return m_pChangeHandler; }

    // The console's cursor.
    void MoveCursor(int delta);
    void SetCursorPath(const std::vector<std::string>& parts, int valueIndex);
    void SetAllOpen(bool open);
    CNode* GetCursorNode() const { return m_pCursorNode; }
    int GetCursorValueIndex() const { return m_nCursorValueIndex; }
    const std::string& GetCursorPath() const { return m_strCursorPath; }
    int GetCursorLine() const { return m_nCursorLine; }
    bool GetShowDetails() const { return m_bShowDetails; }
    void SetShowDetails(bool show) { m_bShowDetails = show; }

    CBranch& GetRoot() { return *m_pRoot; }
    const CBranch& GetRoot() const { return *m_pRoot; }
    CStructLoader& GetLoader() { return *m_pLoader; }

    // The on-screen console's keys (virtual-key codes).
    void OnKeyDown(unsigned virtualKey);
    // Writes the tree to the file, keeping the five earlier files as
    // path.bak1 (newest) to path.bak5; false when it could not be written.
    bool Save(const std::string& path);
    void WriteCursorLine(std::FILE* file) const;
    // The console's header (cursor path and filter), then the tree's lines around the cursor line, queued into the
    // text sink (TuningConsoleDrawing.cpp).
    void DrawHeader(CTextSink& text, const CConsoleStyle& style);
    void Draw(CTextSink& text, const CConsoleStyle& style);
    static CConsoleStyle LoadConsoleColors(TuningControl& control, const std::string& prefix);
    CVisibleFilter& GetFilter() { return *m_pFilter; }

    // The name-part characters of the values file (letters, digits, '_').
    static bool IsNamePartChar(char c);
    // A copy with every character passed through toupper (the console filter compares with it).
    static std::string UpperCase(const std::string& text);

private:
    template <std::size_t N>
    void Bind(std::multimap<std::string, CBinding<N>>& table, const std::array<std::string, N>& names,
            const typename CBinding<N>::Callback& callback);
    template <std::size_t N> void Call(const CBinding<N>& binding);
    template <std::size_t N>
    void CallBindingsFor(const std::multimap<std::string, CBinding<N>>& table, const std::string& name);
    template <std::size_t N> void CallAll(const std::multimap<std::string, CBinding<N>>& table);
    void CallSingleBindings(const std::string& name, float value);

    // The leaf of the name, made (and its name kept) when missing; made tells whether it was.
    CLeaf* FindOrMakeLeaf(const std::string& name, bool array, bool& made);

    enum class FailedLine { Stop, LogAndContinue };
    // Messages about the text name it by source.
    bool ParseText(const std::string& text, const std::string& source, int commentMode, FailedLine onFailure);
    void FinishLoading();

    std::unique_ptr<CBranch> m_pRoot;
    std::unique_ptr<CStructLoader> m_pLoader;
    std::unique_ptr<CPathFinder> m_pPathFinder;
    std::unique_ptr<CVisibleFilter> m_pFilter;
    CChangeHandler* m_pChangeHandler = nullptr;
    CNode* m_pCursorNode = nullptr;
    int m_nCursorValueIndex = -1;
    std::string m_strCursorPath;
    int m_nCursorLine = 0;
    bool m_bShowDetails = true;
    std::multimap<std::string, Callback1> m_Bindings1;
    std::multimap<std::string, CBinding<2>> m_Bindings2;
    std::multimap<std::string, CBinding<3>> m_Bindings3;
    std::multimap<std::string, CBinding<4>> m_Bindings4;
    std::multimap<std::string, CBinding<5>> m_Bindings5;
    std::vector<CAliasRule> m_AliasRules;
    std::vector<std::string> m_NamesMadeOnLookup;
    std::vector<std::string> m_NamesOfAnotherKind;
};

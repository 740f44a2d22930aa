#pragma once

// Branches and leaves of the tuning tree, their console lines and their text form.
// Nodes never move once created (children live in lists), so pointers to them
// and to their values stay valid for the life of the tree.

#include "Utils/TuningControl/TuningControlClass.h"
#include "Utils/TuningControl/TuningValue.h"

#include <cstdio>
#include <list>
#include <string>
#include <utility>
#include <vector>

struct TuningControl::CLineRef {
    CNode* node = nullptr;
    int elementIndex = 0;
    std::string path;
};

class TuningControl::CNode {
public:
    static constexpr int BranchType = 0;
    static constexpr int LeafType = 1;

    virtual int GetType() const = 0;
    virtual void SetOpen(bool open) { m_bOpen = open; }
    virtual bool IsOpen() const { return m_bOpen; }
    virtual int GetLineCount() const = 0;
    virtual CLineRef GetLine(int index, const std::string& prefix) = 0;
    virtual void WriteValues(std::FILE* file, const std::string& path) const = 0;
    virtual void WriteOpenBranches(std::FILE* file, const std::string& path) const = 0;
    virtual bool IsHidden() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void Hide() = 0;
    virtual void SetMatch(bool match) = 0;

    void SetActive(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }

protected:
    CNode() = default;
    ~CNode() = default;
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    bool m_bOpen = false;
    bool m_bActive = false;
};

class TuningControl::CLeaf final : public CNode {
public:
    using ValueList = std::list<CValue>;

    CLeaf() = default;

    int GetType() const override { return LeafType; }
    int GetLineCount() const override;
    CLineRef GetLine(int index, const std::string& prefix) override;
    void WriteValues(std::FILE* file, const std::string& path) const override;
    void WriteOpenBranches(std::FILE* file, const std::string& path) const override;
    bool IsHidden() const override { return m_Format.hidden; }
    bool IsVisible() const override { return m_bMatched && !m_Format.hidden; }
    void Hide() override { m_Format.hidden = true; }
    void SetMatch(bool match) override { m_bMatched = match; }
    bool IsMatched() const { return m_bMatched; }

    CFormat& GetFormat() { return m_Format; }
    const CFormat& GetFormat() const { return m_Format; }
    void SetFormat(const CFormat& format);
    void SetFormatAndValues(const CFormat& format, const std::vector<float>& values);

    // Access for code: each also shows the leaf in the console again.
    float* GetValuePtr();
    ValueList& GetValues();
    std::vector<float> GetFloats();

    // Access that leaves the hidden and bound flags alone.
    const ValueList& Values() const { return m_Values; }
    CValue& GetValue(int index);
    const CValue& GetValue(int index) const;
    int GetValueCount() const { return static_cast<int>(m_Values.size()); }

    bool IsArray() const { return m_Format.array; }
    void SetSelected(int element) { m_nSelected = element; }
    int GetSelected() const { return m_nSelected; }

    void StepValue(int index, int steps);
    void ShiftStep(int delta);
    void InsertValue(int after);
    void RemoveValue(int index);
    bool SetShowLabel(int index, bool show);
    bool GetShowLabel(int index) const;
    bool IsModified() const;
    // Queues the leaf's details at (x, y) in the style's details colour, lit when active: "(step [min - max])" when
    // full, else "(..)"; yes/no leaves have none. Returns the width drawn (TuningConsoleDrawing.cpp).
    int DrawDetails(CTextSink& text, const CConsoleStyle& style, float x, float y, bool full, bool active) const;

private:
    void RepointValues();

    bool m_bMatched = true;
    CFormat m_Format;
    ValueList m_Values;
    int m_nSelected = 0;
};

class TuningControl::CBranch final : public CNode {
public:
    using Parts = std::vector<std::string>;
    using BranchList = std::list<std::pair<std::string, CBranch>>;
    using LeafList = std::list<std::pair<std::string, CLeaf>>;

    CBranch() = default;

    int GetType() const override { return BranchType; }
    void SetOpen(bool open) override;
    bool IsOpen() const override;
    int GetLineCount() const override;
    CLineRef GetLine(int index, const std::string& prefix) override;
    void WriteValues(std::FILE* file, const std::string& path) const override;
    void WriteOpenBranches(std::FILE* file, const std::string& path) const override;
    bool IsHidden() const override;
    bool IsVisible() const override;
    void Hide() override;
    void SetMatch(bool match) override;

    CBranch* FindBranch(const std::string& name);
    CLeaf* FindLeaf(const std::string& name);
    CBranch* FindBranchByPath(const Parts& parts);
    CLeaf* FindLeafByPath(const Parts& parts);
    // Creates the missing branches and the leaf, then gives the leaf the format and values.
    CLeaf& SetLeaf(const Parts& parts, const CFormat& format, const std::vector<float>& values);

    void SetOpenAll(bool open);
    void ClearActive();
    void ClearOpenedByFilter();
    void OpenPath(const Parts& parts);
    // The line of the named node counted from this branch's own line; negative when not shown.
    int GetLineIndex(const Parts& parts, int elementIndex) const;
    // Parts are upper-case name fragments; an empty list matches everything below.
    void ApplyFilter(const Parts& parts);
    bool IsModified() const;

    BranchList& GetBranches() { return m_Branches; }
    const BranchList& GetBranches() const { return m_Branches; }
    LeafList& GetLeaves() { return m_Leaves; }
    const LeafList& GetLeaves() const { return m_Leaves; }
    void SetRoot(bool root) { m_bRoot = root; }
    bool IsRoot() const { return m_bRoot; }
    bool IsOpenedByFilter() const { return m_bOpenedByFilter; }

private:
    bool AnyOpenedByFilter() const;
    int GetLineIndex(const Parts& parts, std::size_t first, int elementIndex) const;
    void ApplyFilter(const Parts& parts, std::size_t first);
    static std::string ChildPath(const std::string& path, const std::string& name);

    BranchList m_Branches;
    LeafList m_Leaves;
    bool m_bRoot = false;
    bool m_bOpenedByFilter = false;
};

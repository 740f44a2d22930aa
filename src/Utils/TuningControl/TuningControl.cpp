/*
 * Looks up leaves by dotted name, creating those that are absent, and moves the console cursor
 * over the tree. Lookups split the name and search from the root, and only a newly made leaf takes
 * the caller's default. The cursor is kept as a line number, from which MoveCursor derives the
 * node, value index and path. Whatever else sets that number therefore ends by calling
 * MoveCursor(0).
 */
#include "Utils/TuningControl/TuningControl.h"

#include <algorithm>

TuningControl::TuningControl() : m_pRoot(new CBranch), m_pPathFinder(new CPathFinder)
{
    m_pRoot->SetRoot(true);
    // The loader and the filter are handed the root, so it has to exist before them.
    m_pLoader.reset(new CStructLoader(m_pRoot.get()));
    m_pFilter.reset(new CVisibleFilter(*m_pRoot));
}

// Defined here, where the nested types are complete, because the unique_ptr members need that to
// delete them.
TuningControl::~TuningControl() = default;

TuningControl::CLeaf* TuningControl::FindOrMakeLeaf(const std::string& name, bool array, bool& made)
{
    const std::vector<std::string>& parts = m_pPathFinder->Split(name);
    made = false;
    if (CLeaf* leaf = m_pRoot->FindLeafByPath(parts)) return leaf;
    made = true;
    // With a default or without, a name the values lack is kept: one misspelt in the code or in the file would
    // otherwise read as the code's number in silence.
    m_NamesMadeOnLookup.push_back(name);
    CFormat format;
    format.array = array;
    return &m_pRoot->SetLeaf(parts, format, std::vector<float>(1, 0.0f));
}

TuningControl::CLeaf* TuningControl::GetLeaf(const std::string& name, bool array)
{
    bool made = false;
    return FindOrMakeLeaf(name, array, made);
}

void TuningControl::NoteNameOfAnotherKind(const std::string& name)
{
    if (std::find(m_NamesOfAnotherKind.begin(), m_NamesOfAnotherKind.end(), name) == m_NamesOfAnotherKind.end())
        m_NamesOfAnotherKind.push_back(name);
}

bool TuningControl::Exists(const std::string& name)
{
    return m_pRoot->FindLeafByPath(m_pPathFinder->Split(name)) != nullptr;
}

float* TuningControl::GetValuePtr(const std::string& name)
{
    return GetLeaf(name)->GetValuePtr();
}

float* TuningControl::GetValue(const std::string& name, float defaultValue)
{
    bool made = false;
    float* value = FindOrMakeLeaf(name, false, made)->GetValuePtr();
    // A value already in the tree wins over the default.
    if (made) *value = defaultValue;
    return value;
}

TuningControl::CValue& TuningControl::GetValueEntry(const std::string& name, float defaultValue)
{
    // Called for its side effect: it makes an absent leaf with the default, so the lookup below
    // finds it instead of making one with 0.
    GetValue(name, defaultValue);
    return GetLeaf(name)->GetValue(0);
}

std::vector<float> TuningControl::GetArrayValues(const std::string& name)
{
    return GetLeaf(name, true)->GetFloats();
}

bool TuningControl::IsModified() const
{
    return m_pRoot->IsModified();
}

void TuningControl::MoveCursor(int delta)
{
    m_pRoot->ClearActive();

    // Wide arithmetic: a path that is not shown leaves the lowest int here.
    long long line = static_cast<long long>(m_nCursorLine) + delta;
    const long long count = m_pRoot->GetLineCount();
    // The upper limit is applied first, so a count of 0 gives -1, which the next check raises to
    // 0. With 10 lines, a cursor on 8 moved by 5 stops at 9.
    if (line >= count - 1) line = count - 1;
    if (line <= 0) line = 0;
    m_nCursorLine = static_cast<int>(line);

    const CLineRef ref = m_pRoot->GetLine(m_nCursorLine, std::string());
    m_pCursorNode = ref.node;
    m_nCursorValueIndex = ref.elementIndex;
    m_strCursorPath = ref.path;
    // The index and path above are already replaced even when no node was found.
    if (!m_pCursorNode) return;
    m_pCursorNode->SetActive(true);
    if (m_pCursorNode->GetType() == CNode::LeafType)
        static_cast<CLeaf*>(m_pCursorNode)->SetSelected(m_nCursorValueIndex);
}

void TuningControl::SetCursorPath(const std::vector<std::string>& parts, int valueIndex)
{
    if (!parts.empty()) {
        // The ancestors are opened first, leaving out the last part, because line numbers depend
        // on which nodes are open.
        m_pRoot->OpenPath(std::vector<std::string>(parts.begin(), parts.end() - 1));
        m_nCursorLine = m_pRoot->GetLineIndex(parts, valueIndex);
    }
    MoveCursor(0);
}

void TuningControl::SetAllOpen(bool open)
{
    m_pRoot->SetOpenAll(open);
    // Opening or closing everything renumbers the lines, so the old number would point at another
    // node.
    m_nCursorLine = 0;
    MoveCursor(0);
}

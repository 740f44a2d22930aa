#include "Utils/TuningControl/TuningNode.h"

#include <cctype>
#include <climits>
#include <tuple>

std::string TuningControl::UpperCase(const std::string& text)
{
    std::string upper(text);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string TuningControl::CBranch::ChildPath(const std::string& path, const std::string& name)
{
    // The root has an empty path, so its children get their bare name without a leading dot.
    return path.empty() ? name : path + "." + name;
}

void TuningControl::CBranch::SetOpen(bool open)
{
    m_bOpen = open;
    // Without this a branch that a filter had opened would still count as open after being closed
    // by hand. The marks of the whole subtree go, as IsOpen looks at those too.
    ClearOpenedByFilter();
}

bool TuningControl::CBranch::AnyOpenedByFilter() const
{
    if (m_bOpenedByFilter) return true;
    for (const auto& child : m_Branches) {
        if (child.second.AnyOpenedByFilter()) return true;
    }
    return false;
}

bool TuningControl::CBranch::IsOpen() const
{
    // A mark anywhere below is enough, so the whole way down to a match is unfolded.
    return m_bOpen || AnyOpenedByFilter();
}

int TuningControl::CBranch::GetLineCount() const
{
    // An open branch with one closed visible branch and two one-line leaves counts 1 + 1 + 2 = 4
    // lines. Closed it counts 1, and with nothing visible below it 0.
    if (!IsVisible()) return 0;
    if (!IsOpen()) return 1;
    int count = 1;
    for (const auto& child : m_Branches) count += child.second.GetLineCount();
    for (const auto& child : m_Leaves) count += child.second.GetLineCount();
    return count;
}

TuningControl::CLineRef TuningControl::CBranch::GetLine(int index, const std::string& prefix)
{
    if (index == 0) {
        CLineRef line;
        line.node = this;
        line.elementIndex = -1;
        line.path = prefix;
        return line;
    }
    int first = 1;
    auto visit = [&](CNode& child, const std::string& name, CLineRef& found) {
        const int count = child.GetLineCount();
        if (index < first + count) {
            found = child.GetLine(index - first, ChildPath(prefix, name));
            return true;
        }
        first += count;
        return false;
    };
    CLineRef found;
    for (auto& child : m_Branches) {
        if (visit(child.second, child.first, found)) return found;
    }
    for (auto& child : m_Leaves) {
        if (visit(child.second, child.first, found)) return found;
    }
    // An index past the last line gives a default line reference.
    return CLineRef();
}

void TuningControl::CBranch::WriteValues(std::FILE* file, const std::string& path) const
{
    for (const auto& child : m_Branches) child.second.WriteValues(file, ChildPath(path, child.first));
    for (const auto& child : m_Leaves) child.second.WriteValues(file, ChildPath(path, child.first));
}

void TuningControl::CBranch::WriteOpenBranches(std::FILE* file, const std::string& path) const
{
    // Writes a percent sign and the path for each branch opened by hand. Branches open only
    // through the filter are left out, and so is the root, whose path is empty.
    if (m_bOpen && !path.empty()) std::fprintf(file, "%%%s \n", path.c_str());
    for (const auto& child : m_Branches) child.second.WriteOpenBranches(file, ChildPath(path, child.first));
    for (const auto& child : m_Leaves) child.second.WriteOpenBranches(file, ChildPath(path, child.first));
}

bool TuningControl::CBranch::IsHidden() const
{
    if (m_bRoot) return false;
    for (const auto& child : m_Branches) {
        if (!child.second.IsHidden()) return false;
    }
    for (const auto& child : m_Leaves) {
        if (!child.second.IsHidden()) return false;
    }
    // A branch has no hidden flag of its own: it is hidden when everything below it is, which also
    // holds for an empty one. The root never is.
    return true;
}

bool TuningControl::CBranch::IsVisible() const
{
    if (m_bRoot) return true;
    for (const auto& child : m_Branches) {
        if (child.second.IsVisible()) return true;
    }
    for (const auto& child : m_Leaves) {
        if (child.second.IsVisible()) return true;
    }
    return false;
}

void TuningControl::CBranch::Hide()
{
    for (auto& child : m_Branches) child.second.Hide();
    for (auto& child : m_Leaves) child.second.Hide();
}

void TuningControl::CBranch::SetMatch(bool match)
{
    for (auto& child : m_Branches) child.second.SetMatch(match);
    for (auto& child : m_Leaves) child.second.SetMatch(match);
}

TuningControl::CBranch* TuningControl::CBranch::FindBranch(const std::string& name)
{
    for (auto& child : m_Branches) {
        if (child.first == name) return &child.second;
    }
    return nullptr;
}

TuningControl::CLeaf* TuningControl::CBranch::FindLeaf(const std::string& name)
{
    for (auto& child : m_Leaves) {
        if (child.first == name) return &child.second;
    }
    return nullptr;
}

TuningControl::CBranch* TuningControl::CBranch::FindBranchByPath(const Parts& parts)
{
    // An empty path gives this branch itself.
    CBranch* branch = this;
    for (const std::string& part : parts) {
        branch = branch->FindBranch(part);
        if (!branch) return nullptr;
    }
    return branch;
}

TuningControl::CLeaf* TuningControl::CBranch::FindLeafByPath(const Parts& parts)
{
    if (parts.empty()) return nullptr;
    CBranch* branch = this;
    // The parts before the last name branches and the last names the leaf: A, B, x looks for leaf
    // x in branch B of branch A.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        branch = branch->FindBranch(parts[i]);
        if (!branch) return nullptr;
    }
    return branch->FindLeaf(parts.back());
}

TuningControl::CLeaf& TuningControl::CBranch::SetLeaf(
        const Parts& parts, const CFormat& format, const std::vector<float>& values)
{
    CBranch* branch = this;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        CBranch* next = branch->FindBranch(parts[i]);
        if (!next) {
            // The child is built in place from its name and a default-constructed node.
            branch->m_Branches.emplace_back(
                    std::piecewise_construct, std::forward_as_tuple(parts[i]), std::forward_as_tuple());
            next = &branch->m_Branches.back().second;
        }
        branch = next;
    }
    // The conditional gives a temporary string, which the reference keeps alive to the end of the
    // function. An empty path thus means a leaf with an empty name directly in this branch.
    const std::string& name = parts.empty() ? std::string() : parts.back();
    CLeaf* leaf = branch->FindLeaf(name);
    if (!leaf) {
        branch->m_Leaves.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
        leaf = &branch->m_Leaves.back().second;
    }
    // A leaf that already exists has its format and values set anew as well.
    leaf->SetFormatAndValues(format, values);
    return *leaf;
}

void TuningControl::CBranch::SetOpenAll(bool open)
{
    if (!m_bRoot) m_bOpen = open;
    for (auto& child : m_Branches) child.second.SetOpenAll(open);
    for (auto& child : m_Leaves) child.second.SetOpen(open);
}

void TuningControl::CBranch::ClearActive()
{
    m_bActive = false;
    for (auto& child : m_Branches) child.second.ClearActive();
    for (auto& child : m_Leaves) child.second.SetActive(false);
}

void TuningControl::CBranch::ClearOpenedByFilter()
{
    m_bOpenedByFilter = false;
    for (auto& child : m_Branches) child.second.ClearOpenedByFilter();
}

void TuningControl::CBranch::OpenPath(const Parts& parts)
{
    CBranch* branch = this;
    for (const std::string& part : parts) {
        branch = branch->FindBranch(part);
        // A missing name ends the walk, and the branches opened before it stay open.
        if (!branch) return;
        branch->SetOpen(true);
    }
}

int TuningControl::CBranch::GetLineIndex(const Parts& parts, int elementIndex) const
{
    return GetLineIndex(parts, 0, elementIndex);
}

int TuningControl::CBranch::GetLineIndex(const Parts& parts, std::size_t first, int elementIndex) const
{
    if (first >= parts.size()) return 0;
    int lines = 0;
    for (const auto& child : m_Branches) {
        if (child.first == parts[first]) {
            // Each level above adds its own lines to this, so the caller gets a very large
            // negative number and not INT_MIN itself.
            if (!child.second.IsVisible()) return INT_MIN;
            return child.second.GetLineIndex(parts, first + 1, elementIndex) + 1 + lines;
        }
        lines += child.second.GetLineCount();
    }
    if (parts.size() - first > 1) return INT_MIN;
    for (const auto& child : m_Leaves) {
        if (child.first == parts[first]) {
            if (!child.second.IsVisible()) return INT_MIN;
            // The array's own line is lines + 1 and its elements follow, so an element index of -1
            // gives the array's own line.
            if (child.second.IsArray()) return lines + 2 + elementIndex;
            return lines + 1;
        }
        lines += child.second.GetLineCount();
    }
    return 0;
}

void TuningControl::CBranch::ApplyFilter(const Parts& parts)
{
    ApplyFilter(parts, 0);
}

void TuningControl::CBranch::ApplyFilter(const Parts& parts, std::size_t first)
{
    // With all parts used up, everything below this branch matches. An empty filter therefore
    // matches the whole tree.
    if (first >= parts.size()) {
        SetMatch(true);
        return;
    }
    for (auto& child : m_Branches) {
        // Only the node's name is turned to upper case, so the parts must come in upper case
        // already. A part may match anywhere in a name, and a branch that does not match is passed
        // through with the same part still to be found.
        if (UpperCase(child.first).find(parts[first]) != std::string::npos) {
            child.second.ApplyFilter(parts, first + 1);
            // The branch that holds the match is opened, not the matched branch itself, which
            // shows as a line.
            if (first + 1 >= parts.size()) m_bOpenedByFilter = true;
        } else {
            child.second.ApplyFilter(parts, first);
        }
    }
    // A leaf can only answer the last part; the ones before it must have been matched by branches
    // above.
    const bool lastPart = parts.size() - first == 1;
    for (auto& child : m_Leaves) {
        const bool match = lastPart && UpperCase(child.first).find(parts[first]) != std::string::npos;
        child.second.SetMatch(match);
        if (match) m_bOpenedByFilter = true;
    }
}

bool TuningControl::CBranch::IsModified() const
{
    for (const auto& child : m_Branches) {
        if (child.second.IsModified()) return true;
    }
    for (const auto& child : m_Leaves) {
        if (child.second.IsModified()) return true;
    }
    return false;
}

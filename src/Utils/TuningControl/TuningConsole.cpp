// The tuning console's commands: keys, saving the values file with numbered
// backups, and the console style read from the tree.

#include "Utils/TuningControl/TuningControl.h"

#include "Utils/FormatString.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <cstdio>

namespace {

bool KeyHeld(int virtualKey)
{
    // The high bit of the key state is set while the key is down.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

std::string BackupName(const std::string& path, int number)
{
    // Number 1 is the newest backup: "a.txt" gives "a.txt.bak1".
    return FormatString("%s.bak%i", path.c_str(), number);
}

} // namespace

void TuningControl::OnKeyDown(unsigned key)
{
    // While the console is not drawn, X is the one key that works, since it turns the drawing back
    // on.
    if (*GetValuePtr("Tuning.EnableDraw") == 0.0f && key != 'X') return;

    // The node type is checked before the cast, so leaf is null on a branch or without a cursor
    // node, and the keys below test it.
    CLeaf* leaf = m_pCursorNode && m_pCursorNode->GetType() == CNode::LeafType ? static_cast<CLeaf*>(m_pCursorNode)
                                                                               : nullptr;
    // An index of -1 means that the cursor is on the leaf's own line and not on one of its values.
    const bool valueLine = leaf && m_nCursorValueIndex >= 0;
    // Called after the leaf has been changed, because SetValue only reports and callbacks of
    // several values read the tree. The change also brings a hidden leaf back.
    auto reportChange = [&]() {
        leaf->GetFormat().hidden = false;
        SetValue(m_strCursorPath, leaf->GetValue(0).GetFloat());
    };
    // Typed characters only gather in the value's edit text; nothing is reported until Return
    // commits them.
    auto appendToEdit = [&](char c) {
        leaf->GetFormat().hidden = false;
        leaf->GetValue(m_nCursorValueIndex).AppendEditChar(c);
    };
    // The cursor is looked up again by its path, as a changed filter shifts the line numbers.
    auto refindCursor = [&]() { SetCursorPath(CPathFinder::SplitName(m_strCursorPath), m_nCursorValueIndex); };

    // With Control held the keys write the filter text, and the plain commands below are not
    // reached.
    if (KeyHeld(VK_CONTROL)) {
        // Letters arrive as their key codes: the upper-case letters the filter compares with.
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))
            m_pFilter->AppendChar(char(key));
        else if (key == VK_OEM_PERIOD)
            m_pFilter->AppendChar('.');
        else if (key == VK_OEM_MINUS)
            m_pFilter->AppendChar('_');
        else
            return;
        MoveCursor(0);
        return;
    }

    if (KeyHeld(VK_SHIFT)) {
        if (key != VK_DELETE || !m_pCursorNode) return;
        // Only an element of an array can be taken out. On a single value, an array's own line or
        // a branch, the node is hidden instead.
        if (valueLine && leaf->IsArray()) {
            leaf->RemoveValue(m_nCursorValueIndex);
            reportChange();
        } else {
            m_pCursorNode->Hide();
        }
        MoveCursor(0);
        return;
    }

    switch (key) {
    case VK_BACK:
        m_pFilter->Backspace();
        refindCursor();
        break;
    case VK_TAB:
        // Tab folds branches, and arrays when the cursor is on their own line; a single value has
        // nothing to fold.
        if (m_pCursorNode && (!leaf || (leaf->IsArray() && m_nCursorValueIndex == -1))) {
            m_pCursorNode->SetOpen(!m_pCursorNode->IsOpen());
            MoveCursor(0);
        }
        break;
    case VK_RETURN:
        if (valueLine) {
            // The edit is committed first, so that the report carries the new number.
            leaf->GetValue(m_nCursorValueIndex).CommitEdit();
            reportChange();
        }
        break;
    case VK_DELETE:
        m_pFilter->Clear();
        refindCursor();
        break;
    case 'A': MoveCursor(+1); break;
    case 'D':
        if (leaf) leaf->ShiftStep(-1);
        break;
    case 'E':
        if (leaf) leaf->ShiftStep(+1);
        break;
    case 'I': m_bShowDetails = !m_bShowDetails; break;
    case 'N':
        if (valueLine) {
            CValue& value = leaf->GetValue(m_nCursorValueIndex);
            value.SetShowLabel(!value.GetShowLabel());
            reportChange();
        }
        break;
    case 'Q': MoveCursor(-1); break;
    case 'S':
    case 'W':
        if (valueLine) {
            leaf->StepValue(m_nCursorValueIndex, key == 'W' ? +1 : -1);
            reportChange();
        }
        break;
    case 'X': {
        float* enable = GetValuePtr("Tuning.EnableDraw");
        *enable = *enable == 0.0f ? 1.0f : 0.0f;
        // The flag is already switched in the tree here, and this call passes the change on to the
        // handler and the bindings.
        SetValue("Tuning.EnableDraw", *enable);
        break;
    }
    case 'Z': {
        float* enable = GetValuePtr("Tuning.EnableBackground");
        *enable = *enable == 0.0f ? 1.0f : 0.0f;
        break;
    }
    case VK_ADD:
        // This also works on the own line of an open array, where the index handed over is -1.
        if (leaf && leaf->IsArray() && leaf->IsOpen()) {
            leaf->InsertValue(m_nCursorValueIndex);
            reportChange();
            MoveCursor(+1);
        }
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        if (valueLine) appendToEdit('-');
        break;
    case VK_OEM_PERIOD:
        if (valueLine) appendToEdit('.');
        break;
    case VK_F5: SetAllOpen(true); break;
    case VK_F6: SetAllOpen(false); break;
    default:
        // Digits count only on a value line and are otherwise ignored.
        if (key >= '0' && key <= '9' && valueLine) appendToEdit(char(key));
        break;
    }
}

bool TuningControl::Save(const std::string& path)
{
    // The new file is written whole first; only then do the backups move, so a
    // failed write leaves every earlier file where it was.
    const std::wstring fresh = WideFromUtf8(path + ".new");
    std::FILE* file = _wfopen(fresh.c_str(), L"w");
    if (!file) return false;
    m_pRoot->WriteValues(file, "");
    m_pRoot->WriteOpenBranches(file, "");
    WriteCursorLine(file);
    // The error flag sticks, so one test covers all the writes above, but it must be read before
    // the file is closed.
    const bool written = !std::ferror(file);
    // The close comes first in the condition, so the file is closed in either case. It can fail
    // too, when the last buffered text cannot be written.
    if (std::fclose(file) != 0 || !written) {
        _wremove(fresh.c_str());
        return false;
    }

    // The oldest backup goes first, because a rename fails when its target exists.
    _wremove(WideFromUtf8(BackupName(path, 5)).c_str());
    // Runs from the oldest down, so each target name is free: 4 becomes 5, then 3 becomes 4, until
    // 1 becomes 2. Backups that do not exist yet make their rename fail, which is ignored.
    for (int i = 5; i >= 2; --i)
        _wrename(WideFromUtf8(BackupName(path, i - 1)).c_str(), WideFromUtf8(BackupName(path, i)).c_str());
    _wrename(WideFromUtf8(path).c_str(), WideFromUtf8(BackupName(path, 1)).c_str());
    // Only this last rename decides the result. If it fails, the new values stay in the ".new"
    // file.
    return _wrename(fresh.c_str(), WideFromUtf8(path).c_str()) == 0;
}

void TuningControl::WriteCursorLine(std::FILE* file) const
{
    // Only the path is written, not the element the cursor is on.
    if (!m_strCursorPath.empty()) std::fprintf(file, "(%s) \n", m_strCursorPath.c_str());
}

TuningControl::CConsoleStyle TuningControl::LoadConsoleColors(TuningControl& control, const std::string& prefix)
{
    // The suffixes begin with a dot, so the prefix is given without one: "Tuning" leads to
    // "Tuning.Colors.Leaves.r". The style is a copy of the values at this moment, and later
    // changes need another call.
    auto number = [&](const char* suffix) { return *control.GetValuePtr(prefix + suffix); };
    auto colour = [&](const std::string& name) {
        CRgba c;
        c.r = number((".Colors." + name + ".r").c_str());
        c.g = number((".Colors." + name + ".g").c_str());
        c.b = number((".Colors." + name + ".b").c_str());
        // Opacity is fixed, so a colour in the tree has just three parts.
        c.a = 1.0f;
        return c;
    };
    CConsoleStyle style;
    style.activeAdd = colour("ActiveAdd");
    style.branches = colour("Branches");
    style.leaves = colour("Leaves");
    style.values = colour("Values");
    style.details = colour("Details");
    style.background = colour("BackgroundColor");
    style.filter = colour("Filter");
    style.path = colour("Path");
    style.enableBackground = number(".EnableBackground") != 0.0f;
    style.backgroundDisplX = number(".BackgroundDispl.x");
    style.backgroundDisplY = number(".BackgroundDispl.y");
    // The conversion drops the fraction: 3.7 becomes 3.
    style.tabShift = int(number(".TabShift"));
    style.fontScale = *control.GetValue(prefix + ".FontScale", 1.0f);
    style.posX = number(".Pos.x");
    style.posY = number(".Pos.y");
    style.showedParametersDispl = int(number(".ShowedParametersDispl"));
    return style;
}

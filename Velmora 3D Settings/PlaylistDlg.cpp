// The playlist dialog: loads "PlayList", adds chosen files (expanding ".m3u"
// playlists), removes the selected entries and writes the list on OK. It never
// looks at an entry's file itself (CPlaylistLooks does, on a thread of its own).
#include "PlaylistDlg.h"

#include "DialogText.h"
#include "ModuleNames.h"
#include "ModuleSettings.h"
#include "PlaylistFiles.h"
#include "Resources/ModuleResources.h"

#include "Utils/LanguageManager.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

const size_t kFileBufferSize = 65535;
// Shown after an entry whose file is not there now (an unplugged drive); the entry itself is kept.
const char kMissingMark[] = " (missing)";
// Posted by the looks' thread for an entry whose file is not there (WPARAM: its id).
const UINT kEntryMissing = WM_APP + 1;

CPlaylistDlg::FileChooser& Chooser()
{
    static CPlaylistDlg::FileChooser Chooser;
    if (!Chooser) Chooser = [](OPENFILENAMEA& Request) { return GetOpenFileNameA(&Request); };
    return Chooser;
}

} // namespace

CPlaylistDlg::CPlaylistDlg(const std::string& strAppName) : CModalDialog(IDD_PLAYLIST), m_strAppName(strAppName) { }

void CPlaylistDlg::SetFileChooser(FileChooser NewChooser)
{
    // An empty chooser brings the system's dialog back.
    Chooser() = std::move(NewChooser);
}

std::string CPlaylistDlg::SettingsKey() const
{
    return SettingsKeyFor(m_strAppName);
}

bool CPlaylistDlg::ProcessWindowMessage(HWND, UINT nMessage, WPARAM wParam, LPARAM, LRESULT& lResult)
{
    switch (nMessage) {
    case WM_INITDIALOG: lResult = OnInitDialog(); return true;
    case WM_CLOSE: End(0); return true;
    case kEntryMissing: MarkMissing(wParam); return true;
    // What is still being looked at is abandoned: the window that would show it is going.
    case WM_DESTROY: m_Looks.reset(); return false;
    case WM_COMMAND:
        if (CommandCode(wParam) != 0) return false;
        switch (CommandId(wParam)) {
        case IDC_PLAYLIST_ADD: lResult = OnAdd(); return true;
        case IDC_PLAYLIST_REMOVE: lResult = OnRemove(); return true;
        case IDOK: OnOK(); return true;
        case IDCANCEL: End(0); return true;
        default: return false;
        }
    default: return false;
    }
}

LRESULT CPlaylistDlg::OnInitDialog()
{
    m_hList = GetItem(IDC_PLAYLIST);
    m_Looks.reset(new CPlaylistLooks(GetHwnd(), kEntryMissing));

    std::string strColumn = std::string("FileName") + std::string(98, ' ');
    LVCOLUMNA Column = {};
    Column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    Column.fmt = LVCFMT_LEFT;
    Column.cx = static_cast<int>(
                        SendMessageA(m_hList, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(strColumn.c_str())))
            + 15;
    Column.pszText = &strColumn[0];
    Column.iSubItem = 0;
    SendMessageA(m_hList, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&Column));

    std::string strText;
    ReadRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), Setting::PlayList.name, strText, true);
    // Every stored entry stays, shown as missing when its file is not there now: pressing OK must not drop the songs
    // of an unplugged drive.
    CPathList Stored;
    Stored.ParseAll(strText);
    // Drawn once filled: a list view redrawn after each of thousands of entries holds the dialog for seconds.
    SendMessageA(m_hList, WM_SETREDRAW, FALSE, 0);
    SendMessageA(m_hList, LVM_SETITEMCOUNT, Stored.GetCount(), 0);
    for (size_t i = 0; i < Stored.GetCount(); ++i) AppendItem(Stored.GetAt(i));
    SendMessageA(m_hList, WM_SETREDRAW, TRUE, 0);
    // The player plays the first entries only; the rest is not shown, but OK stores it back unchanged.
    m_PastCap = Stored.GetPastCap();

    GetLanguageManager().SetTextBlock(kDialogTextBlock);
    TranslateDialog(GetHwnd());
    return TRUE;
}

void CPlaylistDlg::AppendItem(const std::string& strPath)
{
    // The list holds what the player plays at most.
    if (m_Paths.GetCount() >= kMaxPathListEntries) return;
    // Shown at once; whether its file is there is asked on the looks' thread, which marks it when it is not.
    const UINT_PTR nId = m_nNextId++;
    LVITEMA Item = {};
    Item.mask = LVIF_TEXT | LVIF_PARAM;
    Item.iItem = static_cast<int>(m_Paths.GetCount());
    Item.pszText = const_cast<char*>(strPath.c_str());
    Item.lParam = static_cast<LPARAM>(nId);
    if (m_hList) SendMessageA(m_hList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&Item));
    m_Paths.Add(strPath);
    if (m_Looks) m_Looks->Look(nId, strPath);
}

void CPlaylistDlg::MarkMissing(UINT_PTR nId)
{
    LVFINDINFOA Find = {};
    Find.flags = LVFI_PARAM;
    Find.lParam = static_cast<LPARAM>(nId);
    const int nItem = static_cast<int>(SendMessageA(m_hList, LVM_FINDITEMA, WPARAM(-1), reinterpret_cast<LPARAM>(&Find)));
    // Removed since it was given.
    if (nItem < 0 || static_cast<size_t>(nItem) >= m_Paths.GetCount()) return;
    std::string strShown = m_Paths.GetAt(static_cast<size_t>(nItem)) + kMissingMark;
    LVITEMA Item = {};
    Item.iSubItem = 0;
    Item.pszText = &strShown[0];
    SendMessageA(m_hList, LVM_SETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&Item));
}

bool CPlaylistDlg::WaitUntilLooked(DWORD nTimeoutMs)
{
    return m_Looks ? m_Looks->WaitUntilLooked(nTimeoutMs) : true;
}

void CPlaylistDlg::AddFile(const std::string& strPath)
{
    if (!IsPlaylistFile(strPath)) {
        AppendItem(strPath);
        return;
    }
    CPathList Playlist;
    // Taken no further than the room the list has left. Its lines are read, not looked at: the looks' thread marks
    // those whose files are not there, as it does the stored entries.
    Playlist.SetCapacity(kMaxPathListEntries - std::min(m_Paths.GetCount(), kMaxPathListEntries));
    Playlist.LoadAsWritten(strPath.c_str());
    Playlist.LogLeftOut(strPath);
    for (size_t i = 0; i < Playlist.GetCount(); ++i) AppendItem(Playlist.GetAt(i));
}

LRESULT CPlaylistDlg::OnAdd()
{
    const std::string strFilter = BuildOpenFileFilter();
    std::vector<char> FileBuffer(kFileBufferSize, '\0');
    char szFileTitle[MAX_PATH + 1] = {};

    OPENFILENAMEA Request = {};
    Request.lStructSize = sizeof(Request);
    Request.hwndOwner = GetHwnd();
    Request.lpstrFilter = strFilter.c_str();
    Request.nFilterIndex = 1;
    Request.lpstrFile = FileBuffer.data();
    Request.nMaxFile = static_cast<DWORD>(FileBuffer.size());
    Request.lpstrFileTitle = szFileTitle;
    Request.nMaxFileTitle = sizeof(szFileTitle);
    Request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT;
    Request.lpstrDefExt = "*.*";
    if (!Chooser()(Request)) {
        CommDlgExtendedError();
        return 0;
    }
    // The last byte stays NUL whatever the chooser wrote, so every text in the buffer ends.
    FileBuffer.back() = '\0';
    SendMessageA(m_hList, WM_SETREDRAW, FALSE, 0);
    for (const std::string& strPath : SplitOpenFileSelection(FileBuffer.data(), FileBuffer.size(), Request.nFileOffset))
        AddFile(strPath);
    SendMessageA(m_hList, WM_SETREDRAW, TRUE, 0);
    return 1;
}

LRESULT CPlaylistDlg::OnRemove()
{
    if (SendMessageA(m_hList, LVM_GETSELECTEDCOUNT, 0, 0) == 0) return 1;
    for (int i = 0; i < static_cast<int>(SendMessageA(m_hList, LVM_GETITEMCOUNT, 0, 0));) {
        LVITEMA Item = {};
        Item.mask = LVIF_STATE;
        Item.iItem = i;
        Item.stateMask = static_cast<UINT>(-1);
        SendMessageA(m_hList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&Item));
        if (!(Item.state & LVIS_SELECTED)) {
            ++i;
            continue;
        }
        SendMessageA(m_hList, LVM_DELETEITEM, i, 0);
        if (static_cast<size_t>(i) < m_Paths.GetCount()) m_Paths.RemoveAt(static_cast<size_t>(i));
    }
    return 1;
}

void CPlaylistDlg::OnOK()
{
    std::string strText;
    m_Paths.ToText(strText);
    for (const std::string& strPath : m_PastCap) strText += strPath + "\n";
    if (FAILED(WriteRegistryString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), Setting::PlayList.name, strText, true)))
        // The user must learn that the list was not kept.
        ShowRegistryWriteError(GetHwnd());
    End(0);
}

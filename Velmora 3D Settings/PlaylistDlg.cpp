// The playlist dialog: loads "PlayList", adds chosen files (expanding the list
// files among them), removes the selected entries and writes the list on OK,
// once the lists chosen were read. Shown, it never looks at an entry's file nor
// reads a list file itself (CPlaylistLooks and CPlaylistImports do, on threads
// of their own).
#include "PlaylistDlg.h"

#include "DialogText.h"
#include "ModuleNames.h"
#include "ModuleSettings.h"
#include "PlaylistFiles.h"
#include "PlaylistMerge.h"
#include "Resources/ModuleResources.h"
#include "SettingsLabels.h"

#include "Utils/FormatString.h"
#include "Utils/LanguageManager.h"
#include "Utils/Log.h"
#include "Utils/Playlist.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

const size_t kFileBufferSize = 65535;
// Shown, translated, after an entry whose file is not there now (an unplugged drive); the entry itself is kept.
const char kMissingMark[] = "(missing)";
// Posted by the looks' thread when entries whose files are not there wait to be taken.
const UINT kEntriesMissing = WM_APP + 1;
// Posted by the imports' thread when a list file's read ended (WPARAM: the import's id).
const UINT kImportRead = WM_APP + 2;
// Posted to itself when something was left out that the user is yet to be told.
const UINT kShowNotices = WM_APP + 3;

CPlaylistDlg::FileChooser& Chooser()
{
    static CPlaylistDlg::FileChooser Chooser;
    if (!Chooser) Chooser = [](OPENFILENAMEW& Request) { return GetOpenFileNameW(&Request); };
    return Chooser;
}

CPlaylistDlg::NoticeShower& Notice()
{
    static CPlaylistDlg::NoticeShower Shower;
    if (!Shower)
        Shower = [](HWND hOwner, const std::string& strText) {
            MessageBoxW(hOwner, WideFromUtf8(strText).c_str(), DisplayText(Translate("Playlist")).c_str(),
                    MB_OK | MB_ICONWARNING);
        };
    return Shower;
}

// A translated text in UTF-8 (a translation comes in its language's code page), so that the names put into it keep
// their letters.
std::string Utf8Translation(const std::string& strTranslated)
{
    return Utf8FromWide(DisplayText(strTranslated));
}

// The name of a path without its folders.
std::string FileNameOf(const std::string& strPath)
{
    const size_t nSlash = strPath.find_last_of("\\/");
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

} // namespace

CPlaylistDlg::CPlaylistDlg(const std::string& strAppName) : CModalDialog(IDD_PLAYLIST), m_strAppName(strAppName) { }

void CPlaylistDlg::SetFileChooser(FileChooser NewChooser)
{
    // An empty chooser brings the system's dialog back.
    Chooser() = std::move(NewChooser);
}

void CPlaylistDlg::SetNoticeShower(NoticeShower Shower)
{
    // An empty one brings the message box back.
    Notice() = std::move(Shower);
}

std::string CPlaylistDlg::SettingsKey() const
{
    return SettingsKeyFor(m_strAppName);
}

bool CPlaylistDlg::ProcessWindowMessage(HWND, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    switch (nMessage) {
    case WM_INITDIALOG: lResult = OnInitDialog(); return true;
    case WM_CLOSE: End(0); return true;
    case kEntriesMissing: MarkMissing(); return true;
    case kImportRead: OnImportRead(wParam); return true;
    case kShowNotices:
        // While OK waits, OK says them.
        if (!m_bClosing) ShowNotices();
        return true;
    case WM_TIMER:
        if (wParam != kImportWaitTimer) return false;
        OnImportWaitOver();
        return true;
    case WM_SETCURSOR:
        if (!m_bClosing) return false;
        // Busy, yet Cancel still answers.
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_APPSTARTING)));
        lResult = TRUE;
        return true;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<NMHDR*>(lParam), lResult);
    // What is still being looked at or read is abandoned: the window that would show it is going (after OK saved
    // what it waited for, or Cancel).
    case WM_DESTROY:
        m_Looks.reset();
        m_Imports.reset();
        m_Pending.Clear();
        return false;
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
    m_Looks.reset(new CPlaylistLooks(GetHwnd(), kEntriesMissing));
    m_Imports.reset(new CPlaylistImports(GetHwnd(), kImportRead));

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
    // Whole: a line another program wrote with a NUL in it is refused, and the lines after it stay.
    ReadRegistryWholeString(HKEY_LOCAL_MACHINE, SettingsKey().c_str(), Setting::PlayList.name, strText, true);
    m_strReadText = strText;
    // Every stored entry stays, shown as missing when its file is not there now: pressing OK must not drop the songs
    // of an unplugged drive.
    CPlaylist Stored;
    Stored.ParseAll(strText);
    Stored.LogNotTaken("setting");
    for (size_t i = 0; i < Stored.GetCount(); ++i) AppendItem(Stored.GetAt(i));
    ShowAppended();
    // The player plays the first entries only; the rest is not shown, but OK stores it back unchanged.
    m_PastCap = Stored.GetPastCap();

    GetLanguageManager().SetTextBlock(kDialogTextBlock);
    TranslateDialog(GetHwnd());
    // Its entries past what the list shows are kept for OK, not left out.
    NoteLeftOut(Utf8Translation(Translate("Saved playlist")), 0, Stored, false);
    return TRUE;
}

bool CPlaylistDlg::AppendItem(const std::string& strPath)
{
    // The list holds what the player plays at most.
    const CPlaylistEntries::EntryId nId = m_Entries.Append(strPath);
    if (!nId) return false;
    // Shown at once; whether its file is there is asked on the looks' thread, which marks it when it is not.
    m_ToLook.emplace_back(nId, strPath);
    return true;
}

void CPlaylistDlg::ShowAppended()
{
    ShowCount();
    // Given in one go: ten thousand single hand-overs to a thread that is looking meanwhile take seconds.
    if (m_Looks) m_Looks->Look(std::move(m_ToLook));
    m_ToLook.clear();
}

void CPlaylistDlg::ShowCount()
{
    // Kept where it is scrolled to: entries come in while the user looks at the list.
    if (m_hList) SendMessageA(m_hList, LVM_SETITEMCOUNT, m_Entries.Count(), LVSICF_NOSCROLL);
}

std::string CPlaylistDlg::ShownText(size_t nIndex) const
{
    if (!m_Entries.IsMissing(nIndex)) return m_Paths.GetAt(nIndex);
    return m_Paths.GetAt(nIndex) + " " + Utf8Translation(Translate(kMissingMark));
}

bool CPlaylistDlg::OnNotify(NMHDR& Header, LRESULT& lResult)
{
    if (Header.idFrom != IDC_PLAYLIST) return false;
    switch (Header.code) {
    case LVN_GETDISPINFOW: {
        // The dialog is a Unicode window: its list view asks in UTF-16.
        LVITEMW& Item = reinterpret_cast<NMLVDISPINFOW&>(Header).item;
        if ((Item.mask & LVIF_TEXT) && Item.pszText && Item.cchTextMax > 0) {
            const size_t nIndex = static_cast<size_t>(Item.iItem);
            const std::wstring strText = nIndex < m_Entries.Count() ? WideFromUtf8(ShownText(nIndex)) : L"";
            lstrcpynW(Item.pszText, strText.c_str(), Item.cchTextMax);
        }
        return true;
    }
    case LVN_ODFINDITEMW: {
        // Typing in the list finds the next entry that starts with what was typed, as a filled list view does.
        const NMLVFINDITEMW& Find = reinterpret_cast<const NMLVFINDITEMW&>(Header);
        lResult = -1;
        const CPathList& Paths = m_Paths;
        if (!(Find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !Find.lvfi.psz || Paths.GetCount() == 0)
            return true;
        const std::wstring strTyped = Find.lvfi.psz;
        const size_t nCount = Paths.GetCount();
        const size_t nStart = Find.iStart >= 0 ? static_cast<size_t>(Find.iStart) % nCount : 0;
        for (size_t n = 0; n < nCount; ++n) {
            const size_t nIndex = (nStart + n) % nCount;
            const std::wstring strShown = WideFromUtf8(Paths.GetAt(nIndex));
            if (strShown.size() >= strTyped.size()
                    && CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, strShown.c_str(), int(strTyped.size()),
                               strTyped.c_str(), int(strTyped.size()))
                            == CSTR_EQUAL) {
                lResult = static_cast<LRESULT>(nIndex);
                break;
            }
        }
        return true;
    }
    default: return false;
    }
}

void CPlaylistDlg::MarkMissing()
{
    if (!m_Looks) return;
    bool bMarked = false;
    // An entry removed since it was given has no mark to take.
    for (const UINT_PTR nId : m_Looks->TakeMissing()) bMarked = m_Entries.MarkMissing(nId) || bMarked;
    // The rows shown are drawn again once for all the marks taken; the others show theirs when scrolled to.
    if (bMarked) InvalidateRect(m_hList, nullptr, FALSE);
}

bool CPlaylistDlg::WaitUntilLooked(DWORD nTimeoutMs)
{
    const DWORD nStart = GetTickCount();
    if (!WaitUntilImported(nTimeoutMs)) return false;
    const DWORD nElapsed = GetTickCount() - nStart;
    return m_Looks ? m_Looks->WaitUntilLooked(nElapsed < nTimeoutMs ? nTimeoutMs - nElapsed : 0) : true;
}

bool CPlaylistDlg::WaitUntilImported(DWORD nTimeoutMs)
{
    return m_Imports ? m_Imports->WaitUntilRead(nTimeoutMs) : true;
}

void CPlaylistDlg::AddFile(const std::string& strPath)
{
    if (!IsPlaylistFile(strPath)) {
        m_Pending.AddSong(strPath);
    } else {
        // Its lines are read, and those on local disks looked at for folders, no further than the room the list has
        // now (it only shrinks while the list is read, unless the user removes entries meanwhile); the looks' thread
        // marks those whose files are not there, as it does the stored entries.
        const CPendingChoices::ListId nList = m_Pending.AddList(strPath);
        const size_t nRoom = kMaxPathListEntries - std::min(m_Entries.Count(), kMaxPathListEntries);
        if (m_Imports)
            m_Imports->Read(nList, strPath, nRoom);
        else
            // No window, no thread to read on: read now, so that the list and what comes after it are taken.
            m_Pending.ListRead(nList, CPlaylist::ReadListFile(strPath, nRoom));
    }
    ShowReadyPending();
}

void CPlaylistDlg::OnImportRead(UINT_PTR nImport)
{
    // A read that left nothing is taken as a list that could not be read (and logged so).
    CPathList::ListFileText Read;
    if (m_Imports) m_Imports->Take(nImport, Read);
    m_Pending.ListRead(nImport, std::move(Read));
    ShowReadyPending();
    if (!m_bClosing) return;
    if (m_Pending.FirstUnread())
        ShowWaitLine();
    else
        SaveAndEnd();
}

void CPlaylistDlg::ShowWaitLine()
{
    const std::string* pReading = m_Pending.FirstUnread();
    if (!pReading) return;
    const std::string strLine
            = FormatString(Utf8Translation(TranslateFormat("Reading %s...")).c_str(), FileNameOf(*pReading).c_str());
    SetWindowTextW(GetItem(IDC_PLAYLIST_STATUS), WideFromUtf8(strLine).c_str());
}

void CPlaylistDlg::OnImportWaitOver()
{
    KillTimer(GetHwnd(), kImportWaitTimer);
    if (!m_bClosing) return;
    // The lists still unread are left out and named; what was chosen after them is kept, in its order.
    std::string strNotTaken;
    for (const std::string& strPath : m_Pending.DropUnread()) strNotTaken += "\n" + strPath;
    ShowReadyPending();
    SaveAndEnd(
            Utf8Translation(Translate("These playlists could not be read in time and were not added:")) + strNotTaken);
}

void CPlaylistDlg::ShowReadyPending()
{
    const size_t nBefore = m_Entries.Count();
    for (const CPendingChoices::Choice& Next : m_Pending.TakeReady()) {
        if (Next.bList)
            TakeList(Next);
        else
            AppendItem(Next.strPath);
    }
    if (m_Entries.Count() != nBefore) ShowAppended();
}

void CPlaylistDlg::TakeList(const CPendingChoices::Choice& List)
{
    CPlaylist Playlist;
    // Taken no further than the room the list has left now.
    Playlist.SetCapacity(kMaxPathListEntries - std::min(m_Entries.Count(), kMaxPathListEntries));
    Playlist.TakeAsWritten(List.Read, List.strPath);
    Playlist.LogNotTaken(List.strPath);
    for (size_t i = 0; i < Playlist.GetCount(); ++i) AppendItem(Playlist.GetAt(i));
    if (!List.Read.bRead)
        Note(FormatString(Utf8Translation(TranslateFormat("%s could not be read and was not added.")).c_str(),
                FileNameOf(List.strPath).c_str()));
    const std::string strName = FileNameOf(List.strPath);
    NoteLeftOut(strName, Playlist.GetOverCap(), Playlist, List.Read.bCut);
    if (Playlist.GetListCount())
        Note(FormatString(
                Utf8Translation(TranslateFormat("%s: lines refused: %u; a playlist inside a playlist is not read."))
                        .c_str(),
                strName.c_str(), unsigned(Playlist.GetListCount())));
    if (Playlist.GetStreamCount())
        Note(FormatString(
                Utf8Translation(TranslateFormat("%s: internet streams: %u; the player does not play them."))
                        .c_str(),
                strName.c_str(), unsigned(Playlist.GetStreamCount())));
    // Read, and nothing in it to take or to leave out (CPathList::TakeAsWritten logs it).
    if (List.Read.bRead && Playlist.GetCount() == 0 && Playlist.GetOverCap() == 0)
        Note(FormatString(Utf8Translation(TranslateFormat("%s: no songs were found in it.")).c_str(), strName.c_str()));
}

void CPlaylistDlg::NoteLeftOut(const std::string& strSource, size_t nPastCap, const CPathList& List, bool bReadCut)
{
    // A cut read counts one entry past the cap (CPathList::TakeRead): said apart, since what it left is not counted.
    if (bReadCut) {
        Note(FormatString(Utf8Translation(TranslateFormat("%s: only its first %u MB were read.")).c_str(),
                strSource.c_str(), unsigned(kMaxListFileBytes >> 20)));
        if (nPastCap) --nPastCap;
    }
    if (nPastCap)
        Note(FormatString(
                Utf8Translation(TranslateFormat("%s: entries left out: %u; a playlist holds %u at most.")).c_str(),
                strSource.c_str(), unsigned(nPastCap), unsigned(kMaxPathListEntries)));
    if (List.GetRefusedCount())
        Note(FormatString(
                Utf8Translation(TranslateFormat("%s: lines refused: %u; no file name holds a control character."))
                        .c_str(),
                strSource.c_str(), unsigned(List.GetRefusedCount())));
    if (List.GetFolderCount())
        Note(FormatString(Utf8Translation(TranslateFormat("%s: lines refused: %u; a folder is not a song.")).c_str(),
                strSource.c_str(), unsigned(List.GetFolderCount())));
}

void CPlaylistDlg::Note(const std::string& strNotice)
{
    m_Notices.push_back(strNotice);
    // Said once the dialog is back in its loop (a message box here would run one inside a read's answer); while OK
    // waits, OK says them.
    if (GetHwnd() && !m_bClosing) PostMessageA(GetHwnd(), kShowNotices, 0, 0);
}

void CPlaylistDlg::ShowNotices()
{
    if (m_Notices.empty()) return;
    std::string strText;
    for (const std::string& strNotice : m_Notices) strText += (strText.empty() ? "" : "\n") + strNotice;
    m_Notices.clear();
    Notice()(GetHwnd(), strText);
}

LRESULT CPlaylistDlg::OnAdd()
{
    const std::wstring strFilter = BuildOpenFileFilter();
    std::vector<wchar_t> FileBuffer(kFileBufferSize, L'\0');
    wchar_t szFileTitle[MAX_PATH + 1] = {};

    OPENFILENAMEW Request = {};
    Request.lStructSize = sizeof(Request);
    Request.hwndOwner = GetHwnd();
    Request.lpstrFilter = strFilter.c_str();
    Request.nFilterIndex = 1;
    Request.lpstrFile = FileBuffer.data();
    Request.nMaxFile = static_cast<DWORD>(FileBuffer.size());
    Request.lpstrFileTitle = szFileTitle;
    Request.nMaxFileTitle = MAX_PATH + 1;
    Request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT;
    Request.lpstrDefExt = L"*.*";
    if (!Chooser()(Request)) {
        CommDlgExtendedError();
        return 0;
    }
    // The last character stays NUL whatever the chooser wrote, so every text in the buffer ends.
    FileBuffer.back() = L'\0';
    for (const std::string& strPath : SplitOpenFileSelection(FileBuffer.data(), FileBuffer.size(), Request.nFileOffset))
        AddFile(strPath);
    return 1;
}

LRESULT CPlaylistDlg::OnRemove()
{
    std::vector<bool> Selected(m_Entries.Count(), false);
    bool bAny = false;
    for (int i = -1; (i = static_cast<int>(SendMessageA(m_hList, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
        if (static_cast<size_t>(i) >= Selected.size()) break;
        Selected[static_cast<size_t>(i)] = bAny = true;
    }
    if (!bAny) return 1;
    m_Entries.Remove(Selected);
    // Every selected entry went: nothing stays selected.
    LVITEMA Item = {};
    Item.stateMask = LVIS_SELECTED;
    SendMessageA(m_hList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&Item));
    ShowCount();
    InvalidateRect(m_hList, nullptr, TRUE);
    return 1;
}

void CPlaylistDlg::OnOK()
{
    if (m_bClosing) return;
    if (!m_Pending.FirstUnread()) {
        SaveAndEnd();
        return;
    }
    // OK is the user's "keep what I chose": a list still being read is waited for, within a bound; Cancel drops it.
    m_bClosing = true;
    for (const int nId : {IDOK, IDC_PLAYLIST_ADD, IDC_PLAYLIST_REMOVE}) EnableWindow(GetItem(nId), FALSE);
    ShowWaitLine();
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_APPSTARTING)));
    SetTimer(GetHwnd(), kImportWaitTimer, kImportWaitMs, nullptr);
}

void CPlaylistDlg::SaveAndEnd(const std::string& strNotice)
{
    // Another settings window may have stored the list since this one read it: the changes made here are made to
    // what is stored now, keeping what it added and removed.
    std::vector<std::string> Mine;
    for (size_t i = 0; i < m_Entries.Count(); ++i) Mine.push_back(m_Paths.GetAt(i));
    Mine.insert(Mine.end(), m_PastCap.begin(), m_PastCap.end());
    std::string strStored;
    const bool bStored = SUCCEEDED(ReadRegistryWholeString(
            HKEY_LOCAL_MACHINE, SettingsKey().c_str(), Setting::PlayList.name, strStored, true));
    const PlaylistSave Save
            = MergePlaylist(StoredPlaylistEntries(m_strReadText), Mine, StoredPlaylistEntries(strStored));
    if (Save.nOthersAdded || Save.nOthersRemoved)
        LogPrintf(&MainLog,
                "Playlist: stored by another settings window while this one was open; its %u new entries kept, its %u "
                "removals honoured\n",
                unsigned(Save.nOthersAdded), unsigned(Save.nOthersRemoved));
    // Written only when it changes what is stored (a value never stored is stored, even empty).
    std::string strText;
    CPathList::AppendText(Save.Entries, strText);
    if ((!bStored || strText != strStored)
            && FAILED(WriteRegistryString(
                    HKEY_LOCAL_MACHINE, SettingsKey().c_str(), Setting::PlayList.name, strText, true)))
        // The user must learn that the list was not kept.
        ShowRegistryWriteError(GetHwnd());
    // What the lists read during OK's wait left out, then what the wait left out.
    if (!strNotice.empty()) m_Notices.push_back(strNotice);
    ShowNotices();
    End(0);
}

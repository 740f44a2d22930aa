#pragma once
// The playlist dialog: the music files the player plays instead of its own
// track, stored as the "PlayList" value, one path a line.
#include "Framework/ModalDialog.h"
#include "PlaylistPendingChoices.h"
#include "PlaylistEntries.h"
#include "PlaylistImports.h"
#include "PlaylistLooks.h"

#include "Utils/PathList.h"

#include <commdlg.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPlaylistDlg : public CModalDialog {
public:
    // Shows the open-file dialog (the wide one: a song's name need have no ANSI form); false when nothing was chosen.
    using FileChooser = std::function<BOOL(OPENFILENAMEW&)>;
    // Tells the user, in UTF-8, what the list could not keep (a message box owned by the dialog).
    using NoticeShower = std::function<void(HWND hOwner, const std::string& strText)>;

    // How long OK waits for the lists still being read (a drive spinning up, a share waking) before it saves without
    // them and says which; Cancel ends the wait at once.
    static constexpr UINT kImportWaitMs = 15000;
    // The timer that ends that wait (tests end it by sending its WM_TIMER).
    static constexpr UINT_PTR kImportWaitTimer = 1;

    explicit CPlaylistDlg(const std::string& strAppName);

    // Adds a path, or the entries of a list file (".m3u", ".m3u8", ".pls") once it is read (off the dialog's thread;
    // at once on a dialog not shown, which has no thread to read on); what is added after a list waits for it, so that
    // the entries keep the order they were chosen in.
    void AddFile(const std::string& strPath);
    const CPathList& Paths() const { return m_Paths; }
    // Replaces the system's open-file dialog (tests choose files without it).
    static void SetFileChooser(FileChooser Chooser);
    // Replaces the message box that says what a list left out, or which lists OK saved without (tests read the text).
    static void SetNoticeShower(NoticeShower Shower);
    // Shows the missing marks found so far and waits up to nTimeoutMs for the rest; true when every entry was looked
    // at. The dialog never waits: its entries are looked at on a thread of their own (tests wait to see the marks).
    // The imported lists are waited for first, then their entries' looks.
    bool WaitUntilLooked(DWORD nTimeoutMs);
    // Shows the imported lists read so far and waits up to nTimeoutMs for the rest; true when every one was read.
    bool WaitUntilImported(DWORD nTimeoutMs);

protected:
    bool ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;

private:
    LRESULT OnInitDialog();
    LRESULT OnAdd();
    LRESULT OnRemove();
    // Saves at once, or, while a chosen list is still being read, waits for it (OK disabled, a line and the busy
    // cursor say so) and saves when every one came or the wait is over.
    void OnOK();
    void OnImportWaitOver();
    void ShowWaitLine();
    // Stores the entries shown and those past what the list shows when they changed, merged with what another window
    // stored meanwhile (PlaylistMerge.h), tells the notices (those still unsaid, then this one), and ends the dialog.
    void SaveAndEnd(const std::string& strNotice = std::string());
    // Notes, for the user, what a list (by its name) or the stored value left out: entries past the list's room, lines
    // refused (a control character, a folder), a read cut at its size; said soon after, or by OK when it waits.
    void NoteLeftOut(const std::string& strSource, size_t nPastCap, const CPathList& List, bool bReadCut);
    // Keeps a text for the user (UTF-8) and has it said.
    void Note(const std::string& strNotice);
    // Tells the notes not said yet in one message.
    void ShowNotices();
    // The list view's questions: the text of a row it draws, the row that starts with what was typed.
    bool OnNotify(NMHDR& Header, LRESULT& lResult);
    // False when the list is full or the path is refused (CPathList::Add).
    bool AppendItem(const std::string& strPath);
    // Shows the entries appended since the last call and gives them to the looks.
    void ShowAppended();
    // Tells the list view how many rows there are now (after appends and removals).
    void ShowCount();
    std::string ShownText(size_t nIndex) const;
    // Marks the entries the looks found missing since the last call.
    void MarkMissing();
    void OnImportRead(UINT_PTR nImport);
    // Shows the choices ready at the front of the pending ones.
    void ShowReadyPending();
    // Appends a list's entries, as many as there is room for, and notes what it left out.
    void TakeList(const CPendingChoices::Choice& List);
    std::string SettingsKey() const;

    std::string m_strAppName;
    HWND m_hList = nullptr;
    // The full paths, in the order of the list view's rows; the list view (LVS_OWNERDATA) holds none of them and asks
    // for the text of the rows it draws, so that a full list shows without ten thousand inserts.
    CPathList m_Paths;
    // Each path's id and missing mark; the only way m_Paths changes.
    CPlaylistEntries m_Entries {m_Paths};
    std::unique_ptr<CPlaylistLooks> m_Looks;
    // Appended and not yet given to the looks.
    std::vector<std::pair<CPlaylistEntries::EntryId, std::string>> m_ToLook;
    // What "Add..." chose and is not shown yet, in order.
    CPendingChoices m_Pending;
    std::unique_ptr<CPlaylistImports> m_Imports;
    // OK was pressed while a list was being read: the dialog saves once the reads came or the wait is over.
    bool m_bClosing = false;
    // The stored entries past what the list shows, kept for OK.
    std::vector<std::string> m_PastCap;
    // The stored value as the dialog read it: OK stores its changes against what is stored then (PlaylistMerge.h).
    std::string m_strReadText;
    // What the user is yet to be told was left out, one line each.
    std::vector<std::string> m_Notices;
};

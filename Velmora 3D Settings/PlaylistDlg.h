#pragma once
// The playlist dialog: the music files the player plays instead of its own
// track, stored as the "PlayList" value, one path a line.
#include "Framework/ModalDialog.h"
#include "PlaylistLooks.h"

#include "Utils/PathList.h"

#include <commdlg.h>

#include <functional>
#include <memory>
#include <string>

class CPlaylistDlg : public CModalDialog {
public:
    // Shows the open-file dialog; false when nothing was chosen.
    using FileChooser = std::function<BOOL(OPENFILENAMEA&)>;

    explicit CPlaylistDlg(const std::string& strAppName);

    // Adds a path, or the entries of an ".m3u" playlist file.
    void AddFile(const std::string& strPath);
    const CPathList& Paths() const { return m_Paths; }
    // Replaces the system's open-file dialog (tests choose files without it).
    static void SetFileChooser(FileChooser Chooser);
    // Shows the missing marks found so far and waits up to nTimeoutMs for the rest; true when every entry was looked
    // at. The dialog never waits: its entries are looked at on a thread of their own (tests wait to see the marks).
    bool WaitUntilLooked(DWORD nTimeoutMs);

protected:
    bool ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;

private:
    LRESULT OnInitDialog();
    LRESULT OnAdd();
    LRESULT OnRemove();
    void OnOK();
    void AppendItem(const std::string& strPath);
    void MarkMissing(UINT_PTR nId);
    std::string SettingsKey() const;

    std::string m_strAppName;
    HWND m_hList = nullptr;
    CPathList m_Paths;
    // Each list item carries its id, so that an answer finds its entry after removals above it.
    std::unique_ptr<CPlaylistLooks> m_Looks;
    UINT_PTR m_nNextId = 1;
    // The stored entries past what the list shows, kept for OK.
    std::vector<std::string> m_PastCap;
};

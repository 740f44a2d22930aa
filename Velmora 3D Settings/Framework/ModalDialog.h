#pragma once
// A modal dialog from a template resource whose messages reach one virtual
// handler; derived dialogs route them by control id and notification code.
#include <windows.h>

class CModalDialog {
public:
    explicit CModalDialog(WORD nTemplateId) : m_nTemplateId(nTemplateId) { }
    virtual ~CModalDialog() = default;
    CModalDialog(const CModalDialog&) = delete;
    CModalDialog& operator=(const CModalDialog&) = delete;

    // Runs the dialog until it ends; the result given to EndDialog, or -1
    // when the template can't be shown.
    INT_PTR DoModal(HWND hParent = nullptr, LPARAM lInitParam = 0);
    HWND GetHwnd() const { return m_hWnd; }
    HWND GetItem(int nId) const { return GetDlgItem(m_hWnd, nId); }
    void End(INT_PTR nResult) { EndDialog(m_hWnd, nResult); }

protected:
    // True when the message was handled; lResult is then what the dialog
    // procedure reports (the return value of WM_INITDIALOG and the like).
    virtual bool ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) = 0;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    WORD m_nTemplateId;
    HWND m_hWnd = nullptr;
};

// Ids and notification code of a WM_COMMAND.
inline int CommandId(WPARAM wParam)
{
    return LOWORD(wParam);
}
inline int CommandCode(WPARAM wParam)
{
    return HIWORD(wParam);
}

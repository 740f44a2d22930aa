// Modal dialog plumbing: the dialog procedure finds its object through DWLP_USER.
#include "Framework/ModalDialog.h"

namespace {

// What DoModal hands to WM_INITDIALOG: the object and the caller's parameter.
struct DialogStart {
    CModalDialog* pDialog;
    LPARAM lInitParam;
};

} // namespace

INT_PTR CModalDialog::DoModal(HWND hParent, LPARAM lInitParam)
{
    DialogStart Start {this, lInitParam};
    // A Unicode dialog, so that its own caption can show any language.
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nTemplateId), hParent, DialogProc,
            reinterpret_cast<LPARAM>(&Start));
}

INT_PTR CALLBACK CModalDialog::DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CModalDialog* pDialog;
    if (nMessage == WM_INITDIALOG) {
        const DialogStart* pStart = reinterpret_cast<const DialogStart*>(lParam);
        pDialog = pStart->pDialog;
        lParam = pStart->lInitParam;
        pDialog->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(pDialog));
    } else {
        pDialog = reinterpret_cast<CModalDialog*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    }
    if (!pDialog) return FALSE;

    LRESULT lResult = 0;
    const bool bHandled = pDialog->ProcessWindowMessage(hWnd, nMessage, wParam, lParam, lResult);
    if (nMessage == WM_NCDESTROY) pDialog->m_hWnd = nullptr;
    if (!bHandled) return FALSE;
    if (nMessage == WM_INITDIALOG) return static_cast<INT_PTR>(lResult);
    SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lResult);
    return TRUE;
}

#pragma once
// What the module tests share: their own settings key (the product's own is
// left to the tests of the installed pair), registry helpers and a dialog
// that runs a test's steps inside its modal loop.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

// The application name of the in-process dialog tests, and its settings key.
constexpr char kTestAppName[] = "Velmora Module Test Screensaver";
std::string TestSettingsKey();
void DeleteTestSettings();
void WriteTestSetting(const char* szName, const std::string& strText);
// The REG_SZ text of the value, all of it (a NUL inside included); empty when missing.
std::string ReadTestSetting(const char* szName);
bool TestSettingExists(const char* szName);
DWORD CountTestSettingValues();

// Removes the quit message a dialog posts when it is destroyed, so the next
// dialog of the test program runs.
void DrainQuitMessage();

// Runs the dialog's modal loop; once the dialog has initialised, the steps
// run inside that loop, as a user's clicks would.
template <class Dialog> class ScriptedDialog : public Dialog {
public:
    template <class... Args>
    explicit ScriptedDialog(std::function<void(ScriptedDialog&)> Steps, Args&&... args)
        : Dialog(std::forward<Args>(args)...), m_Steps(std::move(Steps))
    { }
    INT_PTR Run()
    {
        const INT_PTR nResult = this->DoModal(nullptr, 0);
        DrainQuitMessage();
        return nResult;
    }
    // Sends to a control of the dialog.
    LRESULT Send(int nId, UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(this->GetItem(nId), nMessage, wParam, lParam);
    }
    void Click(int nId) { Send(nId, BM_CLICK); }
    bool Checked(int nId) { return Send(nId, BM_GETCHECK) == BST_CHECKED; }
    bool Enabled(int nId) { return IsWindowEnabled(this->GetItem(nId)) != FALSE; }
    std::string Text(int nId)
    {
        char szText[512] = {};
        GetWindowTextA(this->GetItem(nId), szText, sizeof(szText));
        return szText;
    }
    // Chooses a combo entry as the user does: selection, then the notification.
    void ChooseEntry(int nId, int nIndex)
    {
        Send(nId, CB_SETCURSEL, nIndex);
        SendMessageA(this->GetHwnd(), WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE), (LPARAM)this->GetItem(nId));
        SendMessageA(this->GetHwnd(), WM_COMMAND, MAKEWPARAM(nId, CBN_SELENDOK), (LPARAM)this->GetItem(nId));
    }
    // Moves a trackbar as a drag does: position, then the scroll notification.
    void Slide(int nId, int nPosition)
    {
        Send(nId, TBM_SETPOS, TRUE, nPosition);
        SendMessageA(this->GetHwnd(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, nPosition), (LPARAM)this->GetItem(nId));
    }

protected:
    bool ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override
    {
        if (nMessage == kRunSteps) {
            m_Steps(*this);
            return true;
        }
        const bool bHandled = Dialog::ProcessWindowMessage(hWnd, nMessage, wParam, lParam, lResult);
        if (nMessage == WM_INITDIALOG) PostMessageA(hWnd, kRunSteps, 0, 0);
        return bHandled;
    }

private:
    static const UINT kRunSteps = WM_APP + 77;
    std::function<void(ScriptedDialog&)> m_Steps;
};

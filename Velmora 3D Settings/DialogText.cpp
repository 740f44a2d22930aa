// Translated texts handed to windows as Unicode.
#include "DialogText.h"

#include "Utils/LanguageManager.h"

// Turns translated text into wide strings through DisplayText and hands them to windows with the W
// calls. TranslateDialog uses each caption as its own lookup key and writes the result through
// SetDialogText; combo entries and the error box are converted the same way.
void SetDialogText(HWND hWnd, const std::string& strTranslated)
{
    SetWindowTextW(hWnd, DisplayText(strTranslated).c_str());
}

int AddComboText(HWND hCombo, const std::string& strTranslated, LPARAM nData)
{
    const std::wstring strText = DisplayText(strTranslated);
    const LRESULT nIndex = SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.c_str()));
    // CB_ERR and CB_ERRSPACE are negative, so item data is set only on an entry that was really
    // added.
    if (nIndex >= 0) SendMessageW(hCombo, CB_SETITEMDATA, nIndex, nData);
    return static_cast<int>(nIndex);
}

void TranslateDialog(HWND hWnd)
{
    auto TranslateCaption = [](HWND hCaptioned) {
        char szCaption[1024] = {};
        GetWindowTextA(hCaptioned, szCaption, sizeof(szCaption));
        std::string strTranslated;
        // An empty caption, or one with no translation, stays as it is.
        if (szCaption[0] && GetLanguageManager().TranslateString(szCaption, strTranslated))
            SetDialogText(hCaptioned, strTranslated);
    };
    TranslateCaption(hWnd);
    for (HWND hChild = GetTopWindow(hWnd); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) TranslateCaption(hChild);
}

void ShowErrorBox(HWND hOwner, const std::string& strTranslated)
{
    MessageBoxW(
            hOwner, DisplayText(strTranslated).c_str(), DisplayText(Translate("Error!")).c_str(), MB_OK | MB_ICONERROR);
}

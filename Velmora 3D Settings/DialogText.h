#pragma once
// Texts on the module's windows in the chosen language. Translations come in
// the language's own code page, which need not be the system's: they reach
// the windows as Unicode, so Russian reads right on a Western system too.
#include "Utils/LanguageManager.h"

#include <windows.h>

#include <string>

void SetDialogText(HWND hWnd, const std::string& strTranslated);
// Appends a combo entry with its item data; its position.
int AddComboText(HWND hCombo, const std::string& strTranslated, LPARAM nData);
// Translates the caption of the window and of its direct children.
void TranslateDialog(HWND hWnd);
// A message box with the error icon and the translated caption "Error!".
void ShowErrorBox(HWND hOwner, const std::string& strTranslated);

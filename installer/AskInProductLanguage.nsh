; Message boxes wholly in the product's language: Windows draws a message box's buttons in its own language (an
; English Windows says "Yes" to a Russian question), so the question is a task dialog with buttons of our own, titled
; with the product's name. Where there is no task dialog (Common Controls before version 6), a message box asks.

!macro DefineAskInProductLanguage PREFIX
  ; $0 = the button chosen (IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6, IDNO 7) in answer to the text $0, with the
  ; buttons $1 ("OK", "YESNO" or "RETRYCANCEL") and the stop sign ($2 = 1) or the warning sign; a silent run takes
  ; the answer $3 without asking.
  Function ${PREFIX}AskInProductLanguage
    ${If} ${Silent}
      StrCpy $0 $3
      Return
    ${EndIf}
    Push $4
    Push $5
    Push $6
    Push $7
    Push $8
    Push $9
    StrCpy $3 2
    ${If} $1 == "YESNO"
      !insertmacro EarlyText $4 ButtonYes
      !insertmacro EarlyText $5 ButtonNo
      StrCpy $6 6
      StrCpy $7 7
      ; MB_YESNO
      StrCpy $8 4
    ${ElseIf} $1 == "RETRYCANCEL"
      !insertmacro EarlyText $4 ButtonRetry
      !insertmacro EarlyText $5 ButtonCancel
      StrCpy $6 4
      StrCpy $7 2
      ; MB_RETRYCANCEL
      StrCpy $8 5
    ${Else}
      !insertmacro EarlyText $4 ButtonOK
      StrCpy $5 ""
      StrCpy $6 1
      StrCpy $7 0
      StrCpy $3 1
      StrCpy $8 0
    ${EndIf}
    ; TD_ERROR_ICON, TD_WARNING_ICON; MB_ICONSTOP, MB_ICONEXCLAMATION.
    ${If} $2 = 1
      StrCpy $9 0xFFFE
      IntOp $8 $8 | 0x10
    ${Else}
      StrCpy $9 0xFFFF
      IntOp $8 $8 | 0x30
    ${EndIf}
    ; TASKDIALOG_BUTTONs, then TASKDIALOGCONFIG, both packed as Windows declares them; the dialog centred on Setup's
    ; window (TDF_POSITION_RELATIVE_TO_WINDOW) when it has one.
    System::Call '*(i r6, w r4, i r7, w r5) p .r4'
    System::Call '*(i 160, p $HWNDPARENT, p 0, i 0x1000, i 0, w "${APP}", p r9, p 0, w r0, i r3, p r4, i r6, i 0, \
        p 0, i 0, p 0, p 0, p 0, p 0, p 0, p 0, p 0, p 0, i 0) p .r5'
    System::Call 'comctl32::TaskDialogIndirect(p r5, *i .r6, p 0, p 0) i .r7'
    System::Free $5
    System::Free $4
    ${If} $7 == "0"
      StrCpy $0 $6
    ${Else}
      System::Call 'user32::MessageBoxW(p $HWNDPARENT, w r0, w "${APP}", i r8) i .r0'
    ${EndIf}
    Pop $9
    Pop $8
    Pop $7
    Pop $6
    Pop $5
    Pop $4
  FunctionEnd
!macroend
!insertmacro DefineAskInProductLanguage "un."

; The uninstaller's question before it stops half-way, wholly in the product's language: No goes on.
Function un.AskBeforeCancel
  StrCpy $0 "$(UninstallAbort)"
  StrCpy $1 "YESNO"
  StrCpy $2 0
  StrCpy $3 6
  Call un.AskInProductLanguage
  ${If} $0 <> 6
    Abort
  ${EndIf}
FunctionEnd

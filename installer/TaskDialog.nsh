; Questions wholly in the product's language: Windows draws a message box's buttons in its own language (an English
; Windows without the Russian language pack says "OK" to a Russian refusal), so ProductMessageBox asks through a
; task dialog with buttons of our own; where there is none (Common Controls before version 6) a message box asks.

; The button ${NAME} (OK, Yes, No, Retry, Cancel) in the language Setup speaks ($LANGUAGE).
!macro ButtonLabel OUT NAME
  ${If} $LANGUAGE = ${LANG_GERMAN}
    StrCpy ${OUT} "${BUTTON_${NAME}_de}"
  ${ElseIf} $LANGUAGE = ${LANG_FRENCH}
    StrCpy ${OUT} "${BUTTON_${NAME}_fr}"
  ${ElseIf} $LANGUAGE = ${LANG_RUSSIAN}
    StrCpy ${OUT} "${BUTTON_${NAME}_ru}"
  ${Else}
    StrCpy ${OUT} "${BUTTON_${NAME}_en}"
  ${EndIf}
!macroend

!macro DefineTaskDialog PREFIX
  ; $R0 = the answer (ANSWER_...) to the text $R2 titled $R3, asked with the message box kind $R1 (its buttons: OK,
  ; Yes/No or Retry/Cancel; its sign: stop, question, warning), or "" when there is no task dialog.
  Function ${PREFIX}AskByTaskDialog
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    IntOp $0 $R1 & 0xF
    ${If} $0 = 4
      !insertmacro ButtonLabel $1 Yes
      !insertmacro ButtonLabel $2 No
      StrCpy $3 ${ANSWER_YES}
      StrCpy $4 ${ANSWER_NO}
      StrCpy $0 2
    ${ElseIf} $0 = 5
      !insertmacro ButtonLabel $1 Retry
      !insertmacro ButtonLabel $2 Cancel
      StrCpy $3 ${ANSWER_RETRY}
      StrCpy $4 ${ANSWER_CANCEL}
      StrCpy $0 2
    ${Else}
      !insertmacro ButtonLabel $1 OK
      StrCpy $2 ""
      StrCpy $3 ${ANSWER_OK}
      StrCpy $4 0
      StrCpy $0 1
    ${EndIf}
    ; TD_ERROR_ICON, TD_WARNING_ICON, TD_INFORMATION_ICON for a question (a task dialog has no question sign).
    IntOp $5 $R1 & 0xF0
    ${If} $5 = 0x10
      StrCpy $5 0xFFFE
    ${ElseIf} $5 = 0x30
      StrCpy $5 0xFFFF
    ${ElseIf} $5 <> 0
      StrCpy $5 0xFFFD
    ${EndIf}
    ; TASKDIALOG_BUTTONs, then TASKDIALOGCONFIG, both packed as Windows declares them; the dialog centred on Setup's
    ; window (TDF_POSITION_RELATIVE_TO_WINDOW) when it has one.
    System::Call '*(i r3, w r1, i r4, w r2) p .r1'
    System::Call '*(i 160, p $HWNDPARENT, p 0, i 0x1000, i 0, w R3, p r5, p 0, w R2, i r0, p r1, i r3, i 0, p 0, \
        i 0, p 0, p 0, p 0, p 0, p 0, p 0, p 0, p 0, i 0) p .r2'
    System::Call 'comctl32::TaskDialogIndirect(p r2, *i .r6, p 0, p 0) i .r0'
    System::Free $2
    System::Free $1
    StrCpy $R0 ""
    ${IfThen} $0 == "0" ${|} StrCpy $R0 $6 ${|}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend
!insertmacro DefineTaskDialog ""
!insertmacro DefineTaskDialog "un."

; The uninstaller's question before it stops half-way, wholly in the product's language: No goes on.
Function un.AskBeforeCancel
  !insertmacro ProductMessage $0 ${BOX_WARN_ASK} "$(UninstallAbort)" ${ANSWER_YES}
  ${If} $0 <> ${ANSWER_YES}
    Abort
  ${EndIf}
  SetErrorLevel ${EXIT_CANCELLED}
FunctionEnd

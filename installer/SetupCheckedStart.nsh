; Starting a program Setup checked, as checked: suspended, the started image compared with the file judged, only then
; let run; Setup waits for its end.

; WAIT_TIMEOUT; CREATE_SUSPENDED.
!define WAIT_TIMEOUT 258
!define CREATE_SUSPENDED 4

; Sets the environment variable $0 to $1, or removes it for "".
Function SetEnvironment
  ${If} $1 == ""
    System::Call 'kernel32::SetEnvironmentVariableW(w r0, p 0)'
  ${Else}
    System::Call 'kernel32::SetEnvironmentVariableW(w r0, w r1)'
  ${EndIf}
FunctionEnd

; Waits for the process $0 to end, Setup's window kept painted (its own pages wait here too); $0 = its exit code.
Function WaitForEnd
  Push $1
  Push $2
  Push $3
  System::Alloc 48
  Pop $3
  StrCpy $1 $0
  ${Do}
    ; QS_ALLINPUT
    System::Call 'user32::MsgWaitForMultipleObjects(i 1, *p r1, i 0, i 100, i 0x4FF) i .r2'
    ${If} $2 <> ${WAIT_TIMEOUT}
    ${AndIf} $2 <> 1
      ${ExitDo}
    ${EndIf}
    ; WM_PAINT alone, as NSIS waits for a program it runs; messages sent to Setup's windows are served too.
    ${Do}
      System::Call 'user32::PeekMessageW(p r3, p 0, i 0x000F, i 0x000F, i 1) i .r2'
      ${IfThen} $2 = 0 ${|} ${ExitDo} ${|}
      System::Call 'user32::DispatchMessageW(p r3)'
    ${Loop}
  ${Loop}
  System::Free $3
  StrCpy $0 -1
  System::Call 'kernel32::GetExitCodeProcess(p r1, *i .r0)'
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Runs the copy $1, open as the judged handle $2, with the command line $0. It starts suspended and runs only once the
; started image is that copy: the image's path is the copy's, and the file at that path is the file judged (its volume
; and file index). The copy's temporary folder ($TEMP, where an uninstaller looks for the "~nsu" folder of its own
; copy) is the private parent. $0 = its exit code; "" when it could not start or was not the copy (ended before it
; ran).
Function RunCheckedCopy
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  StrCpy $R0 $0
  ; The started program's TMP and TEMP: the private parent, set for the start alone, then Setup's own again.
  ${GetParent} $1 $R3
  ${GetParent} $R3 $R4
  ClearErrors
  ReadEnvStr $R5 TMP
  ReadEnvStr $R6 TEMP
  Push $1
  StrCpy $0 TMP
  StrCpy $1 $R4
  Call SetEnvironment
  StrCpy $0 TEMP
  Call SetEnvironment
  Pop $1
  ; STARTUPINFOW (its size first), PROCESS_INFORMATION.
  System::Alloc 104
  Pop $R1
  System::Call '*$R1(i 104)'
  System::Alloc 24
  Pop $R2
  System::Call 'kernel32::CreateProcessW(p 0, w R0, p 0, p 0, i 0, i ${CREATE_SUSPENDED}, p 0, w R3, p R1, p R2) i .R0'
  Push $1
  StrCpy $0 TMP
  StrCpy $1 $R5
  Call SetEnvironment
  StrCpy $0 TEMP
  StrCpy $1 $R6
  Call SetEnvironment
  Pop $1
  StrCpy $0 ""
  ${If} $R0 <> 0
    System::Call '*$R2(p .R3, p .R4)'
    ; The image Windows started, by its path and its file.
    StrCpy $R5 0
    System::Call 'kernel32::QueryFullProcessImageNameW(p R3, i 0, w .R0, *i ${NSIS_MAX_STRLEN}) i .R6'
    ${If} $R6 <> 0
      Push $1
      StrCpy $0 $R0
      Call SamePath
      Pop $1
      ${If} $0 = 1
        StrCpy $0 $2
        Call HandleIdentity
        StrCpy $R6 $0
        Push $1
        StrCpy $0 $1
        Call FinalPath
        StrCpy $R0 $1
        Pop $1
        ${If} $R6 != ""
        ${AndIf} $R6 == $R0
          Push $1
          Call SamePath
          Pop $1
          StrCpy $R5 $0
        ${EndIf}
      ${EndIf}
    ${EndIf}
    ${If} $R5 = 1
      System::Call 'kernel32::ResumeThread(p R4)'
      StrCpy $0 $R3
      Call WaitForEnd
    ${Else}
      System::Call 'kernel32::TerminateProcess(p R3, i ${EXIT_FOLDER_REFUSED})'
      System::Call 'kernel32::WaitForSingleObject(p R3, i -1)'
      StrCpy $0 ""
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p R4)'
    System::Call 'kernel32::CloseHandle(p R3)'
  ${EndIf}
  System::Free $R1
  System::Free $R2
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

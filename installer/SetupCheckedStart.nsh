; Starting a program checked, as checked (Setup an earlier install's uninstaller, the uninstall launcher the installed
; uninstaller): held from its start by the starter as its debugger, the image the started process mapped (the file
; handle its first debug event carries) compared with the file judged, only then let run; the starter waits for its
; end.

; WAIT_TIMEOUT; CreateProcessW's DEBUG_ONLY_THIS_PROCESS; the first debug event of a process started so.
!define WAIT_TIMEOUT 258
!define DEBUG_ONLY_THIS_PROCESS 2
!define CREATE_PROCESS_DEBUG_EVENT 3
; How long a started program may take to reach its first debug event (its image mapped, none of its code run), in
; rounds of 100 ms, and to end once ended.
!define START_ROUNDS 600
!define END_BOUND 60000

; Sets the environment variable $0 to $1, or removes it for "".
Function SetEnvironment
  ${If} $1 == ""
    System::Call 'kernel32::SetEnvironmentVariableW(w r0, p 0)'
  ${Else}
    System::Call 'kernel32::SetEnvironmentVariableW(w r0, w r1)'
  ${EndIf}
FunctionEnd

; Serves the paint messages waiting for Setup's windows (and the messages sent to them), as NSIS does while it waits
; for a program it runs.
Function KeepWindowPainted
  Push $0
  Push $1
  System::Alloc 48
  Pop $1
  ${Do}
    System::Call 'user32::PeekMessageW(p r1, p 0, i 0x000F, i 0x000F, i 1) i .r0'
    ${IfThen} $0 = 0 ${|} ${ExitDo} ${|}
    System::Call 'user32::DispatchMessageW(p r1)'
  ${Loop}
  System::Free $1
  Pop $1
  Pop $0
FunctionEnd

; Waits for the process $0 to end, Setup's window kept painted (its own pages wait here too); $0 = its exit code.
Function WaitForEnd
  Push $1
  Push $2
  StrCpy $1 $0
  ${Do}
    ; QS_ALLINPUT
    System::Call 'user32::MsgWaitForMultipleObjects(i 1, *p r1, i 0, i 100, i 0x4FF) i .r2'
    ${If} $2 <> ${WAIT_TIMEOUT}
    ${AndIf} $2 <> 1
      ${ExitDo}
    ${EndIf}
    Call KeepWindowPainted
  ${Loop}
  StrCpy $0 -1
  System::Call 'kernel32::GetExitCodeProcess(p r1, *i .r0)'
  Pop $2
  Pop $1
FunctionEnd

; $0 = the identity (HandleIdentity) of the image file that the process $0 (its id), started by this thread as its
; debugger, mapped: read from the handle of that file its first debug event carries, which Windows gives before any
; code runs in the process, the loader's included; "" when that event does not come within its bound.
Function StartedImage
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $1 $0
  StrCpy $0 ""
  ; DEBUG_EVENT: its code, the process's and thread's ids, then (at 16) the file handle of CREATE_PROCESS_DEBUG_INFO.
  System::Alloc 176
  Pop $2
  ${For} $3 1 ${START_ROUNDS}
    System::Call 'kernel32::WaitForDebugEvent(p r2, i 100) i .r4'
    ${If} $4 <> 0
      System::Call '*$2(i .r3, i .r4, i, i, p .r5)'
      ${If} $3 = ${CREATE_PROCESS_DEBUG_EVENT}
      ${AndIf} $4 = $1
      ${AndIf} $5 <> 0
        StrCpy $0 $5
        Call HandleIdentity
        System::Call 'kernel32::CloseHandle(p r5)'
      ${EndIf}
      ${ExitFor}
    ${EndIf}
    Call KeepWindowPainted
  ${Next}
  System::Free $2
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Runs the program $1, open as the judged handle $2, with the command line $0 and the working folder $3; with $4 = 1
; the handles this program made inheritable go with it (the lock Setup lends its copy of an earlier uninstaller,
; LendLock: no other handle of Setup's is inheritable). It is started as this program's debuggee, which Windows holds
; before any of its code runs, and let run only once the image the process mapped is the file judged (its volume and
; file index): never what the program's path names by then. Held, it goes with this program should it end (Windows
; ends what a debugger leaves held). $0 = its exit code; "" when it could not start or was not the file judged (ended
; before it ran).
Function RunCheckedProgram
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  StrCpy $R0 $0
  ; STARTUPINFOW (its size first), PROCESS_INFORMATION.
  System::Alloc 104
  Pop $R1
  System::Call '*$R1(i 104)'
  System::Alloc 24
  Pop $R2
  System::Call 'kernel32::CreateProcessW(p 0, w R0, p 0, p 0, i r4, i ${DEBUG_ONLY_THIS_PROCESS}, p 0, w r3, p R1, \
      p R2) i .R0'
  StrCpy $0 ""
  ${If} $R0 <> 0
    ; The process, its thread and its id.
    System::Call '*$R2(p .R3, p .R4, i .R5)'
    !ifdef TEST_PAUSES
      StrCpy $0 $R3
      Call TestPauseAfterStart
    !endif
    StrCpy $0 $R5
    Call StartedImage
    StrCpy $R6 $0
    StrCpy $0 $2
    Call HandleIdentity
    ${If} $0 != ""
    ${AndIf} $0 == $R6
      ; Let go: it runs on its own from here, and no longer ends with this program.
      System::Call 'kernel32::DebugActiveProcessStop(i R5) i .R6'
    ${Else}
      StrCpy $R6 0
    ${EndIf}
    ${If} $R6 <> 0
      StrCpy $0 $R3
      Call WaitForEnd
    ${Else}
      ; Ended while held, then let go: a debugger's process ends without it waiting on its debugger.
      System::Call 'kernel32::TerminateProcess(p R3, i ${EXIT_FOLDER_REFUSED})'
      System::Call 'kernel32::DebugActiveProcessStop(i R5)'
      System::Call 'kernel32::WaitForSingleObject(p R3, i ${END_BOUND})'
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

; Runs the copy $1, open as the judged handle $2, with the command line $0, as checked (RunCheckedProgram), from its
; own folder. The copy's temporary folder ($TEMP, where an uninstaller looks for the "~nsu" folder of its own copy) is
; the folder above the copy's. $0 = its exit code; "" when it could not start or was not the copy.
Function RunCheckedCopy
  Push $3
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  ; The started program's TMP and TEMP: the private folder above the copy's, set for the start alone, then Setup's
  ; own again.
  ${GetParent} $1 $R3
  ${GetParent} $R3 $R4
  ClearErrors
  ReadEnvStr $R5 TMP
  ReadEnvStr $R6 TEMP
  Push $0
  Push $1
  StrCpy $0 TMP
  StrCpy $1 $R4
  Call SetEnvironment
  StrCpy $0 TEMP
  Call SetEnvironment
  Pop $1
  Pop $0
  StrCpy $3 $R3
  ; The lock Setup holds goes with the copy: an uninstaller of this Setup's takes no other (SetupLock.nsh).
  Push $4
  StrCpy $4 1
  Call LendLock
  Call RunCheckedProgram
  Call KeepLock
  Pop $4
  Push $0
  Push $1
  StrCpy $0 TMP
  StrCpy $1 $R5
  Call SetEnvironment
  StrCpy $0 TEMP
  StrCpy $1 $R6
  Call SetEnvironment
  Pop $1
  Pop $0
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $3
FunctionEnd

; The lock Setup and the uninstaller share, so that one of them runs at a time: the file LOCK_FILE in Program Files,
; where only administrators may make an entry (on Windows; Wine lets anyone), held open from just after the rights
; check to the program's end, sharing reading alone. Its taker writes into it which program holds it (LOCK_SETUP or
; LOCK_UNINSTALL), its process id and the time that process started, so that the one kept out can say which program
; runs; words no running process of ours wrote (a holder's that ended, another program's) name no holder, and the one
; kept out says that another program holds the file. The file stays between runs: one deleted while any program holds
; a handle on it (a user's program may open it asking for no access at all) keeps its name until that handle goes, and
; nobody could take the lock meanwhile.

; What the holder writes: its kind, its process id and its start (FILETIME), 16 bytes.
!define LOCK_RECORD_SIZE 16
; Administrators and SYSTEM alone, nothing inherited from Program Files (where users may read).
!define LOCK_FILE_SD "O:BAD:P(A;;FA;;;BA)(A;;FA;;;SY)"
; ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION: another handle holds the file.
!define ERROR_SHARING_VIOLATION 32
!define ERROR_LOCK_VIOLATION 33
; How often, 50 ms apart, a taker looks again at a lock whose holder it can't name (half a second): the holder may have
; opened the file and not yet written its words, or be letting it go.
!define LOCK_ROUNDS 10

Var LockHandle ; the lock's handle while this program holds it, else 0

!macro DefineLock PREFIX
  ; $0 = the kind of program (LOCK_SETUP, LOCK_UNINSTALL) that holds the lock's file, open as the handle $0 for
  ; reading: the one its words name while that process still runs, else 0.
  Function ${PREFIX}LockHolder
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    StrCpy $1 $0
    StrCpy $0 0
    System::Alloc ${LOCK_RECORD_SIZE}
    Pop $2
    System::Call 'kernel32::ReadFile(p r1, p r2, i ${LOCK_RECORD_SIZE}, *i .r3, p 0) i .r4'
    ${If} $4 <> 0
    ${AndIf} $3 = ${LOCK_RECORD_SIZE}
      System::Call '*$2(i .r3, i .r4, l .r5)'
      ${If} $3 = ${LOCK_SETUP}
      ${OrIf} $3 = ${LOCK_UNINSTALL}
        ; PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE; a process id comes back once its process is gone: its start
        ; tells.
        System::Call 'kernel32::OpenProcess(i 0x101000, i 0, i r4) p .r4'
        ${If} $4 <> 0
          System::Call 'kernel32::GetProcessTimes(p r4, *l .r6, *l, *l, *l) i .r1'
          ${If} $1 <> 0
          ${AndIf} $6 == $5
            ; WAIT_TIMEOUT: it runs.
            System::Call 'kernel32::WaitForSingleObject(p r4, i 0) i .r1'
            ${IfThen} $1 = 258 ${|} StrCpy $0 $3 ${|}
          ${EndIf}
          System::Call 'kernel32::CloseHandle(p r4)'
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Free $2
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd

  ; $0 = 1 when the handle $0, given to this program by the one that started it, is open on the lock's file: Setup
  ; lends its lock to the earlier install's uninstaller it runs (LendLock).
  Function ${PREFIX}IsLockHandle
    Push $1
    Push $2
    StrCpy $1 $0
    StrCpy $0 0
    ; FILE_TYPE_DISK: a file's handle, not a number that names something else of this process or nothing.
    System::Call 'kernel32::GetFileType(p r1) i .r2'
    ${If} $2 = 1
      StrCpy $0 $1
      Call ${PREFIX}HandleIdentity
      StrCpy $2 $0
      StrCpy $0 "${LOCK_FILE}"
      Call ${PREFIX}FinalPath
      StrCpy $0 0
      ${If} $1 != ""
      ${AndIf} $1 == $2
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
  FunctionEnd

  ; Takes the lock for this program, of the kind $0 (LOCK_SETUP, LOCK_UNINSTALL). $0 = 0 when it holds it; else the
  ; kind of program of ours that holds it, or LOCK_OTHER with $1 = Windows' error: another program holds the file or
  ; made it so that it can't be opened (a folder of its name, a list that keeps administrators out).
  Function ${PREFIX}TakeLock
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    StrCpy $5 $0
    ; Lent by the Setup that started this uninstaller: held already.
    ClearErrors
    ReadEnvStr $0 ${LOCK_VARIABLE}
    ${IfNot} ${Errors}
      System::Call 'kernel32::SetEnvironmentVariableW(w "${LOCK_VARIABLE}", p 0)'
      StrCpy $2 $0
      Call ${PREFIX}IsLockHandle
      ${If} $0 = 1
        StrCpy $LockHandle $2
        StrCpy $0 0
        Goto done
      ${EndIf}
    ${EndIf}
    ClearErrors
    System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${LOCK_FILE_SD}", i 1, *p .r2, \
        p 0) i .r0'
    ${If} $0 = 0
      StrCpy $2 0
    ${EndIf}
    ; SECURITY_ATTRIBUTES: its size, the descriptor at 8 (the file's list when this run makes it), no inheriting.
    System::Call '*(i 24, i 0, p r2, i 0, i 0) p .r3'
    ${For} $4 1 ${LOCK_ROUNDS}
      ; GENERIC_READ | GENERIC_WRITE, others may read (the holder's words), OPEN_ALWAYS.
      System::Call 'kernel32::CreateFileW(w "${LOCK_FILE}", i 0xC0000000, i 1, p r3, i 4, i 0x80, p 0) p .r0 ?e'
      Pop $1
      ${If} $0 <> -1
        StrCpy $LockHandle $0
        ; Its words, over what an earlier holder left.
        System::Call 'kernel32::GetProcessTimes(p -1, *l .r1, *l, *l, *l)'
        System::Call 'kernel32::GetCurrentProcessId() i .r0'
        System::Call '*(i r5, i r0, l r1) p .r1'
        System::Call 'kernel32::WriteFile(p $LockHandle, p r1, i ${LOCK_RECORD_SIZE}, *i .r0, p 0)'
        System::Call 'kernel32::SetEndOfFile(p $LockHandle)'
        System::Free $1
        StrCpy $0 0
        ${ExitFor}
      ${EndIf}
      ${If} $1 <> ${ERROR_SHARING_VIOLATION}
      ${AndIf} $1 <> ${ERROR_LOCK_VIOLATION}
        StrCpy $0 ${LOCK_OTHER}
        ${ExitFor}
      ${EndIf}
      ; Held: by whom, read as the holder lets (GENERIC_READ, others may read and write, OPEN_EXISTING).
      System::Call 'kernel32::CreateFileW(w "${LOCK_FILE}", i 0x80000000, i 3, p 0, i 3, i 0, p 0) p .r0'
      ${If} $0 <> -1
        StrCpy $6 $0
        Call ${PREFIX}LockHolder
        System::Call 'kernel32::CloseHandle(p r6)'
        ${IfThen} $0 <> 0 ${|} ${ExitFor} ${|}
      ${EndIf}
      StrCpy $0 ${LOCK_OTHER}
      ${IfThen} $4 < ${LOCK_ROUNDS} ${|} Sleep 50 ${|}
    ${Next}
    System::Free $3
    System::Call 'kernel32::LocalFree(p r2)'
    done:
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
  FunctionEnd

  ; Lets the lock go: a refusal's box holds none, nor does a run whose work is over.
  Function ${PREFIX}ReleaseLock
    ${If} $LockHandle <> 0
      System::Call 'kernel32::CloseHandle(p $LockHandle)'
      StrCpy $LockHandle 0
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro DefineLock ""
!insertmacro DefineLock "un."

; The lock, lent to the program Setup starts next (the earlier install's uninstaller): its handle inheritable and
; named in the environment the program starts with (LOCK_VARIABLE), which an uninstaller of before the lock ignores.
; Windows closes the program's copy of the handle as it ends.
Function LendLock
  Push $0
  ; HANDLE_FLAG_INHERIT
  System::Call 'kernel32::SetHandleInformation(p $LockHandle, i 1, i 1)'
  IntFmt $0 "%u" $LockHandle
  System::Call 'kernel32::SetEnvironmentVariableW(w "${LOCK_VARIABLE}", w r0)'
  Pop $0
FunctionEnd

; The lock Setup's own again, once that program started: no other program it starts gets it.
Function KeepLock
  System::Call 'kernel32::SetHandleInformation(p $LockHandle, i 1, i 0)'
  System::Call 'kernel32::SetEnvironmentVariableW(w "${LOCK_VARIABLE}", p 0)'
FunctionEnd

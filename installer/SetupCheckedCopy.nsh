; The earlier install's uninstaller, run only as a copy Setup made and checked where no unelevated program can change
; it, from the check to the start: a file checked in the earlier folder and then started by its name could be swapped
; between the two by whoever can change that folder, and would run with Setup's rights.

; Owned by the Administrators group (an owner may always rewrite a list), administrators and SYSTEM alone, nothing
; from the parent.
!define PRIVATE_FOLDER_SD "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
; WAIT_TIMEOUT; CREATE_SUSPENDED; MOVEFILE_DELAY_UNTIL_REBOOT.
!define WAIT_TIMEOUT 258
!define CREATE_SUSPENDED 4
!define DELETE_AT_RESTART 4

; $0 = a new private folder, as its final path (links on the way followed: the copy's checks compare the copy's path
; by what it is), made under a name nobody can foresee (one made there before fails); "" when it can't be made.
Function MakePrivateFolder
  Push $1
  Push $2
  Push $3
  System::Call 'ole32::CoCreateGuid(g .r1)'
  StrCpy $1 $1 36 1
  StrCpy $2 "${PRIVATE_PARENT}\${PRIVATE_FOLDER_PREFIX}$1.tmp"
  StrCpy $3 0
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${PRIVATE_FOLDER_SD}", i 1, \
      *p .r1, p 0) i .r0'
  ${If} $0 <> 0
    ; SECURITY_ATTRIBUTES: its size, the descriptor at 8, no inheriting of handles.
    System::Call '*(i 24, i 0, p r1, i 0, i 0) p .r0'
    System::Call 'kernel32::CreateDirectoryW(w r2, p r0) i .r3'
    System::Free $0
    System::Call 'kernel32::LocalFree(p r1)'
  ${EndIf}
  StrCpy $0 ""
  ${If} $3 <> 0
    StrCpy $0 $2
    Call FinalPath
    ${IfThen} $0 == "" ${|} RMDir $2 ${|}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Copies the file $0 to the new file $1, no more of it than the $2 bytes the record gives it: read from one handle
; whose size was that of the record when opened (a file grown to a sparse terabyte is never read). $0 = 1 when the
; copy holds exactly $2 bytes, else 0.
Function CopyRecordedSize
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  StrCpy $8 0
  ; GENERIC_READ, others may read, OPEN_EXISTING.
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 1, p 0, i 3, i 0, p 0) p .r3'
  ${If} $3 <> -1
    System::Call 'kernel32::GetFileSizeEx(p r3, *l .r5) i .r6'
    ${If} $6 <> 0
    ${AndIf} $5 == $2
      ; GENERIC_WRITE, no sharing, CREATE_NEW.
      System::Call 'kernel32::CreateFileW(w r1, i 0x40000000, i 0, p 0, i 1, i 0, p 0) p .r4'
      ${If} $4 <> -1
        System::Alloc ${FINGERPRINT_CHUNK}
        Pop $7
        StrCpy $5 0
        ${Do}
          System::Call 'kernel32::ReadFile(p r3, p r7, i ${FINGERPRINT_CHUNK}, *i .r6, p 0) i .r0'
          ${If} $0 = 0
          ${OrIf} $6 = 0
            ${ExitDo}
          ${EndIf}
          System::Int64Op $5 + $6
          Pop $5
          System::Int64Op $5 > $2
          Pop $0
          ${IfThen} $0 = 1 ${|} ${ExitDo} ${|}
          System::Call 'kernel32::WriteFile(p r4, p r7, i r6, *i .r0, p 0) i .r0'
        ${LoopWhile} $0 <> 0
        System::Free $7
        System::Call 'kernel32::CloseHandle(p r4)'
        ${IfThen} $5 == $2 ${|} StrCpy $8 1 ${|}
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r3)'
  ${EndIf}
  StrCpy $0 $8
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
FunctionEnd

; $0 = 1 when the file or folder open as the handle $0 is no link (no reparse point) and, for a file, has one name,
; else 0.
Function PlainByHandle
  Push $1
  Push $2
  Push $3
  System::Alloc 52
  Pop $1
  System::Call 'kernel32::GetFileInformationByHandle(p r0, p r1) i .r2'
  StrCpy $0 0
  ${If} $2 <> 0
    ; The attributes and the number of names.
    System::Call '*$1(i .r2, i, i, i, i, i, i, i, i, i, i .r3)'
    IntOp $2 $2 & 0x410
    ${If} $2 = 0x10
      StrCpy $0 1
    ${ElseIf} $2 = 0
    ${AndIf} $3 = 1
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  System::Free $1
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0 = the number of names (hard links) of the file $0 itself (never what a reparse point there leads to); 0 when it
; can't be opened.
Function NameCount
  Push $1
  Push $2
  ; FILE_READ_ATTRIBUTES, every sharing mode, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT.
  System::Call 'kernel32::CreateFileW(w r0, i 0x80, i 7, p 0, i 3, i 0x00200000, p 0) p .r1'
  StrCpy $0 0
  ${If} $1 <> -1
    System::Alloc 52
    Pop $2
    System::Call 'kernel32::GetFileInformationByHandle(p r1, p r2) i .r0'
    ${If} $0 <> 0
      System::Call '*$2(i, i, i, i, i, i, i, i, i, i, i .r0)'
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; Deletes the file or empty folder open as the handle $0 (with DELETE access) as the handle closes, and closes it.
Function DeleteThroughHandle
  ; FileDispositionInfo
  System::Call 'kernel32::SetFileInformationByHandle(p r0, i 4, *i 1, i 4)'
  System::Call 'kernel32::CloseHandle(p r0)'
FunctionEnd

; The private folder $0 and the copy $1 in it, when gone, off the list of deletions at the next restart (Setup puts
; them there once the copy is made, the uninstaller its own copy when it ends).
Function ForgetPrivateFolder
  Push $0
  Push $1
  Push $0
  ${IfNot} ${FileExists} $1
    StrCpy $0 $1
    StrCpy $1 1
    Call PendingDeletion
  ${EndIf}
  Pop $0
  ${IfNot} ${FileExists} "$0\*.*"
    StrCpy $1 1
    Call PendingDeletion
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Copies left by a Setup ended between making its private folder and removing it (killed, a power cut) go: each
; folder of the private parent named as ours, when it is a plain folder (no link) holding nothing but a plain file of
; the uninstaller's name with one name; both judged and deleted through handles held from the judgement on (the
; folder open without delete sharing can't be renamed or replaced meanwhile). A copy still running stays.
Function RemoveLeftCopies
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  FindFirst $4 $5 "${PRIVATE_PARENT}\${PRIVATE_FOLDER_PREFIX}*.tmp"
  ${DoWhile} $5 != ""
    StrCpy $2 "${PRIVATE_PARENT}\$5"
    ; DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, others may read and write, OPEN_EXISTING,
    ; FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT.
    System::Call 'kernel32::CreateFileW(w r2, i 0x00010081, i 3, p 0, i 3, i 0x02200000, p 0) p .r3'
    ${If} $3 <> -1
      StrCpy $0 $3
      Call PlainByHandle
      ${If} $0 = 1
        ; Nothing but the copy's name in it.
        FindFirst $0 $1 "$2\*"
        ${DoWhile} $1 != ""
          ${If} $1 != "."
          ${AndIf} $1 != ".."
          ${AndIf} $1 != "${UNINSTALLER}"
            ${ExitDo}
          ${EndIf}
          FindNext $0 $1
        ${Loop}
        FindClose $0
        ${If} $1 == ""
          ; DELETE | FILE_READ_ATTRIBUTES, others may read (a running copy shares its file so), the name itself.
          StrCpy $1 "$2\${UNINSTALLER}"
          System::Call 'kernel32::CreateFileW(w r1, i 0x00010080, i 1, p 0, i 3, i 0x00200000, p 0) p .r1'
          ${If} $1 <> -1
            StrCpy $0 $1
            Call PlainByHandle
            ${If} $0 = 1
              StrCpy $0 $1
              Call DeleteThroughHandle
            ${Else}
              System::Call 'kernel32::CloseHandle(p r1)'
            ${EndIf}
          ${EndIf}
          StrCpy $0 $3
          Call DeleteThroughHandle
          StrCpy $3 -1
          StrCpy $0 $2
          StrCpy $1 "$2\${UNINSTALLER}"
          Call ForgetPrivateFolder
        ${EndIf}
      ${EndIf}
      ${If} $3 <> -1
        System::Call 'kernel32::CloseHandle(p r3)'
      ${EndIf}
    ${EndIf}
    FindNext $4 $5
  ${Loop}
  FindClose $4
  ClearErrors
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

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

; Runs the earlier install's uninstaller in place (_?= its folder: its exit code is the uninstall's), from a copy in a
; private folder once the copy is the file the record names (JudgeRecordedFile: a plain file with one name, of the
; recorded size and SHA-256), and the name it came from too. The copy stays open as judged, shared for reading alone
; (on NTFS no folder holding an open file can be renamed), until the program started from it has ended. $0 = its exit
; code. Anything else there is never run: Setup stops (exit 3), naming the file, or saying that its copy could not be
; made, checked or started as checked.
Function RunEarlierUninstaller
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  SetRegView 32
  ReadRegStr $3 HKLM "${RECORD_FILES_KEY}" "$EarlierFolder\${UNINSTALLER}"
  SetRegView 64
  ClearErrors
  ; $4 = 1 while what is there may still be the uninstaller: recorded in full, and as recorded (a plain file with one
  ; name, its size, then its SHA-256).
  StrCpy $4 0
  ${If} $3 != ""
  ${AndIf} $3 S!= "${FILE_PENDING}"
    StrCpy $0 "$EarlierFolder\${UNINSTALLER}"
    StrCpy $1 $3
    StrCpy $2 0
    Call JudgeRecordedFile
    ${IfThen} $0 == "ours" ${|} StrCpy $4 1 ${|}
  ${EndIf}
  ${If} $4 <> 1
    StrCpy $1 "$EarlierFolder\${UNINSTALLER}"
    StrCpy $0 $1
    Call NameCount
    ${If} $0 > 1
      !insertmacro ProductMessage $0 ${BOX_STOP} "$(EarlierUninstallerLinked)" ${ANSWER_OK}
    ${Else}
      !insertmacro ProductMessage $0 ${BOX_STOP} "$(EarlierUninstallerChanged)" ${ANSWER_OK}
    ${EndIf}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  Call MakePrivateFolder
  StrCpy $2 $0
  StrCpy $0 ""
  ${If} $2 != ""
    StrCpy $1 "$2\${UNINSTALLER}"
    ; The recorded size: the fingerprint's first word.
    ${WordFind} $3 " " "+1" $4
    Push $2
    StrCpy $0 "$EarlierFolder\${UNINSTALLER}"
    StrCpy $2 $4
    Call CopyRecordedSize
    Pop $2
    StrCpy $4 $0
    StrCpy $5 ""
    ${If} $4 = 1
      ; Gone at the next restart, should Setup end before it removes them: the copy, then its folder.
      System::Call 'kernel32::MoveFileExW(w r1, p 0, i ${DELETE_AT_RESTART})'
      System::Call 'kernel32::MoveFileExW(w r2, p 0, i ${DELETE_AT_RESTART})'
      ; The copy is what runs: it is checked as the record has the uninstaller, and stays open as judged.
      Push $1
      Push $2
      StrCpy $0 $1
      StrCpy $1 $3
      StrCpy $2 2
      Call JudgeRecordedFile
      StrCpy $5 $2
      Pop $2
      Pop $1
      ${IfThen} $0 != "ours" ${|} StrCpy $5 "" ${|}
    ${EndIf}
    StrCpy $0 ""
    ${If} $5 != ""
      Push $2
      StrCpy $0 '"$1" /S _?=$EarlierFolder'
      StrCpy $2 $5
      Call RunCheckedCopy
      Pop $2
      System::Call 'kernel32::CloseHandle(p r5)'
    ${EndIf}
    Delete $1
    RMDir $2
    Push $0
    StrCpy $0 $2
    Call ForgetPrivateFolder
    Pop $0
  ${EndIf}
  ${If} $0 == ""
    StrCpy $1 "$EarlierFolder\${UNINSTALLER}"
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(CheckedCopyFailed)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

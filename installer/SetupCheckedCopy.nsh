; The earlier install's uninstaller, run only as a copy Setup made and checked where no unelevated program can change
; it, from the check to the start: a file checked in the earlier folder and then started by its name could be swapped
; between the two by whoever can change that folder, and would run with Setup's rights.

; MOVEFILE_DELAY_UNTIL_REBOOT.
!define DELETE_AT_RESTART 4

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

Var EarlierUninstaller ; the earlier install's uninstaller (FindEarlierUninstaller)

; $EarlierUninstaller = the earlier install's uninstaller: UNINSTALLER_PROGRAM when its record names one, else
; UNINSTALLER (an install of a version before the uninstall launcher, whose Uninstall.exe is the uninstaller itself).
Function FindEarlierUninstaller
  Push $0
  StrCpy $EarlierUninstaller "$EarlierFolder\${UNINSTALLER_PROGRAM}"
  SetRegView 32
  ReadRegStr $0 HKLM "${RECORD_FILES_KEY}" $EarlierUninstaller
  SetRegView 64
  ClearErrors
  ${IfThen} $0 == "" ${|} StrCpy $EarlierUninstaller "$EarlierFolder\${UNINSTALLER}" ${|}
  Pop $0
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
  ReadRegStr $3 HKLM "${RECORD_FILES_KEY}" $EarlierUninstaller
  SetRegView 64
  ClearErrors
  ; $4 = 1 while what is there may still be the uninstaller: recorded in full, and as recorded (a plain file with one
  ; name, its size, then its SHA-256).
  StrCpy $4 0
  ${If} $3 != ""
  ${AndIf} $3 S!= "${FILE_PENDING}"
    StrCpy $0 $EarlierUninstaller
    StrCpy $1 $3
    StrCpy $2 0
    Call JudgeRecordedFile
    ${IfThen} $0 == "ours" ${|} StrCpy $4 1 ${|}
  ${EndIf}
  ${If} $4 <> 1
    StrCpy $1 $EarlierUninstaller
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
    StrCpy $0 $EarlierUninstaller
    StrCpy $2 $4
    Call CopyRecordedSize
    Pop $2
    StrCpy $4 $0
    StrCpy $5 ""
    ${If} $4 = 1
      ; Gone at the next restart, should Setup end before it removes them: the copy, its folder, the private folder.
      System::Call 'kernel32::MoveFileExW(w r1, p 0, i ${DELETE_AT_RESTART})'
      System::Call 'kernel32::MoveFileExW(w r2, p 0, i ${DELETE_AT_RESTART})'
      ${GetParent} $2 $0
      System::Call 'kernel32::MoveFileExW(w r0, p 0, i ${DELETE_AT_RESTART})'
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
      !ifdef TEST_PAUSES
        Call TestPauseAfterJudging
      !endif
      Push $2
      StrCpy $0 '"$1" /S _?=$EarlierFolder'
      StrCpy $2 $5
      Call RunCheckedCopy
      Pop $2
      System::Call 'kernel32::CloseHandle(p r5)'
    ${EndIf}
    Push $0
    ${GetParent} $2 $0
    Call RemovePrivateFolder
    Pop $0
  ${EndIf}
  ${If} $0 == ""
    StrCpy $1 $EarlierUninstaller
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

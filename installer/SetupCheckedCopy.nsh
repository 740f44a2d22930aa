; The earlier install's uninstaller, run only as a copy Setup made and checked where no other user can write: a file
; checked in the earlier folder and then started by its name could be swapped between the two by whoever can change
; that folder, and would run with Setup's rights.

; Administrators and SYSTEM alone, nothing from the parent (the account's temporary folder).
!define PRIVATE_FOLDER_SD "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"

; $0 = a new folder of the temporary folder that only administrators can change, made under a name nobody can
; foresee (one made there before fails), "~nsu" as NSIS names the folder of its own copy of an uninstaller, which the
; uninstaller takes for a copy of itself when the record proves it; "" when it can't be made.
Function MakePrivateFolder
  Push $1
  Push $2
  Push $3
  System::Call 'ole32::CoCreateGuid(g .r1)'
  StrCpy $1 $1 36 1
  StrCpy $0 "$TEMP\~nsu$1.tmp"
  StrCpy $3 0
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${PRIVATE_FOLDER_SD}", i 1, \
      *p .r1, p 0) i .r2'
  ${If} $2 <> 0
    ; SECURITY_ATTRIBUTES: its size, the descriptor at 8, no inheriting of handles.
    System::Call '*(i 24, i 0, p r1, i 0, i 0) p .r2'
    System::Call 'kernel32::CreateDirectoryW(w r0, p r2) i .r3'
    System::Free $2
    System::Call 'kernel32::LocalFree(p r1)'
  ${EndIf}
  ${IfThen} $3 = 0 ${|} StrCpy $0 "" ${|}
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

; The copy $1 in the private folder $2 gone, and off the list of deletions at the next restart (the uninstaller puts
; its copy there).
Function RemovePrivateCopy
  Push $0
  Push $1
  Delete $1
  StrCpy $0 $1
  StrCpy $1 1
  Call PendingDeletion
  RMDir $2
  StrCpy $0 $2
  StrCpy $1 1
  Call PendingDeletion
  Pop $1
  Pop $0
FunctionEnd

; Runs the earlier install's uninstaller in place (_?= its folder: its exit code is the uninstall's), from a copy in a
; private folder once the copy is the file the record names (JudgeRecordedFile: a plain file with one name, of the
; recorded size and SHA-256), and the name it came from too. $0 = its exit code, or -1 when it could not run.
; Anything else there is never run: Setup stops (exit 3), naming the file.
Function RunEarlierUninstaller
  Push $1
  Push $2
  Push $3
  Push $4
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
  StrCpy $0 -1
  StrCpy $2 ""
  ${If} $4 = 1
    Call MakePrivateFolder
    StrCpy $2 $0
    StrCpy $0 -1
  ${EndIf}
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
    ; The copy is what runs: it is checked as the record has the uninstaller.
    ${If} $4 = 1
      Push $1
      Push $2
      StrCpy $0 $1
      StrCpy $1 $3
      StrCpy $2 0
      Call JudgeRecordedFile
      Pop $2
      Pop $1
      ${IfThen} $0 != "ours" ${|} StrCpy $4 0 ${|}
    ${EndIf}
    StrCpy $0 -1
    ${If} $4 = 1
      ClearErrors
      ExecWait '"$1" /S _?=$EarlierFolder' $0
      ${IfThen} ${Errors} ${|} StrCpy $0 -1 ${|}
    ${EndIf}
    Call RemovePrivateCopy
  ${EndIf}
  ${If} $4 <> 1
    StrCpy $1 "$EarlierFolder\${UNINSTALLER}"
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(EarlierUninstallerChanged)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

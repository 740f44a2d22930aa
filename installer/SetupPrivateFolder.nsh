; Setup's private folders, from which it runs an earlier install's uninstaller: each made new where no unelevated
; program can rename, replace or write it (PRIVATE_PARENT), taken off the restart's deletions once gone, and those a
; Setup ended half-way left removed by the next.

; Owned by the Administrators group (an owner may always rewrite a list), administrators and SYSTEM alone, nothing
; from the parent.
!define PRIVATE_FOLDER_SD "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"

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

; Setup's private folders, from which it runs an earlier install's uninstaller: each made new where no unelevated
; program can rename, replace or write it (PRIVATE_PARENT), administrators-only, holding the copy's folder and serving
; as the started uninstaller's temporary folder (where NSIS makes its plug-in folder); taken off the restart's
; deletions once gone, and those a Setup ended half-way left removed by the next.

; Owned by the Administrators group (an owner may always rewrite a list), administrators and SYSTEM alone, nothing
; from the parent; what is made inside inherits it.
!define PRIVATE_FOLDER_SD "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
; The copy's folder inside a private folder: "~nsu" as NSIS names the folder of an uninstaller's copy of itself (an
; uninstaller takes a copy for its own only in such a folder of its temporary folder, when the record proves it).
!define COPY_FOLDER "~nsu.tmp"

; Makes the folder $0 with PRIVATE_FOLDER_SD; $0 = 1 when made (one there already fails), else 0.
Function MakeFolderForAdministrators
  Push $1
  Push $2
  Push $3
  StrCpy $2 $0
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
  StrCpy $0 $3
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0 = the folder for a copy, as its final path (links on the way followed: the copy's checks compare the copy's path
; by what it is): COPY_FOLDER in a new private folder of PRIVATE_PARENT, made under a name nobody can foresee; "" when
; they can't be made.
Function MakePrivateFolder
  Push $1
  Push $2
  System::Call 'ole32::CoCreateGuid(g .r1)'
  StrCpy $1 $1 36 1
  StrCpy $2 "${PRIVATE_PARENT}\${PRIVATE_FOLDER_PREFIX}$1.tmp"
  StrCpy $1 ""
  StrCpy $0 $2
  Call MakeFolderForAdministrators
  ${If} $0 = 1
    StrCpy $0 "$2\${COPY_FOLDER}"
    Call MakeFolderForAdministrators
    ${If} $0 = 1
      StrCpy $0 "$2\${COPY_FOLDER}"
      Call FinalPath
      StrCpy $1 $0
    ${EndIf}
    ${If} $1 == ""
      RMDir "$2\${COPY_FOLDER}"
      RMDir $2
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $2
  Pop $1
FunctionEnd

; The private folder $0's copy, copy folder and the folder itself, as far as gone, off the list of deletions at the
; next restart (Setup puts them there once the copy is made, the uninstaller its own copy when it ends). An earlier
; Setup put its copy into the private folder itself.
Function ForgetPrivateFolder
  Push $0
  Push $1
  Push $2
  StrCpy $2 $0
  ${ForEach} $1 0 3 + 1
    ${Select} $1
      ${Case} 0
        StrCpy $0 "$2\${COPY_FOLDER}\${UNINSTALLER}"
      ${Case} 1
        StrCpy $0 "$2\${COPY_FOLDER}"
      ${Case} 2
        StrCpy $0 "$2\${UNINSTALLER}"
      ${Case} 3
        StrCpy $0 $2
    ${EndSelect}
    ${IfNot} ${FileExists} $0
      Push $1
      StrCpy $1 1
      Call PendingDeletion
      Pop $1
    ${EndIf}
  ${Next}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Removes the private folder $0 (as its final path must read) with what is in it: the copy, its folder, and what the
; uninstaller run from it left in its temporary folder, each only when plainly ours (DeletePlainEntry). A copy still
; running (its file in use) keeps the whole folder: its uninstaller may still need what it unpacked there.
Function RemovePrivateFolder
  Push $0
  Push $1
  Push $2
  StrCpy $2 $0
  StrCpy $1 0
  StrCpy $0 "$2\${COPY_FOLDER}\${UNINSTALLER}"
  Call DeletePlainEntry
  StrCpy $0 "$2\${UNINSTALLER}"
  Call DeletePlainEntry
  ${IfNot} ${FileExists} "$2\${COPY_FOLDER}\${UNINSTALLER}"
  ${AndIfNot} ${FileExists} "$2\${UNINSTALLER}"
    StrCpy $0 $2
    StrCpy $1 1
    Call DeletePlainEntry
  ${EndIf}
  StrCpy $0 $2
  Call ForgetPrivateFolder
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Copies left by a Setup ended between making its private folder and removing it (killed, a power cut) go: each folder
; of the private parent named as ours, judged by what and where it is (RemovePrivateFolder). A copy Setup still held
; went with that Setup; one that runs on stays.
Function RemoveLeftCopies
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $0 "${PRIVATE_PARENT}"
  Call FinalPath
  StrCpy $1 $0
  ${If} $1 != ""
    FindFirst $2 $3 "$1\${PRIVATE_FOLDER_PREFIX}*.tmp"
    ${DoWhile} $3 != ""
      StrCpy $0 "$1\$3"
      Call RemovePrivateFolder
      FindNext $2 $3
    ${Loop}
    FindClose $2
  ${EndIf}
  ClearErrors
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

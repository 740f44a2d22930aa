; Who owns a folder and what its access list allows, for Setup and the uninstaller: read as SDDL ("O:<owner>D:<list>"),
; and given from SDDL, the owner too. Windows lets a folder's owner rewrite its list whatever the list says: a folder
; that holds our programs is the Administrators group's, and a folder Setup found gets its own owner back.

!macro DefineFolderAccess PREFIX
  ; Enables a privilege ($0, e.g. "SeRestorePrivilege") in Setup's own token; what Windows refuses stays off.
  Function ${PREFIX}EnablePrivilege
    Push $1
    Push $2
    Push $3
    ; TOKEN_ADJUST_PRIVILEGES
    System::Call 'advapi32::OpenProcessToken(p -1, i 0x20, *p .r1) i .r2'
    ${If} $2 <> 0
      ; TOKEN_PRIVILEGES: one privilege, its LUID at 4, SE_PRIVILEGE_ENABLED at 12.
      System::Call '*(i 1, i 0, i 0, i 2) p .r2'
      System::Int64Op $2 + 4
      Pop $3
      System::Call 'advapi32::LookupPrivilegeValueW(p 0, w r0, p r3) i .r3'
      ${If} $3 <> 0
        System::Call 'advapi32::AdjustTokenPrivileges(p r1, i 0, p r2, i 0, p 0, p 0)'
      ${EndIf}
      System::Free $2
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd

  ; Gives the folder $0 the owner (when the SDDL $1 names one) and the access list of $1: protected from its
  ; parent's when the SDDL says so ("D:P"), else inheriting it again. $0 = 0 when done, else Windows' error code (1 for
  ; an SDDL Windows can't read). Giving a folder back to another account takes the restore privilege.
  Function ${PREFIX}SetFolderAccess
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $0
    StrCpy $0 "SeRestorePrivilege"
    Call ${PREFIX}EnablePrivilege
    Pop $0
    StrCpy $6 1
    System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w r1, i 1, *p .r2, p 0) i .r3'
    ${If} $3 <> 0
      System::Call 'advapi32::GetSecurityDescriptorOwner(p r2, *p .r6, *i .r3)'
      System::Call 'advapi32::GetSecurityDescriptorDacl(p r2, *i .r3, *p .r4, *i .r5) i .r3'
      System::Call 'advapi32::GetSecurityDescriptorControl(p r2, *i .r5, *i .r3)'
      ; DACL_SECURITY_INFORMATION with PROTECTED_ (SE_DACL_PROTECTED) or UNPROTECTED_DACL_SECURITY_INFORMATION,
      ; and OWNER_SECURITY_INFORMATION for an owner.
      IntOp $5 $5 & 0x1000
      ${If} $5 <> 0
        StrCpy $5 0x80000004
      ${Else}
        StrCpy $5 0x20000004
      ${EndIf}
      ${If} $6 <> 0
        IntOp $5 $5 | 1
      ${EndIf}
      ; SE_FILE_OBJECT
      System::Call 'advapi32::SetNamedSecurityInfoW(w r0, i 1, i r5, p r6, p 0, p r4, p 0) i .r6'
      System::Call 'kernel32::LocalFree(p r2)'
    ${EndIf}
    StrCpy $0 $6
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
  FunctionEnd

  ; $0 = the owner and access list (SDDL) the record says the folder $0 had before Setup, to be given back, or "":
  ; none recorded, or the record says Setup made that folder (a prior owner and list there were never its own: given,
  ; values planted in the record would open Setup's folder to anyone).
  Function ${PREFIX}PriorAccess
    Push $1
    Push $2
    Push $3
    Push $4
    StrCpy $3 $0
    SetRegView 32
    ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "${RECORD_PRIOR_PERMISSIONS}"
    ${If} $4 != ""
      ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${RECORD_PRIOR_OWNER}"
      StrCpy $4 "$0$4"
    ${EndIf}
    SetRegView 64
    ClearErrors
    ${If} $4 != ""
      Call ${PREFIX}RecordedFolders
      StrCpy $2 $0
      ${DoUntil} $2 == ""
        Call ${PREFIX}NextInList
        StrCpy $0 $3
        Call ${PREFIX}SamePath
        ${IfThen} $0 = 1 ${|} StrCpy $4 "" ${|}
      ${Loop}
    ${EndIf}
    StrCpy $0 $4
    Pop $4
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd
!macroend
!insertmacro DefineFolderAccess ""
!insertmacro DefineFolderAccess "un."

; $0 = the owner ($1 = 1, OWNER_SECURITY_INFORMATION: "O:<SID>") or the access list ($1 = 4,
; DACL_SECURITY_INFORMATION: "D:...") of the folder $0 as SDDL, or "" when it can't be read.
Function FolderAccess
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 $1
  StrCpy $1 $0
  StrCpy $0 ""
  ; SE_FILE_OBJECT
  System::Call 'advapi32::GetNamedSecurityInfoW(w r1, i 1, i r4, p 0, p 0, p 0, p 0, *p .r2) i .r3'
  ${If} $3 = 0
    System::Call 'advapi32::ConvertSecurityDescriptorToStringSecurityDescriptorW(p r2, i 1, i r4, *p .r1, p 0) i .r3'
    ${If} $3 <> 0
      System::Call 'kernel32::lstrcpynW(w .r0, p r1, i ${NSIS_MAX_STRLEN})'
      System::Call 'kernel32::LocalFree(p r1)'
    ${EndIf}
    System::Call 'kernel32::LocalFree(p r2)'
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; An existing folder the record of the install in $EarlierFolder says Setup found (a half install removed by its
; record) gets its own owner and access list back; one Setup made gets nothing.
Function GiveBackPriorAccess
  Push $0
  Push $1
  StrCpy $0 $EarlierFolder
  Call PriorAccess
  StrCpy $1 $0
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$EarlierFolder\*.*"
    StrCpy $0 $EarlierFolder
    Call SetFolderAccess
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

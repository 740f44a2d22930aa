; How Setup puts what it installs: never through a link planted where a file goes, the folders it makes (and an empty
; one it installs into) with the permissions Program Files has, and each file and made folder in the install record
; before it goes in, so that a Setup stopped at any point leaves a record of all it put.

Var FoldersToMake ; the folders of $INSTDIR that Setup makes, "|" between them, the outermost first

; As Program Files has it: administrators and SYSTEM full control, users read and run, inherited below.
!define PROGRAM_FILES_DACL "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"

; $FoldersToMake = $INSTDIR and its parents that aren't there, or that only wait for the next restart to delete
; them (where an uninstaller run in place left its folder: made by Setup before).
Function FindFoldersToMake
  Push $0
  Push $1
  StrCpy $FoldersToMake ""
  StrCpy $1 $INSTDIR
  ${Do}
    ${If} ${FileExists} "$1\*.*"
      StrCpy $0 $1
      Push $1
      StrCpy $1 0
      Call PendingDeletion
      Pop $1
      ${IfThen} $0 = 0 ${|} ${ExitDo} ${|}
    ${EndIf}
    ${If} $FoldersToMake == ""
      StrCpy $FoldersToMake $1
    ${Else}
      StrCpy $FoldersToMake "$1|$FoldersToMake"
    ${EndIf}
    ${GetParent} $1 $1
  ${LoopUntil} $1 == ""
  Pop $1
  Pop $0
FunctionEnd

; Administrators and SYSTEM have full control of the folder $0, users read and run what is in it, and what goes
; below inherits that; nothing comes from its parent (on C:\ every user may change what is below).
Function GiveProgramFilesPermissions
  Push $1
  Push $2
  Push $3
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${PROGRAM_FILES_DACL}", i 1, \
      *p .r1, p 0) i .r2'
  ${If} $2 <> 0
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r2, *p .r3, *i .r2) i .r2'
    ; SE_FILE_OBJECT; DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION.
    System::Call 'advapi32::SetNamedSecurityInfoW(w r0, i 1, i 0x80000004, p 0, p 0, p r3, p 0) i .r2'
    System::Call 'kernel32::LocalFree(p r1)'
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0 = 1 when the folder $0 (a full path) is Program Files or below it, else 0.
Function InProgramFiles
  Push $1
  Push $2
  StrCpy $2 $0
  StrCpy $1 $PROGRAMFILES64
  Call IsBelow
  ${If} $0 = 0
    StrCpy $0 $2
    StrCpy $1 $PROGRAMFILES32
    Call IsBelow
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; $0 = the access list (SDDL) of the folder $0, or "" when it can't be read.
Function FolderPermissions
  Push $1
  Push $2
  Push $3
  StrCpy $1 $0
  StrCpy $0 ""
  ; SE_FILE_OBJECT, DACL_SECURITY_INFORMATION.
  System::Call 'advapi32::GetNamedSecurityInfoW(w r1, i 1, i 4, p 0, p 0, p 0, p 0, *p .r2) i .r3'
  ${If} $3 = 0
    System::Call 'advapi32::ConvertSecurityDescriptorToStringSecurityDescriptorW(p r2, i 1, i 4, *p .r1, p 0) i .r3'
    ${If} $3 <> 0
      System::Call 'kernel32::lstrcpynW(w .r0, p r1, i ${NSIS_MAX_STRLEN})'
      System::Call 'kernel32::LocalFree(p r1)'
    ${EndIf}
    System::Call 'kernel32::LocalFree(p r2)'
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Makes $INSTDIR, each folder recorded before it is made (after those the record of an install in the same place
; names). An empty folder that was there gets Program Files' permissions too, its own recorded ("PriorPermissions")
; for the uninstaller to give back. Then the folder's final path and identity, for an upgrade or the uninstaller to
; know it is still the same folder.
Function MakeInstallFolder
  Push $0
  Push $1
  Push $2
  Push $3
  SetRegView 32
  StrCpy $3 1
  ${Do}
    ReadRegStr $0 HKLM "${RECORD_FOLDERS_KEY}" $3
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    IntOp $3 $3 + 1
  ${Loop}
  StrCpy $2 $FoldersToMake
  ${DoUntil} $2 == ""
    Call NextInList
    StrCpy $0 $1
    Push $1
    StrCpy $1 1
    Call PendingDeletion
    Pop $1
    WriteRegStr HKLM "${RECORD_FOLDERS_KEY}" $3 $1
    CreateDirectory $1
    ; Its identity: the uninstaller removes a parent only while it is still the folder Setup made.
    StrCpy $0 $1
    Push $1
    Call FinalPath
    WriteRegStr HKLM "${RECORD_FOLDERS_KEY}" "$3${RECORD_IDENTITY_SUFFIX}" $1
    Pop $1
    StrCpy $0 $1
    Call InProgramFiles
    ${If} $0 = 0
      StrCpy $0 $1
      Call GiveProgramFilesPermissions
      ; What it was given, beside it: Wine keeps no permissions, its tests read them here.
      WriteRegStr HKLM "${RECORD_FOLDERS_KEY}" "$3${RECORD_PERMISSIONS_SUFFIX}" "${PROGRAM_FILES_DACL}"
    ${EndIf}
    IntOp $3 $3 + 1
  ${Loop}
  StrCpy $0 $INSTDIR
  Call InProgramFiles
  ${If} $FoldersToMake == ""
  ${AndIf} $EarlierFolder == ""
  ${AndIf} $0 = 0
    StrCpy $0 $INSTDIR
    Call FolderPermissions
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_PRIOR_PERMISSIONS}" $0
    StrCpy $0 $INSTDIR
    Call GiveProgramFilesPermissions
  ${EndIf}
  CreateDirectory $INSTDIR
  StrCpy $0 $INSTDIR
  Call FinalPath
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_FINAL_PATH}" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_FOLDER_IDENTITY}" $1
  SetRegView 64
  ClearErrors
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Clears the way for a file Setup puts at $0: what is there goes first (a hard link planted there loses its name,
; never its contents), and the path comes off the list of deletions at the next restart.
Function ClearWayFor
  Push $0
  Push $1
  Delete $0
  StrCpy $1 1
  Call PendingDeletion
  Pop $1
  Pop $0
FunctionEnd

; The file $0 that Setup is about to put, into the record as "pending": a Setup stopped before it is recorded in
; full leaves a record of it all the same.
Function RecordPending
  SetRegView 32
  WriteRegStr HKLM "${RECORD_FILES_KEY}" $0 "${FILE_PENDING}"
  SetRegView 64
FunctionEnd

; The file $0 that Setup put, into the record.
Function RecordFile
  Push $0
  Push $1
  StrCpy $1 $0
  Call FileFingerprint
  SetRegView 32
  WriteRegStr HKLM "${RECORD_FILES_KEY}" $1 $0
  SetRegView 64
  Pop $1
  Pop $0
FunctionEnd

; A file of the package into the install folder.
!macro PutFile NAME
  StrCpy $0 "$INSTDIR\${NAME}"
  Call RecordPending
  Call ClearWayFor
  File "${PROGRAMS}\${NAME}"
  Call RecordFile
!macroend

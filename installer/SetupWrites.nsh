; How Setup puts what it installs: never through a link planted where a file goes, the folders it makes (and an empty
; one it installs into) with the owner and permissions Program Files has, and each file, made folder and permissions
; step in the install record before it is done, so that a Setup stopped at any point leaves a record of all it put.

Var FoldersToMake ; the folders of $INSTDIR that Setup makes, "|" between them, the outermost first

; As Program Files has it: the Administrators group owns it (an owner may always rewrite the list), administrators
; and SYSTEM have full control, users read and run what is in it, what goes below inherits that; nothing comes from
; its parent (on C:\ every user may change what is below).
!define PROGRAM_FILES_SD "O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"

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

; $0 = 1 when the volume of the path $0 keeps access lists (FILE_PERSISTENT_ACLS), else 0: on FAT or exFAT any
; user may change any file, whatever Setup gives it.
Function KeepsPermissions
  Push $1
  Push $2
  Push $3
  System::Call 'kernel32::GetVolumePathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
  ${IfThen} $2 = 0 ${|} StrCpy $1 $0 3 ${|}
  System::Call 'kernel32::GetVolumeInformationW(w r1, p 0, i 0, p 0, p 0, *i .r3, p 0, i 0) i .r2'
  StrCpy $0 0
  ${If} $2 <> 0
    IntOp $3 $3 & 0x8
    ${IfThen} $3 <> 0 ${|} StrCpy $0 1 ${|}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Gives the folder $0 Program Files' owner and permissions (the record says so already). Where Windows refuses
; either, the install stops (exit 3) with Windows' reason: its half install goes by its record, and an existing
; folder gets its own owner and list back.
Function LockFolder
  Push $1
  Push $2
  StrCpy $2 $0
  StrCpy $1 "${PROGRAM_FILES_SD}"
  Call SetFolderAccess
  ${If} $0 <> 0
    StrCpy $1 $2
    StrCpy $2 $0
    Push $1
    Push $2
    StrCpy $EarlierFolder $INSTDIR
    Call RemoveHalfInstall
    StrCpy $EarlierFolder ""
    Pop $2
    Pop $1
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(FolderNotLocked)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; Each folder the record says Setup made whose permissions are still "pending" (set so before it was made: a Setup
; stopped before giving them leaves that) gets them now, and the note what it got: Wine keeps no owners or access
; lists, its tests read them there.
Function LockRecordedFolders
  Push $0
  Push $1
  Push $3
  SetRegView 32
  StrCpy $3 1
  ${Do}
    ReadRegStr $1 HKLM "${RECORD_FOLDERS_KEY}" $3
    ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
    ClearErrors
    ReadRegStr $0 HKLM "${RECORD_FOLDERS_KEY}" "$3${RECORD_PERMISSIONS_SUFFIX}"
    ; A Setup of an earlier build stopped half-way noted them only once given.
    ${If} ${Errors}
    ${AndIf} $EarlierState == "${STATE_INSTALLING}"
      StrCpy $0 $1
      Call InProgramFiles
      ${IfThen} $0 = 0 ${|} StrCpy $0 "${PERMISSIONS_PENDING}" ${|}
    ${EndIf}
    ${If} $0 S== "${PERMISSIONS_PENDING}"
    ${AndIf} ${FileExists} "$1\*.*"
      StrCpy $0 $1
      Call LockFolder
      SetRegView 32
      WriteRegStr HKLM "${RECORD_FOLDERS_KEY}" "$3${RECORD_PERMISSIONS_SUFFIX}" "${PROGRAM_FILES_SD}"
    ${EndIf}
    IntOp $3 $3 + 1
  ${Loop}
  SetRegView 64
  ClearErrors
  Pop $3
  Pop $1
  Pop $0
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

; Makes $INSTDIR, each folder recorded before it is made (after those the record of an install in the same place
; names), its permissions "pending" until it has Program Files'. An empty folder that was there gets them too, its
; own owner and list recorded first ("PriorOwner", "PriorPermissions") for the uninstaller to give back. Each step
; is in the record before it is done: a Setup stopped at any point and run again finishes it. Then the folder's final
; path and identity, for an upgrade or the uninstaller to know it is still the same folder.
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
    StrCpy $0 $1
    Call InProgramFiles
    ${IfThen} $0 = 0 ${|} WriteRegStr HKLM "${RECORD_FOLDERS_KEY}" "$3${RECORD_PERMISSIONS_SUFFIX}" "${PERMISSIONS_PENDING}" ${|}
    CreateDirectory $1
    ; Its identity: the uninstaller removes a parent only while it is still the folder Setup made.
    StrCpy $0 $1
    Push $1
    Call FinalPath
    WriteRegStr HKLM "${RECORD_FOLDERS_KEY}" "$3${RECORD_IDENTITY_SUFFIX}" $1
    Pop $1
    IntOp $3 $3 + 1
  ${Loop}
  Call LockRecordedFolders
  ; The install folder was there before this install (or before the Setup that stopped half-way in it): not one
  ; the record says Setup made.
  StrCpy $3 0
  StrCpy $0 $INSTDIR
  Call InProgramFiles
  ${If} $0 = 0
  ${AndIf} $FoldersToMake == ""
    ${If} $EarlierFolder == ""
      StrCpy $3 1
    ${ElseIf} $EarlierState == "${STATE_INSTALLING}"
      StrCpy $3 1
      Call RecordedFolders
      StrCpy $2 $0
      ${DoUntil} $2 == ""
        Call NextInList
        ${IfThen} $1 == $INSTDIR ${|} StrCpy $3 0 ${|}
      ${Loop}
    ${EndIf}
  ${EndIf}
  ; Its own owner and list first (once: a Setup run again finds them recorded), then "pending" until it has Program
  ; Files' and the note what it got.
  ${If} $3 = 1
    SetRegView 32
    ClearErrors
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${RECORD_PRIOR_PERMISSIONS}"
    ${If} ${Errors}
      StrCpy $0 $INSTDIR
      StrCpy $1 1
      Call FolderAccess
      WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_PRIOR_OWNER}" $0
      StrCpy $0 $INSTDIR
      StrCpy $1 4
      Call FolderAccess
      WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_PRIOR_PERMISSIONS}" $0
      WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_GIVEN_PERMISSIONS}" "${PERMISSIONS_PENDING}"
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${RECORD_GIVEN_PERMISSIONS}"
    ${If} $0 S== "${PERMISSIONS_PENDING}"
      StrCpy $0 $INSTDIR
      Call LockFolder
      SetRegView 32
      WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_GIVEN_PERMISSIONS}" "${PROGRAM_FILES_SD}"
    ${EndIf}
  ${EndIf}
  CreateDirectory $INSTDIR
  StrCpy $0 $INSTDIR
  Call FinalPath
  SetRegView 32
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

; $0 = "<size> <SHA-256 in Base64>" of the file $0, or "" when it can't be read.
Function FileFingerprint
  Push $1
  ; GENERIC_READ, others may read and delete, OPEN_EXISTING.
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 5, p 0, i 3, i 0, p 0) p .r1'
  StrCpy $0 ""
  ${If} $1 <> -1
    StrCpy $0 $1
    Call HandleFingerprint
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $1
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

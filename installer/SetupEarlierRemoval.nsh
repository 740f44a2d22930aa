; Judging and removing the earlier install found: whether its folder and files are still as its record has them, and
; its removal before this install goes into another folder (by its own uninstaller, or by its record for a half
; install).

; $0 = the path of Setup's own file number $1 (0-7) of an install in $2: the files of the folder, the module in the
; system folder, the Start menu's entries. The only names Setup removes by an earlier install's record.
Function OwnFile
  ${Select} $1
    ${Case} 0
      StrCpy $0 "$2\${PLAYER}"
    ${Case} 1
      StrCpy $0 "$2\${MODULE}"
    ${Case} 2
      StrCpy $0 "$2\Leaves.txt"
    ${Case} 3
      StrCpy $0 "$2\units.SSS"
    ${Case} 4
      StrCpy $0 "$2\Background.bmp"
    ${Case} 5
      StrCpy $0 "$2\${UNINSTALLER}"
    ${Case} 6
      StrCpy $0 "$SYSDIR\${MODULE}"
    ${Case} 7
      SetShellVarContext all
      StrCpy $0 "$SMPROGRAMS\${WALLPAPER_SHORTCUT}"
      SetShellVarContext current
    ${CaseElse}
      SetShellVarContext all
      StrCpy $0 "$SMPROGRAMS\${SETTINGS_SHORTCUT}"
      SetShellVarContext current
  ${EndSelect}
FunctionEnd

; $0 = 1 when the file $0 is as the earlier install's record has it (a plain file of the recorded size and SHA-256,
; or, with $1 = 1, one its Setup was putting when it stopped), else 0.
Function AsRecorded
  Push $2
  Push $3
  StrCpy $3 $0
  SetRegView 32
  ClearErrors
  ReadRegStr $2 HKLM "${RECORD_FILES_KEY}" $3
  SetRegView 64
  StrCpy $0 0
  ${IfNot} ${Errors}
  ${AndIf} $2 != ""
    StrCpy $0 $3
    Call PlainFile
    ${If} $0 = 1
      ${If} $2 S== "pending"
        StrCpy $0 $1
      ${Else}
        StrCpy $0 $3
        Call FileFingerprint
        ${If} $0 S== $2
          StrCpy $0 1
        ${Else}
          StrCpy $0 0
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ClearErrors
  Pop $3
  Pop $2
FunctionEnd

; At an upgrade, the earlier install's folder and the folders its Setup made must be what its record says: no link
; put in their place, the same folder (final path and identity) as when it was installed. Else Setup touches nothing.
Function CheckEarlierFolder
  ${IfThen} $EarlierFolder == "" ${|} Return ${|}
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 ""
  StrCpy $0 $EarlierFolder
  Call LinkOnPath
  ${IfThen} $0 != "" ${|} StrCpy $4 $0 ${|}
  Call RecordedFolders
  StrCpy $2 $0
  ${DoUntil} $2 == ""
    Call NextInList
    System::Call 'kernel32::GetFileAttributesW(w r1) i .r0'
    ${If} $0 <> -1
      IntOp $0 $0 & 0x400
      ${IfThen} $0 <> 0 ${|} StrCpy $4 $1 ${|}
    ${EndIf}
  ${Loop}
  SetRegView 32
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "FinalPath"
  ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "FolderIdentity"
  SetRegView 64
  ${If} $4 == ""
  ${AndIf} $2 != ""
  ${AndIf} ${FileExists} "$EarlierFolder\*.*"
    StrCpy $0 $EarlierFolder
    Call FinalPath
    ${If} $0 != $2
    ${OrIf} $1 != $3
      StrCpy $4 $EarlierFolder
    ${EndIf}
  ${EndIf}
  ${If} $4 != ""
    StrCpy $1 $4
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(EarlierFolderSwapped)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; A Setup stopped half-way in another folder: what its record names of Setup's own files goes (as it put them, or
; being put), then the folders it made when empty, an existing folder's own owner and permissions back, and its
; entry.
Function RemoveHalfInstall
  Push $2
  StrCpy $2 $EarlierFolder
  ${ForEach} $1 0 8 + 1
    Call OwnFile
    Push $1
    Push $0
    StrCpy $1 1
    Call AsRecorded
    Pop $1
    ${IfThen} $0 = 1 ${|} Delete $1 ${|}
    Pop $1
  ${Next}
  Call RecordedFolders
  StrCpy $2 $0
  ${DoUntil} $2 == ""
    Call NextInList
    RMDir $1
  ${Loop}
  Call GiveBackPriorAccess
  SetRegView 32
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetRegView 64
  Pop $2
FunctionEnd

; An earlier install in another folder goes first, settings kept, by its own uninstaller run in place (its exit
; code is the uninstall's), then the uninstaller's file and the folders its Setup made, as its record names them;
; Setup refuses to go on, naming that folder, when it can't be removed. Its uninstaller runs only when it is still the
; file the record names (a plain file of that size and SHA-256: any other program there could be anyone's), and the
; uninstall counts only when the files it should remove are gone. A half install goes by its record, a stale entry is
; only forgotten.
Function RemoveEarlierInstall
  ${If} $EarlierFolder == ""
    ${If} $StaleFolder != ""
      SetRegView 32
      DeleteRegKey HKLM "${UNINSTALL_KEY}"
      SetRegView 64
      StrCpy $StaleFolder ""
    ${EndIf}
    Return
  ${EndIf}
  StrCpy $0 $EarlierFolder
  StrCpy $1 $INSTDIR
  Call SamePath
  ${If} $0 = 1
    Return
  ${EndIf}
  ${If} $EarlierState == "installing"
    Call RemoveHalfInstall
    StrCpy $EarlierFolder ""
    Return
  ${EndIf}
  SetRegView 32
  ReadRegStr $3 HKLM "${RECORD_FILES_KEY}" "$EarlierFolder\${UNINSTALLER}"
  SetRegView 64
  ; $4 = the files the uninstall is to remove: those there as the record has them, but its own file.
  StrCpy $4 ""
  StrCpy $2 $EarlierFolder
  ${ForEach} $1 0 8 + 1
    ${IfThen} $1 = 5 ${|} ${Continue} ${|}
    Call OwnFile
    Push $1
    Push $0
    StrCpy $1 0
    Call AsRecorded
    Pop $1
    ${If} $0 = 1
      ${If} $4 == ""
        StrCpy $4 $1
      ${Else}
        StrCpy $4 "$4|$1"
      ${EndIf}
    ${EndIf}
    Pop $1
  ${Next}
  Call RecordedFolders
  StrCpy $2 $0
  StrCpy $0 -1
  ${If} ${FileExists} "$EarlierFolder\${UNINSTALLER}"
    Call RunEarlierUninstaller
  ${EndIf}
  ${If} $0 = 0
    Push $2
    StrCpy $2 $4
    ${DoUntil} $2 == ""
      Call NextInList
      ${If} ${FileExists} $1
        StrCpy $0 -1
        ${ExitDo}
      ${EndIf}
    ${Loop}
    Pop $2
  ${EndIf}
  ${If} $0 = ${EXIT_PROGRAMS_RUNNING}
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(ProgramsRunning)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_PROGRAMS_RUNNING}
    Quit
  ${ElseIf} $0 <> 0
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(EarlierNotRemoved)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  ; Run in place, an uninstaller can't delete its own file: it left it, and its folders, to the next restart.
  StrCpy $0 "$EarlierFolder\${UNINSTALLER}"
  Call FileFingerprint
  ${If} $0 == $3
    StrCpy $0 "$EarlierFolder\${UNINSTALLER}"
    Call ClearWayFor
  ${EndIf}
  ${DoUntil} $2 == ""
    Call NextInList
    RMDir $1
    ${IfNot} ${FileExists} "$1\*.*"
      StrCpy $0 $1
      StrCpy $1 1
      Call PendingDeletion
    ${EndIf}
  ${Loop}
  StrCpy $EarlierFolder ""
FunctionEnd

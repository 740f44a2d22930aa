; Judging and removing the earlier install found: whether its folder and files are still as its record has them, and
; its removal before this install goes into another folder (by its own uninstaller, or by its record for a half
; install).

; $0 = 1 when the file $0 is as the earlier install's record has it (JudgeRecordedFile: a plain file with one name at
; its own path, of the recorded size and SHA-256, or, with $1 = 1, one its Setup was putting when it stopped), else
; 0. With $2 = 1 such a file is deleted, through the handle that was judged.
Function AsRecorded
  Push $1
  Push $3
  StrCpy $3 $1
  SetRegView 32
  ReadRegStr $1 HKLM "${RECORD_FILES_KEY}" $0
  SetRegView 64
  ClearErrors
  ${If} $1 S== "${FILE_PENDING}"
  ${AndIf} $3 <> 1
    StrCpy $1 ""
  ${EndIf}
  Call JudgeRecordedFile
  ${If} $0 == "ours"
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $3
  Pop $1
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
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "${RECORD_FINAL_PATH}"
  ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "${RECORD_FOLDER_IDENTITY}"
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

; A half install in another folder (a Setup stopped while installing, an uninstall stopped part-way): what its record
; names of Setup's own files goes (as it put them, or being put), then the folders it made when empty, an existing
; folder's own owner and permissions back, and its entry.
Function RemoveHalfInstall
  Push $2
  StrCpy $2 $EarlierFolder
  Call OwnFiles
  StrCpy $2 $0
  ${DoUntil} $2 == ""
    Call NextInList
    Push $2
    StrCpy $0 $1
    StrCpy $1 1
    StrCpy $2 1
    Call AsRecorded
    Pop $2
  ${Loop}
  StrCpy $0 $EarlierFolder
  Call RemovableFolders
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
; only forgotten. Before all, what earlier runs left goes: copies in the private parent, plug-in folders.
Function RemoveEarlierInstall
  Call RemoveLeftCopies
  Call RemoveLeftPluginsFolders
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
  ${If} $EarlierState S== "${STATE_INSTALLING}"
  ${OrIf} $EarlierState S== "${STATE_UNINSTALLING}"
    Call RemoveHalfInstall
    StrCpy $EarlierFolder ""
    Return
  ${EndIf}
  Call FindEarlierUninstaller
  SetRegView 32
  ReadRegStr $3 HKLM "${RECORD_FILES_KEY}" $EarlierUninstaller
  SetRegView 64
  ; $4 = the files the uninstall is to remove: those there as the record has them, but its own file.
  StrCpy $4 ""
  StrCpy $2 $EarlierFolder
  Call OwnFiles
  StrCpy $2 $0
  ${DoUntil} $2 == ""
    Call NextInList
    ${IfThen} $1 == $EarlierUninstaller ${|} ${Continue} ${|}
    Push $2
    Push $1
    StrCpy $0 $1
    StrCpy $1 0
    StrCpy $2 0
    Call AsRecorded
    Pop $1
    Pop $2
    ${If} $0 = 1
      ${If} $4 == ""
        StrCpy $4 $1
      ${Else}
        StrCpy $4 "$4|$1"
      ${EndIf}
    ${EndIf}
  ${Loop}
  StrCpy $0 $EarlierFolder
  Call RemovableFolders
  StrCpy $2 $0
  StrCpy $0 -1
  ${If} ${FileExists} $EarlierUninstaller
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
  ${ElseIf} $0 = ${EXIT_UNINSTALL_RUNNING}
    ; The earlier uninstaller met an uninstall of that install running (one of a build before the lock, which takes
    ; a mutex of its own and not the lock Setup lends it).
    !insertmacro EarlyText $0 UninstallRunning
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    SetErrorLevel ${EXIT_UNINSTALL_RUNNING}
    Quit
  ${ElseIf} $0 <> 0
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(EarlierNotRemoved)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  ; Run in place, an uninstaller can't delete its own file: it left it, and its folders, to the next restart. Still
  ; as recorded ($3, read before the uninstall deleted the record), it goes now and off that list.
  Push $2
  StrCpy $0 $EarlierUninstaller
  StrCpy $1 $3
  StrCpy $2 1
  Call JudgeRecordedFile
  Pop $2
  ${If} $0 == "ours"
    StrCpy $0 $EarlierUninstaller
    StrCpy $1 1
    Call PendingDeletion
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

; The uninstaller: removes what the install record names and still finds as Setup put it, only for the registered
; install and only as that install's own uninstaller; any other folder it leaves untouched. Users and Windows start
; the uninstall launcher (UninstallLauncher.nsh), which starts it in place with administrator rights.

Function un.TakeSwitch
  Call un.TakeSilentChoice
  ${IfThen} $1 = 1 ${|} Return ${|}
  StrCpy $2 $0 3
  ${If} $2 S== "_?="
    Return
  ${EndIf}
  Call un.SplitSwitch
  ${If} $3 == "/PURGE"
    Call un.ChoiceValue
    StrCpy $Purge $6
  ${Else}
    Call un.RefuseSwitch
  ${EndIf}
FunctionEnd

; Refuses, touching nothing, with the early text $0 (its copy in the temporary folder goes at the next restart).
Function un.RefuseFolder
  !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
  Call un.ForgetOwnCopy
  SetErrorLevel ${EXIT_NOT_THE_INSTALL}
  Quit
FunctionEnd

; One uninstall or Setup at a time (SetupLock.nsh): the uninstaller holds the lock from its rights check to its end, its
; pages included, or ends before it reads the record, removing nothing and writing no Uninstall.log (another uninstall's
; removal would read to it as files changed since Setup put them). Run by Setup as the earlier install's uninstaller,
; it holds the lock Setup lent it.
Function un.RequireLock
  StrCpy $0 ${LOCK_UNINSTALL}
  Call un.TakeLock
  ${If} $0 = 0
    Return
  ${ElseIf} $0 = ${LOCK_UNINSTALL}
    !insertmacro EarlyText $0 AnotherUninstall
    StrCpy $1 ${EXIT_UNINSTALL_RUNNING}
  ${ElseIf} $0 = ${LOCK_SETUP}
    !insertmacro EarlyText $0 SetupRunning
    StrCpy $1 ${EXIT_SETUP_RUNNING}
  ${Else}
    !insertmacro EarlyText $0 LockHeld
    StrCpy $1 ${EXIT_LOCK_HELD}
  ${EndIf}
  !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
  Call un.ForgetOwnCopy
  SetErrorLevel $1
  Quit
FunctionEnd

Function un.onInit
  Call un.MakePluginsFolder
  SetRegView 64
  Call un.ReadSilentSwitch
  Call un.DefaultLanguage
  Call un.SpeakProductLanguage
  StrCpy $Purge 0
  StrCpy $LauncherLeft 0
  StrCpy $LauncherRecord ""
  Call un.TakeSwitches
  ; Only with administrator rights (the launcher asks for them before it starts this program), and only one uninstall
  ; or Setup at a time: the box of a run without them holds no lock.
  Call un.RequireAdmin
  Call un.RequireLock

  ; Only the registered install, by its own uninstaller: in place, or a copy of it in a "~nsu" folder of the
  ; temporary folder (NSIS's own, or the one Setup runs an earlier install's from) that is the uninstaller the record
  ; names for that folder.
  SetRegView 32
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${RECORD_INSTALL_LOCATION}"
  SetRegView 64
  ${If} $1 == ""
    !insertmacro EarlyText $0 NotInstalled
    Call un.RefuseFolder
  ${EndIf}
  StrCpy $0 $INSTDIR
  Call un.SamePath
  ${If} $0 <> 1
    !insertmacro EarlyText $0 NotTheInstall
    Call un.RefuseFolder
  ${EndIf}
  StrCpy $INSTDIR $1
  ; Nothing is touched through a folder that is no longer the install's, nor by a record that can't say what
  ; Setup put; a copy of the uninstaller proves itself ours by the record.
  Call un.RecordedFolders
  StrCpy $RecordedFolders $0
  Call un.KeepRemovableFolders
  Call un.RequireSameFolders
  Call un.RequireRecord
  StrCpy $0 $EXEDIR
  StrCpy $1 $INSTDIR
  Call un.SamePath
  ${If} $0 <> 1
    ${GetParent} $EXEDIR $0
    StrCpy $1 $TEMP
    Call un.SamePath
    ${GetFileName} $EXEDIR $1
    StrCpy $1 $1 4
    ${If} $0 = 1
    ${AndIf} $1 == "~nsu"
      ; Judged as every recorded file is (its size first): a copy proves itself only by a finished record entry.
      SetRegView 32
      ReadRegStr $1 HKLM "${RECORD_FILES_KEY}" "$INSTDIR\${UNINSTALLER_PROGRAM}"
      SetRegView 64
      ClearErrors
      StrCpy $0 ""
      ${If} $1 != ""
      ${AndIf} $1 S!= "${FILE_PENDING}"
        ; Where it really is: a temporary folder behind a folder link (moved to another drive) is no swap.
        Push $1
        StrCpy $0 $EXEDIR
        Call un.FinalPath
        Pop $1
        ${If} $0 != ""
          StrCpy $0 "$0\$EXEFILE"
          Push $2
          StrCpy $2 0
          Call un.JudgeRecordedFile
          Pop $2
        ${EndIf}
        ${IfThen} $0 != "ours" ${|} StrCpy $0 "" ${|}
      ${EndIf}
    ${Else}
      StrCpy $0 ""
    ${EndIf}
    ${If} $0 == ""
      !insertmacro EarlyText $0 NotItsOwn
      Call un.RefuseFolder
    ${EndIf}
  ${EndIf}
FunctionEnd

; The user's desktop picture, when the wallpaper's own still shows because the player could not put it back.
Function un.RestoreSavedDesktop
  ClearErrors
  ReadRegStr $0 HKCU "${SAVED_DESKTOP_KEY}" "WallPaper"
  ${If} ${Errors}
    ClearErrors
    Return
  ${EndIf}
  ReadRegStr $2 HKCU "${SAVED_DESKTOP_KEY}" "WallpaperStyle"
  Push $0
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "Wallpaper"
  StrCpy $1 "$INSTDIR\Background.bmp"
  Call un.SamePath
  StrCpy $1 $0
  Pop $0
  ${If} $1 = 1
    ${If} $2 != ""
      WriteRegStr HKCU "${DESKTOP_KEY}" "WallpaperStyle" $2
    ${EndIf}
    ; SPI_SETDESKWALLPAPER, written and announced.
    System::Call 'user32::SystemParametersInfoW(i 20, i 0, w r0, i 3)'
  ${EndIf}
  ClearErrors
FunctionEnd

; What the install shares with Windows and the user's profile (the files among it are in the record).
Function un.RemoveSharedState
  ; The user's screensaver and log-on start, when they are ours. The screensaver may be named in any spelling: a
  ; short (8.3) one is known only while the module is there.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  StrCpy $1 "$SYSDIR\${MODULE}"
  Call un.SamePath
  ${If} $0 = 1
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    System::Call 'user32::SystemParametersInfoW(i 17, i 0, p 0, i 3)'
  ${EndIf}

  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  !insertmacro RunCommandFor $1 $INSTDIR
  ${If} $0 == $1
  ${OrIf} $0 == ""
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}

  DeleteRegValue HKLM "${SETTINGS_KEY}" "${SETTING_AppPath}"

  ; The logs (the player's, and the module's after a crash) are no settings: they go with the programs. They lie in
  ; the system folder unless the maker's key moves them. Each goes only as a plain file of its own within that folder
  ; as it really is (un.DeletePlainEntry): what a link under a log's name leads to stays.
  ReadRegStr $0 HKLM "${MAKER_KEY}" "${MAKER_SETTING_LogsRootDir}"
  ; Policy tools write the folder as REG_EXPAND_SZ, which the programs expand: ReadRegStr gives it as written.
  ExpandEnvStrings $0 $0
  ${If} $0 == ""
    StrCpy $0 $SYSDIR
  ${EndIf}
  Call un.FinalPath
  ${If} $0 != ""
    StrCpy $2 $0
    StrCpy $1 0
    StrCpy $0 "$2\Velmora.log"
    Call un.DeletePlainEntry
    StrCpy $0 "$2\Velmora Settings.log"
    Call un.DeletePlainEntry
    ; A run beside a running one writes a numbered log (Velmora-2.log, up to -9).
    StrCpy $3 2
    ${Do}
      StrCpy $0 "$2\Velmora-$3.log"
      Call un.DeletePlainEntry
      StrCpy $0 "$2\Velmora Settings-$3.log"
      Call un.DeletePlainEntry
      IntOp $3 $3 + 1
    ${LoopUntil} $3 > 9
  ${EndIf}

  ; The user's side: the crash report's day, the desktop the wallpaper kept, the notes of unfinished logs and the
  ; video memory the player noted.
  Call un.RestoreSavedDesktop
  DeleteRegValue HKCU "${SETTINGS_KEY}" "${SETTING_LastErrorReportTime}"
  DeleteRegKey HKCU "${SAVED_DESKTOP_KEY}"
  DeleteRegKey HKCU "${UNFINISHED_LOGS_KEY}"
  DeleteRegKey HKCU "${DISPLAY_FACTS_KEY}"
  !insertmacro DeleteKeyIfEmpty HKCU "${SETTINGS_KEY}"
  !insertmacro DeleteKeyIfEmpty HKCU "${MAKER_KEY}\Wallpaper"
  !insertmacro DeleteKeyIfEmpty HKCU "${MAKER_KEY}"

  ; Purged, the settings go, and the statistics identity the programs share with the maker's others.
  ${If} $Purge = 1
    DeleteRegKey HKLM "${SETTINGS_KEY}"
    DeleteRegValue HKLM "${MAKER_KEY}" "${MAKER_SETTING_ClientGuid}"
  ${EndIf}
  !insertmacro DeleteKeyIfEmpty HKLM "${SETTINGS_KEY}"
  !insertmacro DeleteKeyIfEmpty HKLM "${MAKER_KEY}"
FunctionEnd

; NSIS's copy of the uninstaller goes at the next restart, with the folder NSIS made for it.
Function un.ForgetOwnCopy
  Push $0
  ${GetFileName} $EXEDIR $0
  StrCpy $0 $0 4
  ${If} $0 == "~nsu"
    Delete /REBOOTOK $EXEPATH
    RMDir /REBOOTOK $EXEDIR
  ${EndIf}
  Pop $0
FunctionEnd

; The running file $0 of this install (the uninstaller's own, run in place, or the launcher waiting for it) moved,
; where Windows lets it be, into the plug-in folder (Program Files', which only administrators change, never the
; account's %TEMP%; NSIS deletes it as the uninstaller ends, else at the next restart); where it can't be (another
; drive, which would copy it and leave it; a handle on it that doesn't share deletion, NSIS's own on its file among
; them; Wine refuses any), it goes at the next restart, and $3 = 1: the folders Setup made go then too.
Function un.MoveRunningFileAside
  Push $1
  Push $2
  StrCpy $2 0
  StrLen $1 "$PROGRAMFILES64\${PLUGINS_FOLDER_PREFIX}"
  StrCpy $1 $PLUGINSDIR $1
  ${If} $1 == "$PROGRAMFILES64\${PLUGINS_FOLDER_PREFIX}"
    ${GetFileName} $0 $1
    StrCpy $1 "$PLUGINSDIR\$1"
    ; No MOVEFILE_COPY_ALLOWED: a move within the drive, or none.
    System::Call 'kernel32::MoveFileExW(w r0, w r1, i 0) i .r2'
  ${EndIf}
  ${If} $2 = 0
    Delete /REBOOTOK $0
    StrCpy $3 1
  ${Else}
    Delete /REBOOTOK $1
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; The uninstall launcher, the uninstaller's own file and the folders Setup made, the innermost first, when they hold
; nothing else. Run in place (_?=), its own file is running, and so is the launcher that started it
; (un.MoveRunningFileAside); run as a copy (Setup's), the launcher goes as the record's other files went, judged and
; deleted through one handle.
Function un.RemoveSelf
  StrCpy $3 0
  StrCpy $0 $EXEDIR
  StrCpy $1 $INSTDIR
  Call un.SamePath
  ${If} $0 = 1
    StrCpy $0 $EXEPATH
    Call un.MoveRunningFileAside
    ${If} $LauncherLeft = 1
      StrCpy $0 "$INSTDIR\${UNINSTALLER}"
      Call un.MoveRunningFileAside
    ${EndIf}
  ${Else}
    Call un.ForgetOwnCopy
    ${If} $LauncherLeft = 1
      StrCpy $0 "$INSTDIR\${UNINSTALLER}"
      StrCpy $1 $LauncherRecord
      StrCpy $2 1
      Call un.JudgeRecordedFile
    ${EndIf}
  ${EndIf}
  StrCpy $2 $RecordedFolders
  ${DoUntil} $2 == ""
    Call un.NextInList
    ${If} $3 = 1
      RMDir /REBOOTOK $1
    ${Else}
      RMDir $1
    ${EndIf}
  ${Loop}
FunctionEnd

; Whether the settings stay, asked on a page of the uninstaller's own (in the product's language, buttons and all)
; when the command line didn't say. Silent, they stay.
Function un.KeepSettingsPage
  ${If} $Purge = 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(KeepTitle)" "$(KeepSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "$(KeepSettings)"
  Pop $0
  ${NSD_CreateRadioButton} 0 30u 100% 12u "$(KeepOption)"
  Pop $KeepBox
  ${NSD_CreateRadioButton} 0 46u 100% 12u "$(RemoveOption)"
  Pop $0
  ${NSD_Check} $KeepBox
  nsDialogs::Show
FunctionEnd

Function un.KeepSettingsPageLeave
  ${NSD_GetState} $KeepBox $0
  ${If} $0 = ${BST_CHECKED}
    StrCpy $Purge 0
  ${Else}
    StrCpy $Purge 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.WaitForProgramsToClose
  ; The journal: an uninstall stopped part-way is a half install, finished by the uninstaller or Setup run again.
  SetRegView 32
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_STATE}" "${STATE_UNINSTALLING}"
  SetRegView 64
  Call un.RemoveSharedState
  Call un.RemoveRecordedFiles
  SetRegView 32
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetRegView 64
  Call un.RemoveSelf
  Call un.GiveBackPriorPermissions
SectionEnd

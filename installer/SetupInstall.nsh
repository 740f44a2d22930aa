; Setup itself: its start (the command line, the defaults an earlier install gives), its language and options
; pages, and what it writes.

; Each switch of Setup's command line; any other ends Setup with EXIT_BAD_SWITCH.
Function TakeSwitch
  ${If} $0 S== "/NCRC"
    Return
  ${EndIf}
  Call TakeSilentChoice
  ${IfThen} $1 = 1 ${|} Return ${|}
  StrCpy $2 $0 3
  ${If} $2 S== "/D="
    ${If} $FolderGiven = 1
      !insertmacro EarlyText $1 SecondFolder
      !insertmacro ProductMessage $1 ${BOX_STOP} $1 ${ANSWER_OK}
      SetErrorLevel ${EXIT_BAD_SWITCH}
      Quit
    ${EndIf}
    StrCpy $RequestedFolder $0 "" 3
    ; Quotes round the folder alone (/D="C:\Some Folder") are no part of its name.
    StrCpy $2 $RequestedFolder 1
    StrCpy $3 $RequestedFolder 1 -1
    ${If} $2 == '"'
    ${AndIf} $3 == '"'
      StrCpy $RequestedFolder $RequestedFolder -1 1
    ${EndIf}
    ; Unquoted, the folder takes the rest of the line: a switch after it, bare or quoted, would become part of its
    ; name (no folder's name holds a quote).
    ${WordReplace} $RequestedFolder "$\t" " " "+" $2
    ${WordReplace} $2 ' "/' " /" "+" $2
    ClearErrors
    ${WordFind} $2 " /D=" "E*" $3
    ${IfNot} ${Errors}
      !insertmacro EarlyText $1 SecondFolder
      !insertmacro ProductMessage $1 ${BOX_STOP} $1 ${ANSWER_OK}
      SetErrorLevel ${EXIT_BAD_SWITCH}
      Quit
    ${EndIf}
    ClearErrors
    ${WordFind} $2 " /" "E*" $3
    ${IfNot} ${Errors}
      !insertmacro EarlyText $1 SwitchAfterFolder
      !insertmacro ProductMessage $1 ${BOX_STOP} $1 ${ANSWER_OK}
      SetErrorLevel ${EXIT_BAD_SWITCH}
      Quit
    ${EndIf}
    ClearErrors
    StrCpy $FolderGiven 1
    Return
  ${EndIf}
  Call SplitSwitch
  ${If} $3 == "/LANG"
    ${If} $5 = 1
    ${AndIf} $4 == "en"
      StrCpy $ProductLanguage "en"
    ${ElseIf} $5 = 1
    ${AndIf} $4 == "de"
      StrCpy $ProductLanguage "de"
    ${ElseIf} $5 = 1
    ${AndIf} $4 == "fr"
      StrCpy $ProductLanguage "fr"
    ${ElseIf} $5 = 1
    ${AndIf} $4 == "ru"
      StrCpy $ProductLanguage "ru"
    ${Else}
      !insertmacro EarlyText $0 UnknownLanguage
      !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
      SetErrorLevel ${EXIT_BAD_SWITCH}
      Quit
    ${EndIf}
    ; The message boxes of the switches after it speak it already.
    Call SpeakProductLanguage
  ${ElseIf} $3 == "/SCREENSAVER"
    Call ChoiceValue
    StrCpy $MakeCurrent $6
  ${ElseIf} $3 == "/AUTOSTART"
    Call ChoiceValue
    StrCpy $AutoStart $6
  ${ElseIf} $3 == "/SETTINGS"
    Call ChoiceValue
    StrCpy $OpenSettings $6
  ${Else}
    Call RefuseSwitch
  ${EndIf}
FunctionEnd

; One Setup or uninstall at a time (SetupLock.nsh): Setup holds the lock from here to its end, or says which program
; runs and ends, changing nothing.
Function RequireLock
  StrCpy $0 ${LOCK_SETUP}
  Call TakeLock
  ${If} $0 = 0
    Return
  ${ElseIf} $0 = ${LOCK_SETUP}
    !insertmacro EarlyText $0 AnotherSetup
    StrCpy $1 ${EXIT_SETUP_RUNNING}
  ${ElseIf} $0 = ${LOCK_UNINSTALL}
    !insertmacro EarlyText $0 UninstallRunning
    StrCpy $1 ${EXIT_UNINSTALL_RUNNING}
  ${Else}
    !insertmacro EarlyText $0 LockHeld
    StrCpy $1 ${EXIT_LOCK_HELD}
  ${EndIf}
  !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
  SetErrorLevel $1
  Quit
FunctionEnd

Function .onInit
  Call MakePluginsFolder
  SetRegView 64
  Call ReadSilentSwitch
  Call DefaultLanguage
  Call SpeakProductLanguage
  Call RequireAdmin
  Call RequireLock

  Call FindEarlierInstall

  StrCpy $MakeCurrent ""
  StrCpy $AutoStart ""
  StrCpy $OpenSettings ""
  StrCpy $FolderGiven 0
  Call TakeSwitches
  Call SpeakProductLanguage

  ; Our own install whose record is damaged is never taken for another program's, nor left behind unrecorded.
  ${If} $DamagedRecord != ""
    !insertmacro EarlyText $0 RecordDamaged
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}

  ; The command line's folder as given (NSIS drops one it dislikes, and a quoted one): the checks before the
  ; install refuse it when they must. Without one, an upgrade goes where the earlier install is; an entry whose
  ; folder holds another program's files is offered too, for the checks to refuse it by name.
  ${If} $FolderGiven = 1
    StrCpy $INSTDIR $RequestedFolder
  ${ElseIf} $EarlierFolder != ""
    StrCpy $INSTDIR $EarlierFolder
  ${ElseIf} $StaleFolder != ""
  ${AndIf} ${FileExists} "$StaleFolder\*.*"
    StrCpy $INSTDIR $StaleFolder
  ${EndIf}

  ${If} $EarlierVersion != ""
    ${VersionCompare} "${VERSION}" $EarlierVersion $0
    ${If} $0 = 2
      !insertmacro EarlyText $0 Downgrade
      !insertmacro ProductMessage $0 ${BOX_ASK} $0 ${ANSWER_NO}
      ${If} $0 <> ${ANSWER_YES}
        SetErrorLevel ${EXIT_DOWNGRADE_DECLINED}
        Quit
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ; Our screensaver becomes the current one unless the user chose another (named in any spelling).
  ${If} $MakeCurrent == ""
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    StrCpy $1 "$SYSDIR\${MODULE}"
    ${If} $0 == ""
      StrCpy $MakeCurrent 1
    ${Else}
      Call SamePath
      StrCpy $MakeCurrent $0
    ${EndIf}
  ${EndIf}
  ; The log-on start stays as it is: on when it starts our player, here, from the earlier install, or from an
  ; install that is gone (it follows the new one).
  ${If} $AutoStart == ""
    StrCpy $AutoStart 0
    ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    !insertmacro RunCommandFor $1 $INSTDIR
    !insertmacro RunCommandFor $2 $EarlierFolder
    ${If} $0 == $1
    ${OrIf} $0 == $2
      StrCpy $AutoStart 1
    ${Else}
      Call GoneLogOnStart
      StrCpy $AutoStart $0
    ${EndIf}
  ${EndIf}
  ${If} $OpenSettings == ""
    ${If} ${Silent}
      StrCpy $OpenSettings 0
    ${Else}
      StrCpy $OpenSettings 1
    ${EndIf}
  ${EndIf}
FunctionEnd

Function LanguagePage
  !insertmacro MUI_HEADER_TEXT "$(LanguageTitle)" "$(LanguageSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "$(LanguageLabel)"
  Pop $0
  ${NSD_CreateDropList} 0 26u 60% 80u ""
  Pop $LanguageList
  ${NSD_CB_AddString} $LanguageList "English"
  ${NSD_CB_AddString} $LanguageList "Deutsch"
  ${NSD_CB_AddString} $LanguageList "Français"
  ${NSD_CB_AddString} $LanguageList "Русский"
  ${Select} $ProductLanguage
    ${Case} "de"
      ${NSD_CB_SelectString} $LanguageList "Deutsch"
    ${Case} "fr"
      ${NSD_CB_SelectString} $LanguageList "Français"
    ${Case} "ru"
      ${NSD_CB_SelectString} $LanguageList "Русский"
    ${CaseElse}
      ${NSD_CB_SelectString} $LanguageList "English"
  ${EndSelect}
  ; Back keeps the choice as Next does.
  GetFunctionAddress $0 LanguagePageLeave
  nsDialogs::OnBack $0
  nsDialogs::Show
FunctionEnd

Function LanguagePageLeave
  ${NSD_GetText} $LanguageList $0
  ${Select} $0
    ${Case} "Deutsch"
      StrCpy $ProductLanguage "de"
    ${Case} "Français"
      StrCpy $ProductLanguage "fr"
    ${Case} "Русский"
      StrCpy $ProductLanguage "ru"
    ${CaseElse}
      StrCpy $ProductLanguage "en"
  ${EndSelect}
FunctionEnd

Function OptionsPage
  !insertmacro MUI_HEADER_TEXT "$(OptionsTitle)" "$(OptionsSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "$(MakeCurrentBox)"
  Pop $CurrentBox
  ${NSD_SetState} $CurrentBox $MakeCurrent
  ${NSD_CreateCheckbox} 0 18u 100% 12u "$(AutoStartBox)"
  Pop $AutoStartBox
  ${NSD_SetState} $AutoStartBox $AutoStart
  ${NSD_CreateCheckbox} 0 36u 100% 12u "$(SettingsBox)"
  Pop $SettingsBox
  ${NSD_SetState} $SettingsBox $OpenSettings
  GetFunctionAddress $0 OptionsPageLeave
  nsDialogs::OnBack $0
  nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $CurrentBox $MakeCurrent
  ${NSD_GetState} $AutoStartBox $AutoStart
  ${NSD_GetState} $SettingsBox $OpenSettings
FunctionEnd

; $0 = 1 when the log-on start $0 starts our player from a folder where it is no more, else 0.
Function GoneLogOnStart
  Push $1
  Push $2
  Push $3
  StrCpy $1 $0
  StrCpy $0 0
  ; '"<folder>\<player>" /w'
  StrLen $3 '\${PLAYER}" /w'
  IntOp $3 0 - $3
  StrCpy $3 $1 "" $3
  StrCpy $2 $1 1
  ${If} $2 == '"'
  ${AndIf} $3 == '\${PLAYER}" /w'
    StrCpy $1 $1 -4 1
    ${IfNot} ${FileExists} $1
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Before anything is written: a folder that can take the programs, an earlier install still where its record says,
; none of ours running, and the earlier install in another folder gone.
Function CheckBeforeInstall
  Call CheckInstallFolder
  ${If} $0 != ""
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  ; A drive that keeps no permissions (FAT, exFAT) would let any user change the programs every user runs.
  StrCpy $0 $INSTDIR
  Call KeepsPermissions
  ${If} $0 = 0
    StrCpy $1 $INSTDIR
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(FolderNoPermissions)" ${ANSWER_OK}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  Call CheckEarlierFolder
  Call WaitForProgramsToClose
  Call RemoveEarlierInstall
FunctionEnd

; The journal's start, before anything is put: the uninstall entry with the state "installing", so that a Setup
; stopped at any point is known as ours when run again, and its record (each file "pending" before it goes in) says
; what it put. An entry of another kind goes; an install in the same place keeps its record, each file's entry
; written anew as the file goes in.
Function WriteEntry
  SetRegView 32
  ${If} $EarlierFolder == ""
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_STATE}" "${STATE_INSTALLING}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_INSTALL_LOCATION}" $INSTDIR
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${PLAYER}",0'
  ; Both run the uninstall launcher, which NSIS never copies: it runs the uninstaller in place, with administrator
  ; rights, and ends with the uninstall's own exit code (UninstallLauncher.nsh).
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SetRegView 64
FunctionEnd

Section "Install"
  ; The pre-function of the progress page runs in interactive installs only; the checks see the folder as the
  ; command line named it.
  ${If} ${Silent}
    StrCpy $TypedFolder $INSTDIR
    ${IfThen} $FolderGiven = 1 ${|} StrCpy $TypedFolder $RequestedFolder ${|}
    Call CheckBeforeInstall
  ${EndIf}

  Call FindFoldersToMake
  Call WriteEntry
  Call MakeInstallFolder
  SetOverwrite on
  SetOutPath $INSTDIR
  !insertmacro PutPackageFiles
  StrCpy $0 "$INSTDIR\${UNINSTALLER_PROGRAM}"
  Call RecordPending
  Call ClearWayFor
  ; A file Windows keeps (a running program's) stays what it was: never recorded as the uninstaller, nor the install
  ; said to be done.
  ClearErrors
  WriteUninstaller $0
  ${If} ${Errors}
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(FileNotWritten)" ${ANSWER_OK}
    SetErrorLevel 2
    Abort
  ${EndIf}
  Call RecordFile
  StrCpy $0 "$INSTDIR\${UNINSTALLER}"
  Call RecordPending
  Call ClearWayFor
  File "/oname=${UNINSTALLER}" "${LAUNCHER}"
  Call RecordFile
  ; Windows lists the screensavers of the system folder; the player starts its settings from there.
  StrCpy $0 "$SYSDIR\${MODULE}"
  Call RecordPending
  Call ClearWayFor
  ClearErrors
  CopyFiles /SILENT "$INSTDIR\${MODULE}" $0
  ${If} ${Errors}
    !insertmacro ProductMessage $0 ${BOX_STOP} "$(SystemCopyFailed)" ${ANSWER_OK}
    SetErrorLevel 2
    Abort
  ${EndIf}
  Call RecordFile

  ; The Start menu of all users starts the wallpaper and the settings (the working folder is the output path).
  SetShellVarContext all
  StrCpy $0 "$SMPROGRAMS\${WALLPAPER_SHORTCUT}"
  Call RecordPending
  Call ClearWayFor
  CreateShortcut $0 "$INSTDIR\${PLAYER}" "/w" "$INSTDIR\${PLAYER}" 0
  Call RecordFile
  StrCpy $0 "$SMPROGRAMS\${SETTINGS_SHORTCUT}"
  Call RecordPending
  Call ClearWayFor
  CreateShortcut $0 "$SYSDIR\${MODULE}" "/c" "$SYSDIR\${MODULE}" 0
  Call RecordFile
  SetShellVarContext current

  SetRegView 64
  WriteRegStr HKLM "${SETTINGS_KEY}" "${SETTING_AppPath}" $INSTDIR
  WriteRegStr HKLM "${SETTINGS_KEY}" "${SETTING_Language}" "3: $ProductLanguage"
  SetRegView 32
  ${GetSize} $INSTDIR "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  SetRegView 64

  ${If} $MakeCurrent = 1
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${MODULE}"
    ; SPI_SETSCREENSAVEACTIVE, written and announced.
    System::Call 'user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)'
  ${EndIf}
  !insertmacro RunCommandFor $0 $INSTDIR
  ReadRegStr $1 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $AutoStart = 1
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" $0
  ${ElseIf} $1 == $0
    ; Off is an empty value, as the player and the settings dialog write it; another program's command stays.
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" ""
  ${Else}
    ; Chosen off, the log-on start of an install that is gone goes.
    StrCpy $0 $1
    Call GoneLogOnStart
    ${IfThen} $0 = 1 ${|} DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}" ${|}
  ${EndIf}

  ; The journal's end: the install is whole.
  SetRegView 32
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${RECORD_STATE}" "${STATE_INSTALLED}"
  SetRegView 64
SectionEnd

; Cancelling asks first, in Setup's language (MUI's question has Windows' buttons).
Function ConfirmCancel
  !insertmacro ProductMessage $0 ${BOX_WARN_ASK} "$(QuitSetup)" ${ANSWER_YES}
  ${IfThen} $0 <> ${ANSWER_YES} ${|} Abort ${|}
  SetErrorLevel ${EXIT_CANCELLED}
FunctionEnd

Function .onInstSuccess
  ${If} $OpenSettings = 1
    Exec '"$SYSDIR\${MODULE}" /c'
  ${EndIf}
FunctionEnd

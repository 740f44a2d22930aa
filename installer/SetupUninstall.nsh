; The uninstaller: removes its folder's files, and what the install shares with Windows only when the registered
; install is its own folder, so that an orphaned copy elsewhere never breaks the live one.

Function un.TakeSwitch
  ${If} $0 S== "/S"
    Return
  ${EndIf}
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

Function un.onInit
  SetRegView 64
  Call un.DefaultLanguage
  Call un.SpeakProductLanguage
  Call un.RequireAdmin
  StrCpy $Purge 0
  Call un.ReadSwitches

  ; The registered install: the uninstall entry's folder, else the one the programs look in.
  SetRegView 32
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  SetRegView 64
  ${If} $1 == ""
    ReadRegStr $1 HKLM "${SETTINGS_KEY}" "${SETTING_AppPath}"
  ${EndIf}
  StrCpy $0 $INSTDIR
  Call un.SamePath
  StrCpy $OwnsSharedState $0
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

; What the install shares with Windows and the user's profile.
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
  Delete "$SYSDIR\${MODULE}"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${WALLPAPER_SHORTCUT}"
  Delete "$SMPROGRAMS\${SETTINGS_SHORTCUT}"
  SetShellVarContext current

  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  !insertmacro RunCommandFor $1 $INSTDIR
  ${If} $0 == $1
  ${OrIf} $0 == ""
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}

  SetRegView 32
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetRegView 64
  DeleteRegValue HKLM "${SETTINGS_KEY}" "${SETTING_AppPath}"

  ; The logs (the player's, and the module's after a crash) are no settings: they go with the programs. They lie in
  ; the system folder unless the maker's key moves them.
  ReadRegStr $0 HKLM "${MAKER_KEY}" "LogsRootDir"
  ${If} $0 == ""
    StrCpy $0 $SYSDIR
  ${EndIf}
  Delete "$0\Velmora.log"
  Delete "$0\Velmora Settings.log"

  ; The user's side: the crash report's day and the desktop the wallpaper kept.
  Call un.RestoreSavedDesktop
  DeleteRegValue HKCU "${SETTINGS_KEY}" "LastErrorReportTime"
  DeleteRegKey HKCU "${SAVED_DESKTOP_KEY}"
  !insertmacro DeleteKeyIfEmpty HKCU "${SETTINGS_KEY}"
  !insertmacro DeleteKeyIfEmpty HKCU "${MAKER_KEY}\Wallpaper"
  !insertmacro DeleteKeyIfEmpty HKCU "${MAKER_KEY}"

  ${If} $Purge = 1
    DeleteRegKey HKLM "${SETTINGS_KEY}"
  ${EndIf}
  !insertmacro DeleteKeyIfEmpty HKLM "${SETTINGS_KEY}"
  !insertmacro DeleteKeyIfEmpty HKLM "${MAKER_KEY}"
FunctionEnd

; The uninstaller's own file. Run in place (_?=), Windows keeps a running program's file: Windows lets it be moved
; into the temporary folder, to go at the next restart; where it can't be moved (Wine refuses), it and its folder go
; at the next restart. NSIS's copy in the temporary folder goes at the next restart too, with the folder NSIS made
; for it.
Function un.RemoveSelf
  StrCpy $0 $EXEDIR
  StrCpy $1 $INSTDIR
  Call un.SamePath
  ${If} $0 = 1
    GetTempFileName $1
    Delete $1
    ClearErrors
    Rename "$INSTDIR\${UNINSTALLER}" $1
    ${If} ${Errors}
      Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}"
      RMDir /REBOOTOK $INSTDIR
    ${Else}
      Delete /REBOOTOK $1
    ${EndIf}
  ${Else}
    Delete "$INSTDIR\${UNINSTALLER}"
    ${GetFileName} $EXEDIR $0
    StrCpy $0 $0 4
    ${If} $0 == "~nsu"
      Delete /REBOOTOK $EXEPATH
      RMDir /REBOOTOK $EXEDIR
    ${EndIf}
  ${EndIf}
  ; Only what Setup put there went: the user's own files keep the folder.
  RMDir $INSTDIR
FunctionEnd

Section "Uninstall"
  Call un.WaitForProgramsToClose
  ${If} $OwnsSharedState = 1
  ${AndIf} $Purge = 0
    MessageBox MB_YESNO|MB_ICONQUESTION "$(KeepSettings)" /SD IDYES IDYES +2
    StrCpy $Purge 1
  ${EndIf}

  Delete "$INSTDIR\${PLAYER}"
  Delete "$INSTDIR\${MODULE}"
  Delete "$INSTDIR\Leaves.txt"
  Delete "$INSTDIR\units.SSS"
  Delete "$INSTDIR\Background.bmp"
  ${If} $OwnsSharedState = 1
    Call un.RemoveSharedState
  ${EndIf}
  Call un.RemoveSelf
SectionEnd

; The Windows Setup of the player and the screensaver module: installs, upgrades and uninstalls both.
;   makensis -DVERSION=1.1.0.7 -DPROGRAMS=<folder of the built programs> -DICON=<.ico> -DOUTFILE=<Setup.exe> \
;       -DSETTING_NAMES=<the build's SettingNames.nsh> VelmoraSetup.nsi
; Silent use: Setup.exe /S [/LANG=en|de|fr|ru] [/SCREENSAVER[=0]] [/AUTOSTART[=0]] [/SETTINGS] [/D=folder]
;             Uninstall.exe /S [/PURGE]
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef VERSION | PROGRAMS | ICON | OUTFILE | SETTING_NAMES
  !error "define VERSION, PROGRAMS, ICON, OUTFILE and SETTING_NAMES"
!endif
; The value names the programs read: RUN_VALUE and SETTING_<name>.
!include "${SETTING_NAMES}"

!define APP "Velmora 3D Screensaver"
!define PUBLISHER "Quorlin"
!define PLAYER "${APP}.exe"
!define MODULE "${APP}.scr"
!define UNINSTALLER "Uninstall.exe"
!define SETTINGS_KEY "Software\Quorlin\${APP}"
!define MAKER_KEY "Software\Quorlin"
; The programs read this entry's "InstallLocation" in the 32-bit view, where installers of 32-bit
; programs write it; Windows' list of programs shows both views.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}_is1"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define DESKTOP_KEY "Control Panel\Desktop"
; The longest name Setup puts into the folder, with its backslash: paths stay within MAX_PATH (259 characters),
; as the programs' file calls need.
!define LONGEST_NAME_LENGTH 27

; Exit codes besides NSIS's own (1: cancelled by the user, 2: aborted).
!define EXIT_FOLDER_REFUSED 3
!define EXIT_PROGRAMS_RUNNING 4
!define EXIT_NOT_ADMIN 5

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
BrandingText "${PUBLISHER} ${APP} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Var ProductLanguage ; "en", "de", "fr" or "ru"
Var MakeCurrent     ; 1: the user's screensaver becomes ours
Var AutoStart       ; 1: the wallpaper starts at log-on
Var OpenSettings    ; 1: the settings dialog opens when Setup ends
Var LanguageList
Var CurrentBox
Var AutoStartBox
Var SettingsBox
Var Purge

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
Page custom LanguagePage LanguagePageLeave
Page custom OptionsPage OptionsPageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE CheckBeforeInstall
!insertmacro MUI_PAGE_INSTFILES

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---- Helpers shared by Setup and the uninstaller ----

; The command the player's tray menu and the settings dialog write to start the wallpaper at log-on.
!macro RunCommand OUT
  StrCpy ${OUT} '"$INSTDIR\${PLAYER}" /w'
!macroend

; $0 = 1 when a program of ours is running from where Setup puts it: Windows refuses to open a running
; program's file for writing.
!macro DefineProgramsRunning PREFIX
  Function ${PREFIX}ProgramsRunning
    Push $1
    Push $2
    StrCpy $0 0
    ${ForEach} $1 0 2 + 1
      ${Select} $1
        ${Case} 0
          StrCpy $2 "$INSTDIR\${PLAYER}"
        ${Case} 1
          StrCpy $2 "$INSTDIR\${MODULE}"
        ${Case} 2
          StrCpy $2 "$SYSDIR\${MODULE}"
      ${EndSelect}
      ${If} ${FileExists} $2
        ; GENERIC_WRITE, every sharing mode: only a running program refuses it.
        System::Call 'kernel32::CreateFileW(w r2, i 0x40000000, i 7, p 0, i 3, i 0, p 0) p .r2'
        ${If} $2 = -1
          StrCpy $0 1
        ${Else}
          System::Call 'kernel32::CloseHandle(p r2)'
        ${EndIf}
      ${EndIf}
    ${Next}
    Pop $2
    Pop $1
  FunctionEnd

  ; Says so while a program runs, until the user closes it or cancels (silent: ends with EXIT_PROGRAMS_RUNNING).
  Function ${PREFIX}WaitForProgramsToClose
    ${Do}
      Call ${PREFIX}ProgramsRunning
      ${IfThen} $0 = 0 ${|} ${ExitDo} ${|}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
          "${APP} is running (the screensaver, the animated wallpaper or its settings).$\r$\n$\r$\nClose it \
          (the wallpaper: its icon in the notification area, Exit), then choose Retry." /SD IDCANCEL IDRETRY +2
      Goto cancelled
    ${Loop}
    Return
    cancelled:
      SetErrorLevel ${EXIT_PROGRAMS_RUNNING}
      Quit
  FunctionEnd
!macroend
!insertmacro DefineProgramsRunning ""
!insertmacro DefineProgramsRunning "un."

; ---- Setup ----

; $0 = why the folder $INSTDIR can't take the programs, or "" when it can. A folder made here for the
; test is removed again.
Function CheckInstallFolder
  Push $1
  Push $2
  Push $3
  StrCpy $0 ""
  StrLen $1 $INSTDIR
  IntOp $1 $1 + ${LONGEST_NAME_LENGTH}
  StrCpy $2 $INSTDIR 2 1
  StrCpy $3 $INSTDIR 2
  ${If} $1 > 259
    StrCpy $0 "The folder's name is too long: Windows can't reach the programs' files inside it."
  ${ElseIf} $2 != ":\"
  ${AndIf} $3 != "\\"
    StrCpy $0 "The folder must be given with its drive, as C:\Program Files\${APP}."
  ${Else}
    StrLen $1 $INSTDIR
    ; The programs name their files in the ANSI code page: a letter it lacks would name no file.
    System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "$INSTDIR", i -1, p 0, i 0, p 0, *i 0 r2) i .r3'
    ${If} $1 <= 3
      StrCpy $0 "Setup installs into a folder of its own, not into the root of a drive."
    ${ElseIf} $2 <> 0
      StrCpy $0 "The folder's name has letters that Windows' language for non-Unicode programs lacks."
    ${EndIf}
  ${EndIf}
  StrCpy $1 $INSTDIR
  ${If} $0 == ""
    ${If} ${FileExists} "$INSTDIR\*.*"
    ${ElseIf} ${FileExists} $INSTDIR
      StrCpy $0 "A file of that name is in the way."
    ${Else}
      ; The nearest folder that exists: what the test makes below it goes again.
      StrCpy $1 $INSTDIR
      ${Do}
        ${GetParent} $1 $1
        ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
      ${LoopUntil} ${FileExists} "$1\*.*"
      ClearErrors
      CreateDirectory $INSTDIR
      ${If} ${Errors}
        StrCpy $0 "The folder can't be created there."
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $0 == ""
    ClearErrors
    FileOpen $2 "$INSTDIR\~${APP} Setup.tmp" w
    ${If} ${Errors}
      StrCpy $0 "Setup may not write into that folder."
    ${Else}
      FileClose $2
      Delete "$INSTDIR\~${APP} Setup.tmp"
    ${EndIf}
  ${EndIf}
  ; $1 is the folder that was there before: the ones made for the test go.
  StrCpy $2 $INSTDIR
  ${Do}
    ${If} $2 == $1
    ${OrIf} $2 == ""
    ${OrIf} $1 == ""
      ${ExitDo}
    ${EndIf}
    RMDir $2
    ${GetParent} $2 $2
  ${Loop}
  ${If} $0 != ""
    StrCpy $0 "Setup can't install into $\"$INSTDIR$\".$\r$\n$0$\r$\nChoose another folder."
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0 = the folder of a /D= that NSIS refused (it takes the rest of the command line), else "".
Function RequestedFolder
  Push $1
  Push $2
  Push $3
  System::Call 'kernel32::GetCommandLineW() w .r1'
  StrCpy $0 ""
  StrLen $2 $1
  ${Do}
    IntOp $2 $2 - 1
    ${IfThen} $2 < 0 ${|} ${ExitDo} ${|}
    StrCpy $3 $1 4 $2
    ${If} $3 S== " /D="
      IntOp $2 $2 + 4
      StrCpy $0 $1 "" $2
      ${ExitDo}
    ${EndIf}
  ${Loop}
  ; The folder NSIS took, perhaps without its last backslash, is no refusal.
  ${If} $0 == $INSTDIR
  ${OrIf} $0 == "$INSTDIR\"
    StrCpy $0 ""
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; The language the settings dialog and the player speak: the one chosen before, else the Windows UI language.
Function DefaultLanguage
  SetRegView 64
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "${SETTING_Language}"
  ${Select} $0
    ${Case4} "3: en" "3: de" "3: fr" "3: ru"
      StrCpy $ProductLanguage $0 2 3
      Return
  ${EndSelect}
  System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
  IntOp $0 $0 & 0x3FF
  ${Select} $0
    ${Case} 0x07
      StrCpy $ProductLanguage "de"
    ${Case} 0x0C
      StrCpy $ProductLanguage "fr"
    ${Case} 0x19
      StrCpy $ProductLanguage "ru"
    ${CaseElse}
      StrCpy $ProductLanguage "en"
  ${EndSelect}
FunctionEnd

; /NAME turns a choice on, /NAME=0 off.
!macro ChoiceSwitch NAME VAR
  ClearErrors
  ${GetOptions} $R0 "${NAME}" $0
  ${IfNot} ${Errors}
    ${If} $0 == "=0"
      StrCpy ${VAR} 0
    ${Else}
      StrCpy ${VAR} 1
    ${EndIf}
  ${EndIf}
!macroend

Function .onInit
  SetRegView 64
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "${APP} Setup needs administrative rights: start it again and allow it to make \
        changes (or run it as an administrator)." /SD IDOK
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
  ${EndIf}

  ; NSIS drops a /D= folder it can't use and would install into the default one: take it as given, so that the
  ; checks before the install refuse it.
  Call RequestedFolder
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ; An upgrade installs where the programs are; /D= still decides.
  ${ElseIf} $INSTDIR == "$PROGRAMFILES64\${APP}"
    ReadRegStr $0 HKLM "${SETTINGS_KEY}" "${SETTING_AppPath}"
    ${IfThen} $0 != "" ${|} StrCpy $INSTDIR $0 ${|}
  ${EndIf}

  Call DefaultLanguage
  ; Our screensaver becomes the current one unless the user chose another (== ignores letter case, as Windows
  ; does in paths).
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == ""
  ${OrIf} $0 == "$SYSDIR\${MODULE}"
    StrCpy $MakeCurrent 1
  ${Else}
    StrCpy $MakeCurrent 0
  ${EndIf}
  ; The log-on start stays as it is: on when it starts our player.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  !insertmacro RunCommand $1
  ${If} $0 == $1
    StrCpy $AutoStart 1
  ${Else}
    StrCpy $AutoStart 0
  ${EndIf}
  ${If} ${Silent}
    StrCpy $OpenSettings 0
  ${Else}
    StrCpy $OpenSettings 1
  ${EndIf}

  ; The command line's choices.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/LANG=" $0
  ${IfNot} ${Errors}
    ${Select} $0
      ${Case4} "en" "de" "fr" "ru"
        StrCpy $ProductLanguage $0
      ${CaseElse}
        MessageBox MB_ICONSTOP "Unknown language $\"$0$\": choose en, de, fr or ru." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndSelect}
  ${EndIf}
  !insertmacro ChoiceSwitch "/SCREENSAVER" $MakeCurrent
  !insertmacro ChoiceSwitch "/AUTOSTART" $AutoStart
  !insertmacro ChoiceSwitch "/SETTINGS" $OpenSettings
FunctionEnd

Function DirectoryPageLeave
  Call CheckInstallFolder
  ${If} $0 != ""
    MessageBox MB_ICONSTOP $0
    Abort
  ${EndIf}
FunctionEnd

Function .onVerifyInstDir
  StrLen $0 $INSTDIR
  IntOp $0 $0 + ${LONGEST_NAME_LENGTH}
  ${IfThen} $0 > 259 ${|} Abort ${|}
FunctionEnd

Function LanguagePage
  !insertmacro MUI_HEADER_TEXT "Language" "The language of the screensaver's settings and messages."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "${APP} speaks:"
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
  !insertmacro MUI_HEADER_TEXT "Options" "How ${APP} starts."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "Make ${APP} my screensaver"
  Pop $CurrentBox
  ${NSD_SetState} $CurrentBox $MakeCurrent
  ${NSD_CreateCheckbox} 0 18u 100% 12u "Start the animated wallpaper with Windows"
  Pop $AutoStartBox
  ${NSD_SetState} $AutoStartBox $AutoStart
  ${NSD_CreateCheckbox} 0 36u 100% 12u "Open the screensaver settings when Setup ends"
  Pop $SettingsBox
  ${NSD_SetState} $SettingsBox $OpenSettings
  nsDialogs::Show
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $CurrentBox $MakeCurrent
  ${NSD_GetState} $AutoStartBox $AutoStart
  ${NSD_GetState} $SettingsBox $OpenSettings
FunctionEnd

; Before anything is written: a folder that can take the programs, and none of ours running.
Function CheckBeforeInstall
  Call CheckInstallFolder
  ${If} $0 != ""
    MessageBox MB_ICONSTOP $0 /SD IDOK
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  Call WaitForProgramsToClose
FunctionEnd

Section "Install"
  ; The pre-function of the progress page runs in interactive installs only.
  ${If} ${Silent}
    Call CheckBeforeInstall
  ${EndIf}

  SetOverwrite on
  SetOutPath $INSTDIR
  File "${PROGRAMS}\${PLAYER}"
  File "${PROGRAMS}\${MODULE}"
  File "${PROGRAMS}\Leaves.txt"
  File "${PROGRAMS}\units.SSS"
  File "${PROGRAMS}\Background.bmp"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; Windows lists the screensavers of the system folder; the player starts its settings from there.
  ClearErrors
  CopyFiles /SILENT "$INSTDIR\${MODULE}" "$SYSDIR\${MODULE}"
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "Setup can't copy the screensaver into $SYSDIR." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  SetRegView 64
  WriteRegStr HKLM "${SETTINGS_KEY}" "${SETTING_AppPath}" $INSTDIR
  WriteRegStr HKLM "${SETTINGS_KEY}" "${SETTING_Language}" "3: $ProductLanguage"

  SetRegView 32
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" $INSTDIR
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${PLAYER}",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  ${GetSize} $INSTDIR "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SetRegView 64

  ${If} $MakeCurrent = 1
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${MODULE}"
    ; SPI_SETSCREENSAVEACTIVE, written and announced.
    System::Call 'user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)'
  ${EndIf}
  !insertmacro RunCommand $0
  ${If} $AutoStart = 1
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" $0
  ${Else}
    ; Off is an empty value, as the player and the settings dialog write it; another program's command stays.
    ReadRegStr $1 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} $1 == $0
      WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" ""
    ${EndIf}
  ${EndIf}
SectionEnd

Function .onInstSuccess
  ${If} $OpenSettings = 1
    Exec '"$SYSDIR\${MODULE}" /c'
  ${EndIf}
FunctionEnd

; ---- Uninstaller ----

Function un.onInit
  SetRegView 64
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Removing ${APP} needs administrative rights." /SD IDOK
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
  ${EndIf}
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/PURGE" $0
  ${If} ${Errors}
    StrCpy $Purge 0
  ${Else}
    StrCpy $Purge 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.WaitForProgramsToClose
  ${If} $Purge = 0
    MessageBox MB_YESNO|MB_ICONQUESTION "Keep your ${APP} settings for a later install?" /SD IDYES IDYES +2
    StrCpy $Purge 1
  ${EndIf}

  ; Only what Setup put there: the user's own files keep the folder.
  Delete "$INSTDIR\${PLAYER}"
  Delete "$INSTDIR\${MODULE}"
  Delete "$INSTDIR\Leaves.txt"
  Delete "$INSTDIR\units.SSS"
  Delete "$INSTDIR\Background.bmp"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir $INSTDIR
  Delete "$SYSDIR\${MODULE}"

  ; The user's screensaver and log-on start, when they are ours.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$SYSDIR\${MODULE}"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    System::Call 'user32::SystemParametersInfoW(i 17, i 0, p 0, i 3)'
  ${EndIf}
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  !insertmacro RunCommand $1
  ${If} $0 == $1
  ${OrIf} $0 == ""
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}

  SetRegView 32
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetRegView 64
  DeleteRegValue HKLM "${SETTINGS_KEY}" "${SETTING_AppPath}"
  ${If} $Purge = 1
    DeleteRegKey HKLM "${SETTINGS_KEY}"
    ; The player's log lies in the system folder unless the maker's key moves it.
    Delete "$SYSDIR\Velmora.log"
  ${EndIf}
  DeleteRegKey /ifempty HKLM "${SETTINGS_KEY}"
SectionEnd

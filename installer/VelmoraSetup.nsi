; The Windows Setup of the player and the screensaver module: installs, upgrades and uninstalls both.
;   makensis -DVERSION=1.1.0.7 -DPROGRAMS=<folder of the built programs> -DICON=<.ico> -DOUTFILE=<Setup.exe> \
;       -DSETTING_NAMES=<the build's SettingNames.nsh> -DPRODUCT_IDENTITY=<the build's ProductIdentity.nsh> \
;       -DPACKAGE_LIST=<the build's PackageFiles.nsh> -DPYTHON=<python3> -DFOLDER_RIGHTS=<FolderRights.dll> \
;       VelmoraSetup.nsi
; Silent use: Setup.exe /S [/LANG=en|de|fr|ru] [/SCREENSAVER[=0|1]] [/AUTOSTART[=0|1]] [/SETTINGS[=0|1]] [/D=folder]
;             Uninstall.exe /S [/PURGE]   (the uninstall launcher: its exit code is the uninstall's)
; The uninstall launcher, Uninstall.exe (UninstallLauncher.nsh), is this script built with -DUNINSTALL_LAUNCHER and no
; LAUNCHER; Setup's builds get its path as -DLAUNCHER=<Uninstall.exe> and put it into the install folder.
;             /S, /SILENT, /s, /S=1 alike; a silent run that ends on a refusal says why in %TEMP% (SilentLog.nsh).
Unicode true
Target amd64-unicode
ManifestDPIAware true
!ifdef UNINSTALL_LAUNCHER
  ; The launcher asks Windows for no rights (asInvoker): it asks for them itself, for the installed launcher.
  RequestExecutionLevel user
  ; It takes a few of the functions and variables Setup and the uninstaller share; NSIS leaves the others out.
  !pragma warning disable 6001
  !pragma warning disable 6010
  !pragma warning disable 6020
!else
  RequestExecutionLevel admin
!endif
; Each file packed on its own, not as one solid block: NSIS unpacks a solid block whole into a file of the account's
; %TEMP% (any program of that account may put a link at its name) and reads every file back from it; packed on its own,
; a file is read from the program itself. The tests' build of Setup (TEST_COMPRESSOR, installer/CMakeLists.txt) is this
; script packed with another compressor: LZMA's unpacking takes most of an install's CPU under Wine, and the tests
; install some hundred times.
!ifdef TEST_COMPRESSOR
  SetCompressor ${TEST_COMPRESSOR}
!else
  SetCompressor lzma
!endif

!ifndef VERSION | PROGRAMS | ICON | OUTFILE | SETTING_NAMES | PRODUCT_IDENTITY | PACKAGE_LIST | PYTHON | FOLDER_RIGHTS
  !error "define VERSION, PROGRAMS, ICON, OUTFILE, SETTING_NAMES, PRODUCT_IDENTITY, PACKAGE_LIST, PYTHON and FOLDER_RIGHTS"
!endif
!ifndef UNINSTALL_LAUNCHER & LAUNCHER
  !error "define LAUNCHER (the uninstall launcher Setup puts) or UNINSTALL_LAUNCHER (to build it)"
!endif
; The uninstaller asks Windows for no rights of its own (Setup does): started plainly by anyone but the launcher, NSIS
; copies it into the caller's %TEMP% and starts the copy, which must carry no rights the account's other programs lack
; (without them it removes nothing). The launcher starts it in place with them (UninstallLauncher.nsh).
!uninstfinalize '"${PYTHON}" "${__FILEDIR__}/uninstaller-as-invoker.py" "%1"' = 0
; The value names the programs read: RUN_VALUE, SETTING_<name> and MAKER_SETTING_<name>.
!include "${SETTING_NAMES}"
; The names and keys the programs use: APPLICATION_NAME, MAKER, SETTINGS_KEY, MAKER_KEY, SAVED_DESKTOP_KEY...
!include "${PRODUCT_IDENTITY}"

!define APP "${APPLICATION_NAME}"
!define PUBLISHER "${MAKER}"
!define PLAYER "${APP}.exe"
!define MODULE "${APP}.scr"
; The uninstall launcher, the program users and Windows start (UninstallLauncher.nsh), and the uninstaller it starts
; in place: not named as a program (no ".exe"), so that nobody starts it by a double-click or a typed name, whereupon
; NSIS's stub would copy it into the caller's %TEMP% (the launcher starts it by CreateProcessW, which takes any name).
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALLER_PROGRAM "Uninstall.bin"
; The programs read this entry's "InstallLocation" in the 32-bit view, where installers of 32-bit
; programs write it; Windows' list of programs shows both views.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}_is1"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define DESKTOP_KEY "Control Panel\Desktop"
!define WALLPAPER_SHORTCUT "${WALLPAPER_NAME}.lnk"
!define SETTINGS_SHORTCUT "${APP} Settings.lnk"
; One Setup or uninstall at a time, in every session (SetupLock.nsh): the file each holds open from its rights check to
; its end, in Program Files, where only administrators make entries; the kinds of holder it names; the environment
; variable by which Setup lends it to the earlier install's uninstaller it runs.
!define LOCK_FILE "$PROGRAMFILES64\${PUBLISHER} ${APP}.lock"
!define LOCK_SETUP 1
!define LOCK_UNINSTALL 2
!define LOCK_OTHER 3
!define LOCK_VARIABLE "VELMORA_SETUP_LOCK"
; The longest name Setup puts into the folder, with its backslash: paths stay within MAX_PATH (259 characters),
; as the programs' file calls need. The write probe's name (this, 12 random letters, ".tmp") is shorter.
!define LONGEST_NAME_LENGTH 27
!define WRITE_PROBE "~Velmora"

; Where Setup runs a copy of an earlier install's uninstaller from (SetupPrivateFolder.nsh): a new folder in the
; Windows folder's Temp, where a user may make entries but rename or delete none but their own (no FILE_DELETE_CHILD);
; in their own %TEMP% any program of theirs could move a folder of ours aside and put its own under that name. Named
; "~nsu", then ours: the product's name and a GUID (the copy's own "~nsu" folder lies inside it; earlier Setups put the
; copy into it, and the removal of left ones takes both).
!define PRIVATE_PARENT "$WINDIR\Temp"
!define PRIVATE_FOLDER_PREFIX "~nsu-${APP}-"

; Exit codes besides NSIS's own (1: cancelled by the user, 2: aborted).
!define EXIT_CANCELLED 1
!define EXIT_BAD_SWITCH 2
!define EXIT_FOLDER_REFUSED 3
!define EXIT_PROGRAMS_RUNNING 4
!define EXIT_NOT_ADMIN 5
!define EXIT_SETUP_RUNNING 6
!define EXIT_DOWNGRADE_DECLINED 7
; The uninstaller's: the folder is not the registered install, or not the uninstaller's own.
!define EXIT_NOT_THE_INSTALL 8
; The uninstaller's: the record of what Setup put is damaged or missing (nothing removed, the entry kept).
!define EXIT_RECORD_DAMAGED 9
; An uninstall of the product is running (nothing changed): Setup's and the uninstaller's.
!define EXIT_UNINSTALL_RUNNING 10
; Another program holds the lock Setup and the uninstaller take one at a time, or made its file (nothing changed).
!define EXIT_LOCK_HELD 11

; Message boxes (MessageBoxEx's kinds) and their answers. A stop box ends its run: the lock goes before it shows.
!define BOX_STOP 0x10
!define BOX_WARN 0x30
!define BOX_INFO 0x40
!define BOX_ASK 0x24
!define BOX_RETRY 0x35
!define BOX_WARN_ASK 0x34
!define ANSWER_OK 1
!define ANSWER_CANCEL 2
!define ANSWER_RETRY 4
!define ANSWER_YES 6
!define ANSWER_NO 7

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include WinMessages.nsh
!include Paths.nsh
!include CommandLine.nsh
!include SilentLog.nsh
!include RecordNames.nsh
!include InstallRecord.nsh
!include PlainFiles.nsh
!include PluginsFolder.nsh
!include SetupLock.nsh

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
BrandingText "${PUBLISHER} ${APP} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
; Common Controls 6: the task dialogs whose buttons speak the product's language.
XPStyle on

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
; Setup's own question when the user cancels, and the uninstaller's (TaskDialog.nsh): MUI's speak with Windows'
; buttons.
!ifndef UNINSTALL_LAUNCHER
  !define MUI_CUSTOMFUNCTION_ABORT ConfirmCancel
  !define MUI_CUSTOMFUNCTION_UNABORT un.AskBeforeCancel
!endif

Var ProductLanguage ; "en", "de", "fr" or "ru"
Var MakeCurrent     ; 1: the user's screensaver becomes ours ("" until the command line or the default decides)
Var AutoStart       ; 1: the wallpaper starts at log-on
Var OpenSettings    ; 1: the settings dialog opens when Setup ends
Var RequestedFolder ; the command line's /D=
Var FolderGiven     ; 1: the command line named a folder (2 once the folder page has shown it)
Var TypedFolder     ; the folder as the command line or the folder page gives it, before NSIS cleans it
Var EarlierFolder   ; where the uninstall entry says an earlier install of ours is (its record and player), or ""
Var StaleFolder     ; the uninstall entry's folder when it holds no install of ours, or ""
Var EarlierState    ; the earlier install's record's state (RecordNames.nsh), or ""
Var DamagedRecord   ; the folder of an entry of ours whose record lacks the player, or ""
Var EarlierVersion
Var FolderText      ; the folder page's text: what it is for, or why the folder typed is refused
Var FolderEdit
Var SpaceText       ; the folder page's "Space available"
Var LanguageList
Var CurrentBox
Var AutoStartBox
Var SettingsBox
Var Purge
Var KeepBox
Var RecordedFolders ; the uninstaller's: the folders Setup made, the innermost first

; The folder page is Setup's own: NSIS's greys Next without a word for a folder it refuses itself (a drive's root,
; a file in the way, a missing drive) and asks Setup only about the others. The language files' texts for it stay.
!ifdef UNINSTALL_LAUNCHER
  ; Never shown (the launcher ends before its first page): the page the languages' texts go with.
  !insertmacro MUI_PAGE_INSTFILES
!else
  !define MUI_DIRECTORYPAGE
  Page custom FolderPage FolderPageLeave
  Page custom LanguagePage LanguagePageLeave
  Page custom OptionsPage OptionsPageLeave
  !define MUI_PAGE_CUSTOMFUNCTION_PRE CheckBeforeInstall
  !insertmacro MUI_PAGE_INSTFILES

  !insertmacro MUI_UNPAGE_CONFIRM
  UninstPage custom un.KeepSettingsPage un.KeepSettingsPageLeave
  !insertmacro MUI_UNPAGE_INSTFILES
!endif

; Setup's pages speak the product's language: the first one is the default.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Russian"
!include SetupTexts.nsh
!include FolderRightsTexts.nsh

; ---- Helpers shared by Setup and the uninstaller ----

; The command the player's tray menu and the settings dialog write to start the wallpaper at log-on.
!macro RunCommandFor OUT FOLDER
  StrCpy ${OUT} '"${FOLDER}\${PLAYER}" /w'
!macroend

; A message box whose title and buttons speak Setup's language ($LANGUAGE), not Windows'; ${OUT} = the answer,
; SILENT's in a silent run (nothing shown, the text in the silent run's log).
!macro ProductMessage OUT KIND TEXT SILENT
  Push `${TEXT}`
  Push ${KIND}
  Push ${SILENT}
  !ifdef __UNINSTALL__
    Call un.ProductMessageBox
  !else
    Call ProductMessageBox
  !endif
  Pop ${OUT}
!macroend

; Deletes the key when it holds neither values nor keys: what others keep there stays.
!macro DeleteKeyIfEmpty ROOT KEY
  Push $0
  Push $1
  EnumRegKey $0 ${ROOT} "${KEY}" 0
  EnumRegValue $1 ${ROOT} "${KEY}" 0
  ${If} $0 == ""
  ${AndIf} $1 == ""
    DeleteRegKey ${ROOT} "${KEY}"
  ${EndIf}
  ClearErrors
  Pop $1
  Pop $0
!macroend

!macro DefineSharedFunctions PREFIX
  !insertmacro DefinePathFunctions "${PREFIX}"
  !insertmacro DefineCommandLineFunctions "${PREFIX}"
  !insertmacro DefineRecordFunctions "${PREFIX}"
  ; The uninstall launcher's log and boxes are the uninstaller's.
  !if "${PREFIX}" == "un."
    !insertmacro DefineSilentLog "${PREFIX}" Uninstall
  !else ifdef UNINSTALL_LAUNCHER
    !insertmacro DefineSilentLog "${PREFIX}" Uninstall
  !else
    !insertmacro DefineSilentLog "${PREFIX}" Setup
  !endif

  ; ProductMessage's box: the text, its kind and the silent answer on the stack; the answer on the stack.
  ; A task dialog asks with buttons in Setup's language (TaskDialog.nsh), else MessageBoxEx, which gives them only
  ; where Windows has that language; the title is the caption of Setup's (or the uninstaller's) window.
  Function ${PREFIX}ProductMessageBox
    Exch $R0
    Exch
    Exch $R1
    Exch 2
    Exch $R2
    Push $R3
    ${IfThen} $R1 = ${BOX_STOP} ${|} Call ${PREFIX}ReleaseLock ${|}
    !if "${PREFIX}" == "un."
      !define /redef BOX_OF Uninstall
    !else ifdef UNINSTALL_LAUNCHER
      !define /redef BOX_OF Uninstall
    !else
      !define /redef BOX_OF Setup
    !endif
    ${IfNot} ${Silent}
      ${If} $LANGUAGE = ${LANG_GERMAN}
        StrCpy $R3 "${BOX_TITLE_${BOX_OF}_de}"
      ${ElseIf} $LANGUAGE = ${LANG_FRENCH}
        StrCpy $R3 "${BOX_TITLE_${BOX_OF}_fr}"
      ${ElseIf} $LANGUAGE = ${LANG_RUSSIAN}
        StrCpy $R3 "${BOX_TITLE_${BOX_OF}_ru}"
      ${Else}
        StrCpy $R3 "${BOX_TITLE_${BOX_OF}_en}"
      ${EndIf}
      Call ${PREFIX}AskByTaskDialog
      ${If} $R0 == ""
        System::Call 'user32::MessageBoxExW(p $HWNDPARENT, w R2, w R3, i R1, i $LANGUAGE) i .R0'
      ${EndIf}
    ${Else}
      ; Every silent answer ends the run: what the box would have said goes into the silent run's log.
      Push $0
      StrCpy $0 $R2
      Call ${PREFIX}LogSilentEnd
      Pop $0
    ${EndIf}
    Pop $R3
    Pop $R2
    Exch
    Pop $R1
    Exch $R0
  FunctionEnd

  ; $ProductLanguage = the language the settings dialog and the player speak: the one chosen before, else the
  ; Windows UI language. Setup's own pages speak it too.
  Function ${PREFIX}DefaultLanguage
    Push $0
    ReadRegStr $0 HKLM "${SETTINGS_KEY}" "${SETTING_Language}"
    ${Select} $0
      ${Case4} "3: en" "3: de" "3: fr" "3: ru"
        StrCpy $ProductLanguage $0 2 3
      ${CaseElse}
        System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
        ; The primary language: a number, compared as one (LogicLib's ${Case} compares text).
        IntOp $0 $0 & 0x3FF
        ${If} $0 = 0x07
          StrCpy $ProductLanguage "de"
        ${ElseIf} $0 = 0x0C
          StrCpy $ProductLanguage "fr"
        ${ElseIf} $0 = 0x19
          StrCpy $ProductLanguage "ru"
        ${Else}
          StrCpy $ProductLanguage "en"
        ${EndIf}
    ${EndSelect}
    Pop $0
  FunctionEnd

  Function ${PREFIX}SpeakProductLanguage
    ${If} $ProductLanguage == "de"
      StrCpy $LANGUAGE ${LANG_GERMAN}
    ${ElseIf} $ProductLanguage == "fr"
      StrCpy $LANGUAGE ${LANG_FRENCH}
    ${ElseIf} $ProductLanguage == "ru"
      StrCpy $LANGUAGE ${LANG_RUSSIAN}
    ${Else}
      StrCpy $LANGUAGE ${LANG_ENGLISH}
    ${EndIf}
  FunctionEnd

  ; $0 = 1 when a program of ours is running from where Setup puts it or from the earlier install: Windows
  ; refuses to open a running program's file for writing. Setup's: 2 when it is the uninstall launcher or the
  ; uninstaller there, whose files Setup puts too (an uninstaller of before the lock Setup and the uninstaller share,
  ; or one waiting on its box for the rights it lacks, runs without that lock).
  Function ${PREFIX}ProgramsRunning
    Push $1
    Push $2
    StrCpy $0 0
    ${ForEach} $1 0 8 + 1
      ${Select} $1
        ${Case} 0
          StrCpy $2 "$INSTDIR\${PLAYER}"
        ${Case} 1
          StrCpy $2 "$INSTDIR\${MODULE}"
        ${Case} 2
          StrCpy $2 "$SYSDIR\${MODULE}"
        ${Case} 3
          StrCpy $2 "$EarlierFolder\${PLAYER}"
        ${Case} 4
          StrCpy $2 "$EarlierFolder\${MODULE}"
        ${Case} 5
          StrCpy $2 "$INSTDIR\${UNINSTALLER}"
        ${Case} 6
          StrCpy $2 "$INSTDIR\${UNINSTALLER_PROGRAM}"
        ${Case} 7
          StrCpy $2 "$EarlierFolder\${UNINSTALLER}"
        ${Case} 8
          StrCpy $2 "$EarlierFolder\${UNINSTALLER_PROGRAM}"
      ${EndSelect}
      !if "${PREFIX}" == "un."
        ${IfThen} $1 >= 5 ${|} ${ExitFor} ${|}
      !endif
      ${If} $1 = 3
      ${OrIf} $1 = 4
      ${OrIf} $1 >= 7
        ${IfThen} $EarlierFolder == "" ${|} ${Continue} ${|}
      ${EndIf}
      ${If} ${FileExists} $2
        ; GENERIC_WRITE, every sharing mode: only a running program refuses it.
        System::Call 'kernel32::CreateFileW(w r2, i 0x40000000, i 7, p 0, i 3, i 0, p 0) p .r2'
        ${If} $2 = -1
          ${If} $1 >= 5
            StrCpy $0 2
          ${ElseIf} $0 = 0
            StrCpy $0 1
          ${EndIf}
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
      ${If} $0 = 2
        !insertmacro ProductMessage $0 ${BOX_RETRY} "$(UninstallerRunning)" ${ANSWER_CANCEL}
      ${Else}
        !insertmacro ProductMessage $0 ${BOX_RETRY} "$(ProgramsRunning)" ${ANSWER_CANCEL}
      ${EndIf}
      ${If} $0 <> ${ANSWER_RETRY}
        SetErrorLevel ${EXIT_PROGRAMS_RUNNING}
        Quit
      ${EndIf}
    ${Loop}
  FunctionEnd

  ; Refuses to go on for a user without administrative rights.
  Function ${PREFIX}RequireAdmin
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
      !if "${PREFIX}" == "un."
        !insertmacro EarlyText $0 UnNotAdmin
      !else
        !insertmacro EarlyText $0 NotAdmin
      !endif
      !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
      SetErrorLevel ${EXIT_NOT_ADMIN}
      Quit
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro DefineSharedFunctions ""
!insertmacro DefineSharedFunctions "un."

!ifdef UNINSTALL_LAUNCHER
  !include PendingDeletes.nsh
  !include SetupCheckedStart.nsh
  !include TaskDialog.nsh
  !include UninstallLauncher.nsh
!else
  !include FolderAccess.nsh
  !include PendingDeletes.nsh
  !include SetupWrites.nsh
  !include FolderChecks.nsh
  !include SetupFolderPage.nsh
  !include SetupEarlierInstall.nsh
  !include SetupPrivateFolder.nsh
  !ifdef TEST_PAUSES
    !include TestPauses.nsh
  !endif
  !include SetupCheckedStart.nsh
  !include SetupCheckedCopy.nsh
  !include SetupEarlierRemoval.nsh
  !include SetupInstall.nsh
  !include TaskDialog.nsh
  !include UninstallRecordChecks.nsh
  !include SetupUninstall.nsh
!endif

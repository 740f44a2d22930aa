; The uninstall launcher: the Uninstall.exe users and Windows start (the uninstall entry's strings name it), this
; script built as an installer-type program (UNINSTALL_LAUNCHER), which NSIS's stub runs where it lies. The uninstaller
; itself (UNINSTALLER_PROGRAM) is an uninstaller-type program: started without _?=, NSIS's stub would copy it into the
; caller's %TEMP% and start the copy by its path, where any program of that account could put its own in between,
; with that caller's rights (an elevated prompt's too). The launcher starts it only in place (_?= its folder), with
; administrator rights, as Setup starts a program it checked (RunCheckedProgram: the image the started process maps
; must be the file judged), and ends with its exit code. It asks Windows for no rights itself: without them, it asks
; for them for the installed launcher ("runas"), which only administrators change, and ends with that run's code.

; Given by the launcher that asks for the rights to the installed launcher it starts, which asks no more: started with
; them on Windows, without them under Wine (which starts a program asked for with "runas" with its caller's rights).
; Typed by hand, it only skips the asking (without administrator rights, the uninstaller refuses: exit 5).
!define ELEVATED_SWITCH "/ELEVATED"

Var ElevatedRun   ; 1: the run a launcher started with administrator rights (ELEVATED_SWITCH)
Var UninstallOf   ; the folder whose install is to go: the command line's _?=, else the launcher's own

; The uninstaller's switches, taken as it takes them (a bad one ends the run: exit 2), passed on as it reads them.
Function TakeSwitch
  Call TakeSilentChoice
  ${IfThen} $1 = 1 ${|} Return ${|}
  StrCpy $2 $0 3
  ${If} $2 S== "_?="
    StrCpy $UninstallOf $0 "" 3
    Return
  ${EndIf}
  ${If} $0 == "${ELEVATED_SWITCH}"
    StrCpy $ElevatedRun 1
    Return
  ${EndIf}
  Call SplitSwitch
  ${If} $3 == "/PURGE"
    Call ChoiceValue
    StrCpy $Purge $6
  ${Else}
    Call RefuseSwitch
  ${EndIf}
FunctionEnd

; $0 = 1 when this program runs with administrator rights (its token is elevated), else 0.
Function HasAdministratorRights
  Push $1
  Push $2
  StrCpy $0 0
  ; TOKEN_QUERY; TokenElevation (a DWORD, not 0 when elevated).
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i .r2'
  ${If} $2 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r0, i 4, *i .r2) i .r2'
    ${IfThen} $2 = 0 ${|} StrCpy $0 0 ${|}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  ${IfThen} $0 <> 0 ${|} StrCpy $0 1 ${|}
  Pop $2
  Pop $1
FunctionEnd

; Ends the run with EXIT_NOT_THE_INSTALL, saying that the file $R0 is not the one Setup put.
Function RefuseChangedProgram
  !insertmacro EarlyText $0 InstalledUninstallerChanged
  !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
  SetErrorLevel ${EXIT_NOT_THE_INSTALL}
  Quit
FunctionEnd

; $2 = a handle on the install's file $R0, judged against the record (JudgeRecordedFile) and kept open, shared for
; reading alone: nobody changes, renames or replaces it while it is open, nor renames its folder (NTFS refuses while
; a file in it is open). A file that is not the one Setup put ends the run (RefuseChangedProgram); so does a record
; that can't say (a finished install's without the player: EXIT_RECORD_DAMAGED, with the uninstaller's way out).
Function JudgeInstalledProgram
  Push $0
  Push $1
  SetRegView 32
  ReadRegStr $1 HKLM "${RECORD_FILES_KEY}" $R0
  ${If} $1 == ""
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${RECORD_STATE}"
    ReadRegStr $2 HKLM "${RECORD_FILES_KEY}" "$INSTDIR\${PLAYER}"
    ${If} $0 S!= "${STATE_INSTALLING}"
    ${AndIf} $0 S!= "${STATE_UNINSTALLING}"
    ${AndIf} $2 == ""
      !insertmacro EarlyText $0 UnRecordDamaged
      !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
      SetErrorLevel ${EXIT_RECORD_DAMAGED}
      Quit
    ${EndIf}
  ${EndIf}
  SetRegView 64
  ClearErrors
  StrCpy $0 $R0
  StrCpy $2 2
  ${If} $1 S== "${FILE_PENDING}"
    StrCpy $0 ""
  ${Else}
    Call JudgeRecordedFile
  ${EndIf}
  ${IfThen} $0 != "ours" ${|} Call RefuseChangedProgram ${|}
  Pop $1
  Pop $0
FunctionEnd

; Without administrator rights: runs this launcher, the installed one in the install folder $INSTDIR, with them
; ("runas", Windows' prompt), judged and held open until Windows has started it, for the same switches; ends with its
; exit code, or EXIT_NOT_ADMIN when the rights were refused (the prompt declined).
Function RunInstalledLauncherWithRights
  StrCpy $R0 "$INSTDIR\${UNINSTALLER}"
  Call JudgeInstalledProgram
  StrCpy $3 "${ELEVATED_SWITCH}"
  ${IfThen} $Purge = 1 ${|} StrCpy $3 "/PURGE $3" ${|}
  ${IfThen} ${Silent} ${|} StrCpy $3 "/S $3" ${|}
  ; SHELLEXECUTEINFOW (its pads written out): SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI, the
  ; verb "runas" (Windows asks for the rights), SW_SHOWNORMAL; the working folder the system folder's, which holds
  ; nothing of ours.
  System::Call '*(i 112, i 0x540, p $HWNDPARENT, w "runas", w R0, w r3, w R1, i 1, i 0, p, p, p, p, i, i, p, p) p .r4'
  System::Call 'shell32::ShellExecuteExW(p r4) i .r0'
  StrCpy $3 0
  ${If} $0 <> 0
    System::Call '*$4(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r3)'
  ${EndIf}
  System::Free $4
  System::Call 'kernel32::CloseHandle(p r2)'
  ${If} $3 = 0
    !insertmacro EarlyText $0 UnNotAdmin
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
  ${EndIf}
  System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
  StrCpy $0 ${EXIT_NOT_ADMIN}
  System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
  System::Call 'kernel32::CloseHandle(p r3)'
  SetErrorLevel $0
  Quit
FunctionEnd

; With administrator rights (or told it has them): runs the uninstaller in place, `[/S] [/PURGE] _?=<folder>`, judged
; and held open, started as checked (RunCheckedProgram); ends with its exit code. Anything else under its name is never
; run (EXIT_NOT_THE_INSTALL).
Function RunUninstallerInPlace
  StrCpy $R0 "$INSTDIR\${UNINSTALLER_PROGRAM}"
  Call JudgeInstalledProgram
  ; _?= last, after a blank, as NSIS takes it.
  StrCpy $3 "_?=$INSTDIR"
  ${IfThen} $Purge = 1 ${|} StrCpy $3 "/PURGE $3" ${|}
  ${IfThen} ${Silent} ${|} StrCpy $3 "/S $3" ${|}
  StrCpy $0 '"$R0" $3'
  StrCpy $1 $R0
  StrCpy $3 $SYSDIR
  StrCpy $4 0
  Call RunCheckedProgram
  System::Call 'kernel32::CloseHandle(p r2)'
  ${IfThen} $0 == "" ${|} Call RefuseChangedProgram ${|}
  SetErrorLevel $0
  Quit
FunctionEnd

; No install is registered (EXIT_NOT_THE_INSTALL): what an uninstall left awaiting the restart says so, as news rather
; than a refusal (an uninstaller run in place leaves its own file and this one's to it, and their folder), else there
; is none.
Function RefuseWithoutInstall
  StrCpy $0 $EXEPATH
  StrCpy $1 0
  Call PendingDeletion
  ${If} $0 = 1
    !insertmacro EarlyText $0 RemovedAwaitingRestart
    StrCpy $1 ${BOX_INFO}
  ${Else}
    !insertmacro EarlyText $0 NotInstalled
    StrCpy $1 ${BOX_STOP}
  ${EndIf}
  !insertmacro ProductMessage $0 $1 $0 ${ANSWER_OK}
  SetErrorLevel ${EXIT_NOT_THE_INSTALL}
  Quit
FunctionEnd

Function .onInit
  Call MakePluginsFolder
  SetRegView 64
  Call ReadSilentSwitch
  Call DefaultLanguage
  Call SpeakProductLanguage
  StrCpy $Purge 0
  StrCpy $ElevatedRun 0
  StrCpy $UninstallOf $EXEDIR
  Call TakeSwitches
  ; Only the registered install, by its own launcher.
  SetRegView 32
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${RECORD_INSTALL_LOCATION}"
  SetRegView 64
  ClearErrors
  ${If} $1 == ""
    StrCpy $INSTDIR $UninstallOf
    Call RefuseWithoutInstall
  ${EndIf}
  StrCpy $0 $UninstallOf
  Call SamePath
  ${If} $0 <> 1
    StrCpy $INSTDIR $UninstallOf
    !insertmacro EarlyText $0 NotTheInstall
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    SetErrorLevel ${EXIT_NOT_THE_INSTALL}
    Quit
  ${EndIf}
  StrCpy $INSTDIR $1
  ; A launcher of ours elsewhere starts nothing: the installed one judges what it starts by its own folder.
  StrCpy $0 $EXEDIR
  Call SamePath
  ${If} $0 <> 1
    !insertmacro EarlyText $0 NotItsOwn
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    SetErrorLevel ${EXIT_NOT_THE_INSTALL}
    Quit
  ${EndIf}
  ; The started run's working folder, and this one's while it waits: the system folder, which holds nothing of ours
  ; (a process whose working folder is the install folder keeps it from being removed).
  StrCpy $R1 $SYSDIR
  System::Call 'kernel32::SetCurrentDirectoryW(w R1)'
  Call HasAdministratorRights
  ${If} $0 = 1
  ${OrIf} $ElevatedRun = 1
    Call RunUninstallerInPlace
  ${Else}
    Call RunInstalledLauncherWithRights
  ${EndIf}
FunctionEnd

; An installer-type program has a section; the launcher ends in .onInit, before any page.
Section
SectionEnd

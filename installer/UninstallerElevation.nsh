; The uninstaller's administrator rights, asked for only for the installed uninstaller where it lies. It asks Windows for
; none itself (uninstaller-as-invoker.py): started plainly, NSIS's stub copies it into the account's %TEMP% and starts
; the copy by its path, where any program of that account could put its own in between; with no rights the account's
; other programs lack, such a program gains nothing. A run without them starts the registered install's uninstaller
; in the install folder (Setup gives it Program Files' permissions: only administrators change it) with them, in place
; (_?=), for the same switches, and ends with that run's exit code.

; Given by the run that asks for the rights to the run it starts, which asks no more: started with them on Windows,
; without them under Wine (which starts a program asked for with "runas" with its caller's rights). Typed by hand, it
; only skips the asking (without administrator rights, the run refuses: exit 5).
!define ELEVATED_SWITCH "/ELEVATED"

Var ElevatedRun ; 1: the run an uninstaller started with administrator rights (ELEVATED_SWITCH)

; $0 = 1 when this program runs with administrator rights (its token is elevated), else 0.
Function un.HasAdministratorRights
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

; Without administrator rights (and not the run an uninstaller started with them), runs the uninstaller of the
; registered install in its folder $INSTDIR (its folders as recorded: RequireSameFolders) with them and ends with its
; exit code. That file is judged against the record first (JudgeRecordedFile) and stays open, shared for reading
; alone, until Windows has started it: meanwhile nobody changes, renames or replaces it, nor renames its folder (NTFS
; refuses while a file in it is open); from its start on, its running program holds it. A file that is not the one
; Setup put is never started (EXIT_NOT_THE_INSTALL); the rights refused (the prompt declined) end with EXIT_NOT_ADMIN.
Function un.RunWithAdministratorRights
  ${IfThen} $ElevatedRun = 1 ${|} Return ${|}
  Call un.HasAdministratorRights
  ${IfThen} $0 = 1 ${|} Return ${|}
  Push $2
  Push $3
  Push $4
  Push $R0
  Push $R1
  StrCpy $R0 "$INSTDIR\${UNINSTALLER}"
  SetRegView 32
  ReadRegStr $3 HKLM "${RECORD_FILES_KEY}" $R0
  SetRegView 64
  ClearErrors
  Push $1
  StrCpy $0 $R0
  StrCpy $1 $3
  StrCpy $2 2
  Call un.JudgeRecordedFile
  Pop $1
  ${If} $0 != "ours"
    !insertmacro EarlyText $0 InstalledUninstallerChanged
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    SetErrorLevel ${EXIT_NOT_THE_INSTALL}
    Quit
  ${EndIf}
  ; The same switches; _?= last, after a blank, as NSIS takes it.
  StrCpy $3 "${ELEVATED_SWITCH} _?=$INSTDIR"
  ${IfThen} $Purge = 1 ${|} StrCpy $3 "/PURGE $3" ${|}
  ${If} ${Silent}
    StrCpy $3 "/S $3"
  ${EndIf}
  ; The started run's working folder, and this one's while it waits: the system folder, which holds nothing of ours
  ; (a process whose working folder is the install folder keeps it from being removed).
  StrCpy $R1 $SYSDIR
  System::Call 'kernel32::SetCurrentDirectoryW(w R1)'
  ; SHELLEXECUTEINFOW (its pads written out): SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI, the
  ; verb "runas" (Windows asks for the rights), SW_SHOWNORMAL.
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

; The uninstaller's trust in its record: a record that can't say what Setup put, or an install folder that is now a
; link or another folder, refuses the uninstall before anything is touched; the walk of the record acts only on the
; names Setup puts, and on a file only while it is still the one Setup put.

!define UNINSTALL_LOG "Uninstall.log"
; A value name the walk can't take (longer than an NSIS string) is named in the log by its start.
!define LOGGED_NAME_CHARS 200
; Value names are at most 16,383 characters.
!define RECORD_NAME_CHARS 16384
!define /math RECORD_NAME_BYTES ${RECORD_NAME_CHARS} * 2
!define /math RECORD_DATA_BYTES ${NSIS_MAX_STRLEN} * 2

Var RecordState      ; the record's state (RecordNames.nsh): "installed", or the half install's it was left in
Var SkippedFolders   ; the folders the record names that are none Setup makes, "|" between them
Var PriorPermissions ; the install folder's owner and access list before Setup (SDDL), given back when it stays, or ""
Var UninstallLog     ; the open Uninstall.log, or "" until its first line
Var LauncherLeft     ; 1: the uninstall launcher, found as Setup put it, is left to the end (un.RemoveSelf)
Var LauncherRecord   ; its record entry

; A line $0 into Uninstall.log in the install folder, made at its first line: never through a link planted under
; its name (deleting one under Wine deletes its target), nor into a folder that is gone.
Function un.LogLine
  Push $1
  ${If} $UninstallLog == ""
  ${AndIf} ${FileExists} "$INSTDIR\*.*"
    System::Call 'kernel32::GetFileAttributesW(w "$INSTDIR\${UNINSTALL_LOG}") i .r1'
    ${If} $1 <> -1
      IntOp $1 $1 & 0x410
      ${If} $1 = 0
        System::Call 'kernel32::DeleteFileW(w "$INSTDIR\${UNINSTALL_LOG}")'
      ${EndIf}
    ${EndIf}
    ; CREATE_NEW: whatever is still there stays as it is.
    System::Call 'kernel32::CreateFileW(w "$INSTDIR\${UNINSTALL_LOG}", i 0x40000000, i 1, p 0, i 1, i 0x80, p 0) p .r1'
    ${If} $1 <> -1
      System::Call 'kernel32::CloseHandle(p r1)'
      FileOpen $UninstallLog "$INSTDIR\${UNINSTALL_LOG}" w
      FileWriteUTF16LE /BOM $UninstallLog ""
    ${EndIf}
  ${EndIf}
  ${If} $UninstallLog != ""
    FileWriteUTF16LE $UninstallLog "$0$\r$\n"
  ${EndIf}
  ClearErrors
  Pop $1
FunctionEnd

Function un.CloseLog
  ${If} $UninstallLog != ""
    FileClose $UninstallLog
    StrCpy $UninstallLog ""
  ${EndIf}
FunctionEnd

; Refuses, touching nothing, because the folder $1 is now a link or another folder than Setup's.
Function un.RefuseChangedFolder
  !insertmacro EarlyText $0 FolderChanged
  Call un.RefuseFolder
FunctionEnd

; $RecordedFolders = the folders the record names that the uninstaller may remove when empty (RemovableFolders: the
; install folder and the parents Setup made for it); the others into $SkippedFolders.
Function un.KeepRemovableFolders
  StrCpy $0 $INSTDIR
  Call un.RemovableFolders
  StrCpy $RecordedFolders $0
  StrCpy $SkippedFolders $1
FunctionEnd

; Refuses (EXIT_NOT_THE_INSTALL) when the install folder or a folder Setup made for it is now a link, or the install
; folder is no longer the one Setup installed into (its final path or identity differ from the record's; a record
; of an earlier version has neither).
Function un.RequireSameFolders
  StrCpy $2 "$INSTDIR|$RecordedFolders"
  ${DoUntil} $2 == ""
    Call un.NextInList
    System::Call 'kernel32::GetFileAttributesW(w r1) i .r0'
    ${If} $0 <> -1
      IntOp $0 $0 & 0x400
      ${IfThen} $0 <> 0 ${|} Call un.RefuseChangedFolder ${|}
    ${EndIf}
  ${Loop}
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    Return
  ${EndIf}
  SetRegView 32
  ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "${RECORD_FINAL_PATH}"
  ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "${RECORD_FOLDER_IDENTITY}"
  SetRegView 64
  ClearErrors
  StrCpy $0 $INSTDIR
  Call un.FinalPath
  ${If} $3 != ""
  ${AndIf} $0 != $3
    StrCpy $1 $INSTDIR
    Call un.RefuseChangedFolder
  ${EndIf}
  ${If} $4 != ""
  ${AndIf} $1 != $4
    StrCpy $1 $INSTDIR
    Call un.RefuseChangedFolder
  ${EndIf}
FunctionEnd

; Refuses (EXIT_RECORD_DAMAGED) a finished install's record that can't say what Setup put: without "Files", or
; without the player in it, the uninstall would take our own files for another program's. It keeps the entry and
; says why (silent: in Uninstall.log). A half install's record (Setup stopped while installing, an uninstall stopped
; part-way) needs neither.
Function un.RequireRecord
  StrCpy $0 $INSTDIR
  Call un.PriorAccess
  StrCpy $PriorPermissions $0
  SetRegView 32
  ReadRegStr $RecordState HKLM "${UNINSTALL_KEY}" "${RECORD_STATE}"
  ReadRegStr $0 HKLM "${RECORD_FILES_KEY}" "$INSTDIR\${PLAYER}"
  SetRegView 64
  ClearErrors
  ${If} $RecordState S== "${STATE_INSTALLING}"
  ${OrIf} $RecordState S== "${STATE_UNINSTALLING}"
    Return
  ${EndIf}
  StrCpy $RecordState "${STATE_INSTALLED}"
  ${If} $0 == ""
  ${OrIf} $0 S== "${FILE_PENDING}"
    !insertmacro EarlyText $0 UnRecordDamaged
    Call un.LogLine
    Call un.CloseLog
    !insertmacro ProductMessage $0 ${BOX_STOP} $0 ${ANSWER_OK}
    Call un.ForgetOwnCopy
    SetErrorLevel ${EXIT_RECORD_DAMAGED}
    Quit
  ${EndIf}
FunctionEnd

; $0 = 1 when the path $0 is a name Setup puts (OwnFiles: the package's files directly in the install folder, the
; module in the system folder, the Start menu's two entries), else 0. A name holding a wildcard never is.
Function un.IsNameSetupPuts
  Push $1
  Push $2
  Push $3
  StrLen $1 $0
  System::Call 'shlwapi::StrCSpnW(w r0, w "*?") i .r2'
  StrCpy $3 $0
  StrCpy $0 0
  ${If} $2 = $1
    StrCpy $2 $INSTDIR
    Call un.OwnFiles
    StrCpy $2 $0
    StrCpy $0 0
    ${DoUntil} $2 == ""
      Call un.NextInList
      ${IfThen} $3 == $1 ${|} StrCpy $0 1 ${|}
    ${Loop}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; One entry of the record's files as the walk read it ($0 its error, $1 its name's length, $2 its type, $3 its
; data's size, $7 and $8 the buffers; $5 free): removed when the uninstaller may and it is still ours, else named in
; the log; passed over when nothing is there.
Function un.TakeRecordEntry
  ${If} $0 <> 0
  ${OrIf} $1 >= ${NSIS_MAX_STRLEN}
  ${OrIf} $2 <> 1
    ${If} $0 = 0
      System::Call 'kernel32::lstrcpynW(w .r0, p r7, i ${LOGGED_NAME_CHARS})'
      ${IfThen} $1 >= ${LOGGED_NAME_CHARS} ${|} StrCpy $0 "$0..." ${|}
    ${Else}
      StrCpy $0 "#$4"
    ${EndIf}
    StrCpy $0 "$(UninstallUnreadable) $0"
    Call un.LogLine
    Return
  ${EndIf}
  ; Nothing under the name (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND): nothing to remove nor to leave alone, and no
  ; judgment beyond that one call: a record grown by many such names is walked at the pace of the registry. A name
  ; Windows can't take (a wildcard's) fails otherwise, and is judged and named in the log below.
  System::Call 'kernel32::GetFileAttributesW(p r7) i .r0 ?e'
  Pop $5
  ${If} $0 = -1
  ${AndIf} $5 >= 2
  ${AndIf} $5 <= 3
    Return
  ${EndIf}
  System::Call 'kernel32::lstrcpynW(w .r1, p r7, i ${NSIS_MAX_STRLEN})'
  IntOp $3 $3 / 2
  IntOp $3 $3 + 1
  System::Call 'kernel32::lstrcpynW(w .r3, p r8, i r3)'
  StrCpy $0 $1
  Call un.IsNameSetupPuts
  ${If} $0 = 0
    StrCpy $0 "$(UninstallSkipped) $1"
    Call un.LogLine
    Return
  ${EndIf}
  ; The uninstaller running in place is left to un.RemoveSelf.
  StrCpy $0 $EXEPATH
  Push $1
  Call un.SamePath
  Pop $1
  ${IfThen} $0 = 1 ${|} Return ${|}
  ; So is the uninstall launcher, which may have started this run and wait for it (its running file shares no
  ; deletion), and which an uninstall stopped part-way needs to be run again: judged here, removed last.
  StrCpy $2 0
  ${IfThen} $1 == "$INSTDIR\${UNINSTALLER}" ${|} StrCpy $2 1 ${|}
  ; A file Setup was putting when it stopped (never finished, so never changed since) goes as it is, in a half
  ; install only: a finished install has none.
  ${If} $3 S== "${FILE_PENDING}"
  ${AndIf} $RecordState S== "${STATE_INSTALLED}"
    StrCpy $3 ""
  ${EndIf}
  ; Judged and deleted through one handle (JudgeRecordedFile); the launcher judged only.
  Push $1
  StrCpy $0 $1
  StrCpy $1 $3
  ${If} $2 = 1
    StrCpy $2 0
    StrCpy $LauncherRecord $1
    Call un.JudgeRecordedFile
    ${IfThen} $0 == "ours" ${|} StrCpy $LauncherLeft 1 ${|}
  ${Else}
    StrCpy $2 1
    Call un.JudgeRecordedFile
  ${EndIf}
  Pop $1
  ${If} $0 == "ours"
  ${OrIf} $0 == "gone"
    Return
  ${EndIf}
  DetailPrint "$(UninstallKept) $1"
  StrCpy $0 "$(UninstallKept) $1"
  Call un.LogLine
FunctionEnd

; Each file the record names, when it is still as Setup put it; a file changed since stays, and every entry left
; alone is named in the details and in Uninstall.log in the install folder. The walk reads the record itself: an
; entry NSIS can't read (a name longer than its strings) would end EnumRegValue's.
Function un.RemoveRecordedFiles
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  StrCpy $2 $SkippedFolders
  ${DoUntil} $2 == ""
    Call un.NextInList
    StrCpy $0 "$(UninstallSkipped) $1"
    Call un.LogLine
  ${Loop}
  ; HKEY_LOCAL_MACHINE (sign-extended, as Windows' handles are); KEY_READ | KEY_WOW64_32KEY.
  System::Call 'advapi32::RegOpenKeyExW(p -2147483646, w "${RECORD_FILES_KEY}", i 0, i 0x20219, *p .r6) i .r0'
  ${If} $0 = 0
    System::Alloc ${RECORD_NAME_BYTES}
    Pop $7
    System::Alloc ${RECORD_DATA_BYTES}
    Pop $8
    StrCpy $4 0
    ${Do}
      System::Call 'advapi32::RegEnumValueW(p r6, i r4, p r7, *i ${RECORD_NAME_CHARS} r1, p 0, *i .r2, p r8, \
          *i ${RECORD_DATA_BYTES} r3) i .r0'
      ; ERROR_NO_MORE_ITEMS ends the walk, as does any error but ERROR_MORE_DATA (a value too long, skipped): the key
      ; gone or unreadable would fail at every index.
      ${If} $0 <> 0
      ${AndIf} $0 <> 234
        ${ExitDo}
      ${EndIf}
      IntOp $4 $4 + 1
      Call un.TakeRecordEntry
    ${Loop}
    System::Free $8
    System::Free $7
    System::Call 'advapi32::RegCloseKey(p r6)'
  ${EndIf}
  Call un.CloseLog
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
FunctionEnd

; The install folder's own owner and access list back, when it stays and the record says Setup found it there (Setup
; gave it Program Files'); a folder Setup made gets nothing.
Function un.GiveBackPriorPermissions
  ${If} $PriorPermissions != ""
  ${AndIf} ${FileExists} "$INSTDIR\*.*"
    StrCpy $0 $INSTDIR
    StrCpy $1 $PriorPermissions
    Call un.SetFolderAccess
  ${EndIf}
FunctionEnd

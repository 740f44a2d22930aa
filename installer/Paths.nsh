; Paths as Windows resolves them: one spelling of a folder or a file, so that two spellings of the same place (short
; 8.3 names, "..", letter case, a last backslash, "\\?\") compare equal, for Setup and the uninstaller; and, for Setup,
; what a path really reaches behind links and drive substitutions.

!macro DefinePathFunctions PREFIX
  ; $0 = the full path of $0: "\\?\" taken off, "." and ".." resolved, short names made long where the path
  ; exists, no backslash at its end unless it is a drive's root.
  Function ${PREFIX}FullPath
    Push $1
    Push $2
    StrCpy $1 $0 8
    ${If} $1 == "\\?\UNC\"
      StrCpy $0 $0 "" 8
      StrCpy $0 "\\$0"
    ${Else}
      StrCpy $1 $0 4
      ${IfThen} $1 == "\\?\" ${|} StrCpy $0 $0 "" 4 ${|}
    ${EndIf}
    ${If} $0 != ""
      System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
      ${If} $2 > 0
      ${AndIf} $2 < ${NSIS_MAX_STRLEN}
        StrCpy $0 $1
      ${EndIf}
      System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
      ${If} $2 > 0
      ${AndIf} $2 < ${NSIS_MAX_STRLEN}
        StrCpy $0 $1
      ${EndIf}
      StrCpy $1 $0 1 -1
      ${If} $1 == "\"
        System::Call 'shlwapi::PathIsRootW(w r0) i .r2'
        ${IfThen} $2 = 0 ${|} StrCpy $0 $0 -1 ${|}
      ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
  FunctionEnd

  ; $0 = 1 when the paths $0 and $1 name the same place (== ignores letter case, as Windows does), else 0.
  Function ${PREFIX}SamePath
    ${If} $0 == ""
    ${OrIf} $1 == ""
      StrCpy $0 0
      Return
    ${EndIf}
    Push $1
    Push $1
    Call ${PREFIX}FullPath
    Exch $0
    Call ${PREFIX}FullPath
    Pop $1
    ${If} $0 == $1
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
    Pop $1
  FunctionEnd
!macroend

; $0 = 1 when the path $0 is the folder $1 or below it (both full paths, compared as Windows does), else 0.
!macro DefineIsBelow PREFIX
Function ${PREFIX}IsBelow
  Push $2
  Push $3
  StrLen $2 $1
  StrCpy $3 $0 $2
  ${If} $3 != $1
  ${OrIf} $1 == ""
    StrCpy $0 0
  ${Else}
    StrCpy $3 $1 1 -1
    ${If} $3 == "\"
      StrCpy $0 1
    ${Else}
      StrCpy $3 $0 1 $2
      ${If} $3 == "\"
      ${OrIf} $3 == ""
        StrCpy $0 1
      ${Else}
        StrCpy $0 0
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
FunctionEnd
!macroend
!insertmacro DefineIsBelow ""
!insertmacro DefineIsBelow "un."

; ---- What a path really is (Setup's) ----

; $0 = the final path of the file or folder $0 (links and substituted drives followed, as an opened handle has
; it, "\\?\" taken off), $1 = its identity "<volume serial>-<file index>" in upper-case hex; both "" when it
; can't be opened.
!macro DefineFinalPath PREFIX
Function ${PREFIX}FinalPath
  Push $2
  Push $3
  Push $4
  StrCpy $1 ""
  ; FILE_READ_ATTRIBUTES, every sharing mode, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS (a folder too).
  System::Call 'kernel32::CreateFileW(w r0, i 0x80, i 7, p 0, i 3, i 0x02000000, p 0) p .r2'
  StrCpy $0 ""
  ${If} $2 <> -1
    System::Call 'kernel32::GetFinalPathNameByHandleW(p r2, w .r3, i ${NSIS_MAX_STRLEN}, i 0) i .r4'
    ${If} $4 > 0
    ${AndIf} $4 < ${NSIS_MAX_STRLEN}
      StrCpy $0 $3
      Call ${PREFIX}FullPath
    ${EndIf}
    Push $0
    StrCpy $0 $2
    Call ${PREFIX}HandleIdentity
    StrCpy $1 $0
    Pop $0
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; $0 = the identity "<volume serial>-<file index>" (upper-case hex) of the file or folder open as the handle $0, or
; "" when Windows can't tell.
Function ${PREFIX}HandleIdentity
  Push $1
  Push $2
  Push $3
  Push $4
  System::Alloc 52
  Pop $1
  System::Call 'kernel32::GetFileInformationByHandle(p r0, p r1) i .r2'
  StrCpy $0 ""
  ${If} $2 <> 0
    ; BY_HANDLE_FILE_INFORMATION: the volume's serial number at 28, the file index (high, low) at 44.
    System::Call '*$1(i, i, i, i, i, i, i, i .r2, i, i, i, i .r3, i .r4)'
    IntFmt $2 "%08X" $2
    IntFmt $3 "%08X" $3
    IntFmt $4 "%08X" $4
    StrCpy $0 "$2-$3$4"
  ${EndIf}
  System::Free $1
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd
!macroend
!insertmacro DefineFinalPath ""
!insertmacro DefineFinalPath "un."

; $0 = the path $0 (a full path) as it really is: the final path of the nearest part of it that is there, with
; the rest as given.
Function RealPath
  Push $1
  Push $2
  Push $3
  StrCpy $2 $0
  StrCpy $3 ""
  ${Do}
    ${IfThen} ${FileExists} "$2\*.*" ${|} ${ExitDo} ${|}
    ${IfThen} ${FileExists} $2 ${|} ${ExitDo} ${|}
    StrLen $1 $2
    ${IfThen} $1 <= 3 ${|} ${ExitDo} ${|}
    ${GetFileName} $2 $1
    ${If} $3 == ""
      StrCpy $3 $1
    ${Else}
      StrCpy $3 "$1\$3"
    ${EndIf}
    ${GetParent} $2 $2
  ${LoopUntil} $2 == ""
  ; A drive's root with its backslash: "C:" alone names the folder of that drive Setup's environment keeps as its
  ; current one ("=C:"), wherever that is.
  StrCpy $1 $2 1 -1
  ${IfThen} $1 == ":" ${|} StrCpy $2 "$2\" ${|}
  Push $0
  StrCpy $0 $2
  Call FinalPath
  ${If} $0 == ""
    Pop $0
  ${Else}
    Pop $1
    StrCpy $1 $0 1 -1
    ${IfThen} $1 == "\" ${|} StrCpy $0 $0 -1 ${|}
    ${IfThen} $3 != "" ${|} StrCpy $0 "$0\$3" ${|}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0 = the first part of the path $0, from its end, that is a reparse point (a junction, a folder or file link),
; or "" when none is.
Function LinkOnPath
  Push $1
  Push $2
  StrCpy $1 $0
  StrCpy $0 ""
  ${Do}
    System::Call 'kernel32::GetFileAttributesW(w r1) i .r2'
    ${If} $2 <> -1
      IntOp $2 $2 & 0x400
      ${If} $2 <> 0
        StrCpy $0 $1
        ${ExitDo}
      ${EndIf}
    ${EndIf}
    StrLen $2 $1
    ${IfThen} $2 <= 3 ${|} ${ExitDo} ${|}
    ${GetParent} $1 $1
  ${LoopUntil} $1 == ""
  Pop $2
  Pop $1
FunctionEnd

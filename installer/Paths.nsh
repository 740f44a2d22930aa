; Paths as Windows resolves them, for Setup and the uninstaller: one spelling of a folder or a file, so that two
; spellings of the same place (short 8.3 names, "..", letter case, a last backslash, "\\?\") compare equal.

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

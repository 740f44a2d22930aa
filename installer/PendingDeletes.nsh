; Windows' list of paths to delete at the next restart (MoveFileEx's delayed deletions, which an uninstaller run in
; place leaves for its own file and folder): Setup asks whether a path is on it, and takes a path off it before it
; puts a file or a folder there, so that a restart never deletes the live install; the uninstall launcher asks
; whether it is what an uninstall left there.

!define SESSION_MANAGER_KEY "System\CurrentControlSet\Control\Session Manager"
!define PENDING_VALUE "PendingFileRenameOperations"

; $0 = 1 when $0 is to be deleted at the next restart, else 0. With $1 = 1 it is taken off the list too.
Function PendingDeletion
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  Push $R0
  Push $R1
  Push $R2
  StrCpy $R0 $0
  StrCpy $R1 $1
  StrCpy $0 0
  ; KEY_QUERY_VALUE, and KEY_SET_VALUE to take it off (administrators alone), in the 64-bit view.
  StrCpy $2 0x101
  ${IfThen} $R1 = 1 ${|} StrCpy $2 0x103 ${|}
  System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${SESSION_MANAGER_KEY}", i 0, i r2, *p .R2) i .r3'
  ${If} $3 = 0
    System::Call 'advapi32::RegQueryValueExW(p R2, w "${PENDING_VALUE}", p 0, *i .r4, p 0, *i .r5) i .r3'
    ; REG_MULTI_SZ
    ${If} $3 = 0
    ${AndIf} $4 = 7
      IntOp $6 $5 + 8
      System::Alloc $6
      Pop $7
      System::Alloc $6
      Pop $8
      System::Call 'advapi32::RegQueryValueExW(p R2, w "${PENDING_VALUE}", p 0, p 0, p r7, *i r5) i .r3'
      ; Pairs of "\??\source" and the target, empty for a deletion; what stays is copied to $8, $9 bytes.
      StrCpy $9 0
      StrCpy $4 $7
      ${Do}
        System::Call 'kernel32::lstrlenW(p r4) i .r5'
        ${IfThen} $5 = 0 ${|} ${ExitDo} ${|}
        System::Call 'kernel32::lstrcpynW(w .r3, p r4, i ${NSIS_MAX_STRLEN})'
        IntOp $5 $5 + 1
        IntOp $5 $5 * 2
        System::Int64Op $4 + $5
        Pop $6
        System::Call 'kernel32::lstrlenW(p r6) i .r2'
        IntOp $2 $2 + 1
        IntOp $2 $2 * 2
        StrCpy $6 $3 4
        ${IfThen} $6 == "\??\" ${|} StrCpy $3 $3 "" 4 ${|}
        StrCpy $6 $3 1 -1
        ${IfThen} $6 == "\" ${|} StrCpy $3 $3 -1 ${|}
        ${If} $3 == $R0
        ${AndIf} $2 = 2
          StrCpy $0 1
        ${Else}
          ; Kept: the pair as it stands.
          IntOp $6 $5 + $2
          System::Int64Op $8 + $9
          Pop $3
          System::Call 'kernel32::RtlMoveMemory(p r3, p r4, i r6)'
          IntOp $9 $9 + $6
        ${EndIf}
        System::Int64Op $4 + $5
        Pop $4
        System::Int64Op $4 + $2
        Pop $4
      ${Loop}
      ${If} $0 = 1
      ${AndIf} $R1 = 1
        ; The list's end: an empty string.
        System::Int64Op $8 + $9
        Pop $3
        System::Call '*$3(&i2 0)'
        IntOp $9 $9 + 2
        ${If} $9 > 2
          System::Call 'advapi32::RegSetValueExW(p R2, w "${PENDING_VALUE}", i 0, i 7, p r8, i r9)'
        ${Else}
          System::Call 'advapi32::RegDeleteValueW(p R2, w "${PENDING_VALUE}")'
        ${EndIf}
      ${EndIf}
      System::Free $7
      System::Free $8
    ${EndIf}
    System::Call 'advapi32::RegCloseKey(p R2)'
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

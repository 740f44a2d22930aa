; Deleting what is plainly ours, for Setup and the uninstaller: an entry is judged through the one handle that then
; deletes it, by what it is (no reparse point, a file with one name) and where it is (the handle's final path is the
; path it must have: no link of any kind, a Unix link under Wine included, leads elsewhere). Windows would delete a
; link itself, but Wine's DeleteFileW deletes what a Unix link leads to.

!macro DefinePlainFileFunctions PREFIX
  ; $0 = 1 when the file or folder open as the handle $0 is no link (no reparse point) and, for a file, has one name,
  ; else 0.
  Function ${PREFIX}PlainByHandle
    Push $1
    Push $2
    Push $3
    System::Alloc 52
    Pop $1
    System::Call 'kernel32::GetFileInformationByHandle(p r0, p r1) i .r2'
    StrCpy $0 0
    ${If} $2 <> 0
      ; The attributes and the number of names.
      System::Call '*$1(i .r2, i, i, i, i, i, i, i, i, i, i .r3)'
      IntOp $2 $2 & 0x410
      ${If} $2 = 0x10
        StrCpy $0 1
      ${ElseIf} $2 = 0
      ${AndIf} $3 = 1
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    System::Free $1
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd

  ; $0 = 1 when the handle $0's final path is the path $1 (both compared as Windows spells them), else 0.
  Function ${PREFIX}HandleIsAt
    Push $2
    Push $3
    System::Call 'kernel32::GetFinalPathNameByHandleW(p r0, w .r2, i ${NSIS_MAX_STRLEN}, i 0) i .r3'
    StrCpy $0 0
    ${If} $3 > 0
    ${AndIf} $3 < ${NSIS_MAX_STRLEN}
      StrCpy $0 $2
      Call ${PREFIX}FullPath
      StrCpy $2 $0
      StrCpy $0 $1
      Call ${PREFIX}FullPath
      ${If} $0 == $2
        StrCpy $0 1
      ${Else}
        StrCpy $0 0
      ${EndIf}
    ${EndIf}
    Pop $3
    Pop $2
  FunctionEnd

  ; Deletes the entry $0, given as its final path must read (its folder's final path and its name), when it is plainly
  ; ours: a plain file with one name, or with $1 = 1 a plain folder too, with each plain entry in it as this judges it
  ; (what is not stays, and so do the folders above it). Each is judged, listed and deleted through one handle that
  ; nobody may delete or rename meanwhile. A file open without delete sharing (a program running from it) stays.
  Function ${PREFIX}DeletePlainEntry
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    Push $8
    StrCpy $2 $0
    ; DELETE | FILE_READ_DATA (a folder: its listing) | FILE_READ_ATTRIBUTES, others may read and write,
    ; OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT: the name itself.
    System::Call 'kernel32::CreateFileW(w r2, i 0x00010081, i 3, p 0, i 3, i 0x02200000, p 0) p .r3'
    ${If} $3 <> -1
      StrCpy $0 $3
      Call ${PREFIX}PlainByHandle
      ${If} $0 = 1
        StrCpy $0 $3
        Push $1
        StrCpy $1 $2
        Call ${PREFIX}HandleIsAt
        Pop $1
      ${EndIf}
      ${If} $0 = 1
        System::Call 'kernel32::GetFileAttributesW(w r2) i .r4'
        IntOp $4 $4 & 0x10
        ${If} $4 <> 0
        ${AndIf} $1 <> 1
          StrCpy $0 0
        ${ElseIf} $4 <> 0
          ; Its entries first, each by its own path below this folder's, listed through this handle
          ; (FileIdBothDirectoryRestartInfo, then FileIdBothDirectoryInfo).
          System::Alloc 8192
          Pop $4
          StrCpy $5 11
          ${Do}
            System::Call 'kernel32::GetFileInformationByHandleEx(p r3, i r5, p r4, i 8192) i .r6'
            ${IfThen} $6 = 0 ${|} ${ExitDo} ${|}
            StrCpy $5 10
            ; FILE_ID_BOTH_DIR_INFO: the next entry's offset, the name's length (at 60) and the name (at 104).
            StrCpy $7 $4
            ${Do}
              System::Call '*$7(i .r8, i, l, l, l, l, l, l, i, i .r6)'
              System::Int64Op $7 + 104
              Pop $0
              IntOp $6 $6 / 2
              IntOp $6 $6 + 1
              System::Call 'kernel32::lstrcpynW(w .r0, p r0, i r6)'
              ${If} $0 != "."
              ${AndIf} $0 != ".."
                StrCpy $0 "$2\$0"
                Call ${PREFIX}DeletePlainEntry
              ${EndIf}
              ${IfThen} $8 = 0 ${|} ${ExitDo} ${|}
              System::Int64Op $7 + $8
              Pop $7
            ${Loop}
          ${Loop}
          System::Free $4
          StrCpy $0 1
        ${EndIf}
      ${EndIf}
      ${If} $0 = 1
        ; FileDispositionInfo: gone as the handle closes (a folder only when empty).
        System::Call 'kernel32::SetFileInformationByHandle(p r3, i 4, *i 1, i 4)'
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
    ClearErrors
    Pop $8
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend
!insertmacro DefinePlainFileFunctions ""
!insertmacro DefinePlainFileFunctions "un."

; The install record: what Setup made, kept with the uninstall entry (under HKLM, which only administrators
; change), so that the uninstaller removes exactly that and Setup knows its own earlier install. "Files" names each
; file Setup put (the value's name is its full path) with its size and SHA-256; "Folders" holds the folders Setup
; created, numbered from the outermost ("1" = C:\Spiele for C:\Spiele\Velmora when C:\Spiele was not there), each
; with its identity beside it ("1.Identity") and, made outside Program Files, the owner and permissions Setup gave it
; ("1.Permissions", SDDL; "pending" until it has them). Its names and states are RecordNames.nsh's; here are the
; checks Setup and the uninstaller share.

!define FINGERPRINT_CHUNK 1048576
; The files Setup puts into the install folder: PACKAGE_FILES, "|" between them, from the build's package list
; (PackageFiles.nsh). The uninstaller removes no other name there.
!include "${PACKAGE_LIST}"
; Setup's own files of an install in the folder $2, the only names Setup and the uninstaller remove by a record: the
; package's in the folder, the module in the system folder, the Start menu's two entries (all users'), "|" between.
!searchreplace OWN_FOLDER_FILES "$2\${PACKAGE_FILES}" "|" "|$2\"
!define OWN_FILES "${OWN_FOLDER_FILES}|$SYSDIR\${MODULE}|$SMPROGRAMS\${WALLPAPER_SHORTCUT}|$SMPROGRAMS\${SETTINGS_SHORTCUT}"

!macro DefineRecordFunctions PREFIX
  ; $0 = "<size> <SHA-256 in Base64>" of the file open for reading as the handle $0 (read from where it stands: a
  ; handle just opened reads it all), or "" when it can't be read.
  Function ${PREFIX}HandleFingerprint
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    StrCpy $1 $0
    StrCpy $7 ""
    System::Call 'kernel32::GetFileSizeEx(p r1, *l .r2) i .r3'
    ; PROV_RSA_AES, CRYPT_VERIFYCONTEXT; CALG_SHA_256.
    System::Call 'advapi32::CryptAcquireContextW(*p .r4, p 0, p 0, i 24, i 0xF0000000) i .r3'
    ${If} $3 <> 0
      System::Call 'advapi32::CryptCreateHash(p r4, i 0x800C, p 0, i 0, *p .r5) i .r3'
      ${If} $3 <> 0
        System::Alloc ${FINGERPRINT_CHUNK}
        Pop $6
        ${Do}
          System::Call 'kernel32::ReadFile(p r1, p r6, i ${FINGERPRINT_CHUNK}, *i .r0, p 0) i .r3'
          ${If} $3 = 0
          ${OrIf} $0 = 0
            ${ExitDo}
          ${EndIf}
          System::Call 'advapi32::CryptHashData(p r5, p r6, i r0, i 0) i .r3'
        ${LoopWhile} $3 <> 0
        ${If} $3 <> 0
          System::Call 'advapi32::CryptGetHashParam(p r5, i 2, p r6, *i 32, i 0) i .r3'
        ${EndIf}
        ${If} $3 <> 0
          ; CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF
          System::Call 'crypt32::CryptBinaryToStringW(p r6, i 32, i 0x40000001, w .r0, *i ${NSIS_MAX_STRLEN}) i .r3'
          ${IfThen} $3 <> 0 ${|} StrCpy $7 "$2 $0" ${|}
        ${EndIf}
        System::Free $6
        System::Call 'advapi32::CryptDestroyHash(p r5)'
      ${EndIf}
      System::Call 'advapi32::CryptReleaseContext(p r4, i 0)'
    ${EndIf}
    StrCpy $0 $7
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd

  ; $0 = how the file $0 stands against its record entry $1 ("<size> <SHA-256>", or "pending" for one Setup was
  ; putting): "ours" while it is still the file Setup put: a plain file (no reparse point) with one name, reached by
  ; its own path (the opened handle's final path is $0: no link of any kind leads elsewhere) and, unless pending, of
  ; the recorded size and then the recorded SHA-256 (the size first: a file grown huge is never read); "gone" when
  ; nothing is there; else "changed". With $2 = 1 a file found ours is deleted through the handle that was judged:
  ; "ours" then means deleted, "kept" that it could not be. With $2 = 2 a file found ours stays open: $2 = the judged
  ; handle (reading alone: a program NSIS made opens its own file sharing only reading), for the caller to use and
  ; close. Open with read sharing alone, the file can't be written, renamed or deleted by another between the
  ; judgement and the deletion or the use.
  Function ${PREFIX}JudgeRecordedFile
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    Push $R0
    Push $R1
    StrCpy $3 $0
    ; GENERIC_READ (and DELETE), OPEN_EXISTING, the name itself, never what a reparse point there leads to
    ; (FILE_FLAG_OPEN_REPARSE_POINT).
    StrCpy $4 0x80000000
    ${IfThen} $2 = 1 ${|} StrCpy $4 0x80010000 ${|}
    System::Call 'kernel32::CreateFileW(w r3, i r4, i 1, p 0, i 3, i 0x00200000, p 0) p .r4'
    ${If} $4 = -1
      System::Call 'kernel32::GetFileAttributesW(w r3) i .r0'
      ${If} $0 = -1
        StrCpy $0 "gone"
      ${Else}
        StrCpy $0 "changed"
      ${EndIf}
      Goto done
    ${EndIf}
    StrCpy $0 "changed"
    System::Alloc 52
    Pop $5
    System::Call 'kernel32::GetFileInformationByHandle(p r4, p r5) i .r6'
    ${If} $6 <> 0
    ${AndIf} $1 != ""
      ; The attributes, the size's two halves and the number of names.
      System::Call '*$5(i .r6, i, i, i, i, i, i, i, i .R0, i .R1, i .r7)'
      System::Int64Op $R0 << 32
      Pop $R0
      System::Int64Op $R1 & 0xFFFFFFFF
      Pop $R1
      System::Int64Op $R0 + $R1
      Pop $R0
      IntOp $6 $6 & 0x410
      ${If} $6 = 0
      ${AndIf} $7 = 1
        System::Call 'kernel32::GetFinalPathNameByHandleW(p r4, w .R1, i ${NSIS_MAX_STRLEN}, i 0) i .r6'
        ${If} $6 > 0
        ${AndIf} $6 < ${NSIS_MAX_STRLEN}
          StrCpy $0 $R1
          Call ${PREFIX}FullPath
          StrCpy $R1 $0
          StrCpy $0 $3
          Call ${PREFIX}FullPath
          StrCpy $6 $0
          StrCpy $0 "changed"
          ${If} $6 == $R1
            ${WordFind} $1 " " "+1{" $7
            ${If} $1 S== "${FILE_PENDING}"
              StrCpy $0 "ours"
            ${ElseIf} $R0 == $7
              StrCpy $0 $4
              Call ${PREFIX}HandleFingerprint
              ${If} $0 != ""
              ${AndIf} $0 S== $1
                StrCpy $0 "ours"
              ${Else}
                StrCpy $0 "changed"
              ${EndIf}
            ${EndIf}
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
    ${If} $0 == "ours"
    ${AndIf} $2 = 1
      ; FileDispositionInfo: the file goes as this handle closes.
      System::Call 'kernel32::SetFileInformationByHandle(p r4, i 4, *i 1, i 4) i .r6'
      ${IfThen} $6 = 0 ${|} StrCpy $0 "kept" ${|}
    ${EndIf}
    System::Free $5
    ${If} $0 == "ours"
    ${AndIf} $2 = 2
      StrCpy $2 $4
    ${Else}
      System::Call 'kernel32::CloseHandle(p r4)'
    ${EndIf}
    done:
    ClearErrors
    Pop $R1
    Pop $R0
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
  FunctionEnd

  ; $0 = Setup's own files of an install in the folder $2 (OWN_FILES), "|" between them.
  Function ${PREFIX}OwnFiles
    SetShellVarContext all
    StrCpy $0 "${OWN_FILES}"
    SetShellVarContext current
  FunctionEnd

  ; $1 = the first entry of the "|"-separated list $2 (no path holds "|"), $2 = the rest.
  Function ${PREFIX}NextInList
    Push $3
    Push $4
    StrCpy $3 0
    ${Do}
      StrCpy $4 $2 1 $3
      ${If} $4 == "|"
      ${OrIf} $4 == ""
        ${ExitDo}
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
    StrCpy $1 $2 $3
    IntOp $3 $3 + 1
    StrCpy $2 $2 "" $3
    Pop $4
    Pop $3
  FunctionEnd

  ; $0 = the folders the record says Setup made, "|" between them, the innermost first.
  Function ${PREFIX}RecordedFolders
    Push $1
    Push $2
    StrCpy $0 ""
    SetRegView 32
    StrCpy $1 1
    ${Do}
      ReadRegStr $2 HKLM "${RECORD_FOLDERS_KEY}" $1
      ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
      ${If} $0 == ""
        StrCpy $0 $2
      ${Else}
        StrCpy $0 "$2|$0"
      ${EndIf}
      IntOp $1 $1 + 1
    ${Loop}
    SetRegView 64
    ClearErrors
    Pop $2
    Pop $1
  FunctionEnd
  ; The uninstall launcher judges files only: what it leaves out needs the checks of Setup's folder page.
  !ifndef UNINSTALL_LAUNCHER
  ; $0 = the folders of the record that may go when empty for the install in the folder $0, the innermost first: the
  ; install folder and the parents Setup made for it, never a drive's root nor a folder of Windows' own; $1 = the
  ; others, "|" between them. Setup records the folders it makes outermost first, each with its identity: a parent is
  ; Setup's only on the chain up from the install folder, recorded before its child, and still the folder it made (a
  ; record of an earlier version, without identities, keeps its parents).
  Function ${PREFIX}RemovableFolders
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    Call ${PREFIX}FullPath
    ; $3: the folder the chain takes next, from the install folder up; $4: the last one taken.
    StrCpy $3 $0
    StrCpy $4 ""
    StrCpy $5 ""
    StrCpy $6 ""
    SetRegView 32
    StrCpy $7 1
    ${Do}
      ReadRegStr $1 HKLM "${RECORD_FOLDERS_KEY}" $7
      ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
      IntOp $7 $7 + 1
    ${Loop}
    ${DoWhile} $7 > 1
      IntOp $7 $7 - 1
      ReadRegStr $2 HKLM "${RECORD_FOLDERS_KEY}" $7
      StrCpy $0 $2
      Call ${PREFIX}FullPath
      ; Recorded again by a Setup run again: taken already.
      ${IfThen} $0 == $4 ${|} ${Continue} ${|}
      ${If} $0 == $3
        System::Call 'shlwapi::PathIsRootW(w r3) i .r0'
        ${If} $0 = 0
          StrCpy $0 $3
          Call ${PREFIX}KnownFolder
        ${EndIf}
        ${If} $0 = 0
        ${AndIf} $4 != ""
          ReadRegStr $1 HKLM "${RECORD_FOLDERS_KEY}" "$7${RECORD_IDENTITY_SUFFIX}"
          StrCpy $0 $3
          Push $1
          Call ${PREFIX}FinalPath
          Pop $0
          ${If} $0 == ""
          ${OrIf} $0 != $1
            StrCpy $0 1
          ${Else}
            StrCpy $0 0
          ${EndIf}
        ${EndIf}
        ${If} $0 = 0
          ${If} $6 == ""
            StrCpy $6 $2
          ${Else}
            StrCpy $6 "$6|$2"
          ${EndIf}
          StrCpy $4 $3
          ${GetParent} $3 $3
          ${Continue}
        ${EndIf}
      ${EndIf}
      ${If} $5 == ""
        StrCpy $5 $2
      ${Else}
        StrCpy $5 "$5|$2"
      ${EndIf}
    ${Loop}
    SetRegView 64
    ClearErrors
    StrCpy $0 $6
    StrCpy $1 $5
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
  FunctionEnd
  !endif
!macroend

; The install record: what Setup made, kept with the uninstall entry (under HKLM, which only administrators
; change), so that the uninstaller removes exactly that and Setup knows its own earlier install. "Files" names each
; file Setup put (the value's name is its full path) with its size and SHA-256; "Folders" holds the folders Setup
; created, numbered from the outermost ("1" = C:\Spiele for C:\Spiele\Velmora when C:\Spiele was not there), and
; beside each made outside Program Files the owner and permissions Setup gave it ("1.Permissions", SDDL; "pending" until
; it has them).

!define RECORD_FILES_KEY "${UNINSTALL_KEY}\Files"
!define RECORD_FOLDERS_KEY "${UNINSTALL_KEY}\Folders"
!define FINGERPRINT_CHUNK 1048576
; Beside the entry: "installing" while Setup puts the files (a "Files" value of "pending" is one it was putting),
; "installed" once done (an earlier version's record has none); the install folder's final path and identity as
; Setup found them; the owner and access list an existing folder had before Setup (given back when the folder stays).
!define RECORD_STATE "State"
!define RECORD_FINAL_PATH "FinalPath"
!define RECORD_FOLDER_IDENTITY "FolderIdentity"
!define RECORD_PRIOR_PERMISSIONS "PriorPermissions"
!define RECORD_PRIOR_OWNER "PriorOwner"
; What Setup gave that folder ("pending" until it has it): Wine keeps no owners, its tests read them here.
!define RECORD_GIVEN_PERMISSIONS "Permissions"
; The files Setup puts into the install folder, "|" between them: the uninstaller removes no other name there.
!define PACKAGE_FILES "${PLAYER}|${MODULE}|Leaves.txt|units.SSS|Background.bmp|${UNINSTALLER}"

!macro DefineRecordFunctions PREFIX
  ; $0 = "<size> <SHA-256 in Base64>" of the file $0, or "" when it can't be read.
  Function ${PREFIX}FileFingerprint
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    StrCpy $7 ""
    ; GENERIC_READ, others may read and delete, OPEN_EXISTING.
    System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 5, p 0, i 3, i 0, p 0) p .r1'
    ${If} $1 <> -1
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
      System::Call 'kernel32::CloseHandle(p r1)'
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
!macroend

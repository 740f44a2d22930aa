; Finding the earlier install: what Windows' list of programs names, and whether that folder holds an install of ours,
; one a Setup stopped half-way, a damaged record, or nothing of ours at all.

; $0 = 1 when the file $0 is our player: its version block names the product and its maker.
Function IsOurPlayer
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 0
  System::Call 'version::GetFileVersionInfoSizeW(w r0, p 0) i .r1'
  ${If} $1 > 0
    System::Alloc $1
    Pop $2
    System::Call 'version::GetFileVersionInfoW(w r0, i 0, i r1, p r2) i .r3'
    ${If} $3 <> 0
      System::Call 'version::VerQueryValueW(p r2, w "\StringFileInfo\040904b0\ProductName", *p .r3, *i .r1) i .r1'
      ${If} $1 <> 0
        System::Call 'kernel32::lstrcpynW(w .r1, p r3, i ${NSIS_MAX_STRLEN})'
        ${If} $1 S== "${APP}"
          System::Call 'version::VerQueryValueW(p r2, w "\StringFileInfo\040904b0\CompanyName", *p .r3, *i .r1) i .r1'
          ${If} $1 <> 0
            System::Call 'kernel32::lstrcpynW(w .r1, p r3, i ${NSIS_MAX_STRLEN})'
            ${IfThen} $1 S== "${PUBLISHER}" ${|} StrCpy $4 1 ${|}
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Free $2
  ${EndIf}
  StrCpy $0 $4
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; What the uninstall entry's folder is: $EarlierFolder when it holds an install of ours (our player, and the record
; of it) or a half install (a Setup stopped while installing, an uninstall stopped part-way: whatever it holds), else
; $StaleFolder; a folder that is gone is no install at all. $DamagedRecord = the folder of an entry whose record lacks what every install of ours has.
Function FindEarlierInstall
  Push $0
  Push $1
  StrCpy $EarlierFolder ""
  StrCpy $StaleFolder ""
  StrCpy $DamagedRecord ""
  SetRegView 32
  ReadRegStr $StaleFolder HKLM "${UNINSTALL_KEY}" "${RECORD_INSTALL_LOCATION}"
  ReadRegStr $EarlierVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ReadRegStr $EarlierState HKLM "${UNINSTALL_KEY}" "${RECORD_STATE}"
  ClearErrors
  ReadRegStr $0 HKLM "${RECORD_FILES_KEY}" "$StaleFolder\${PLAYER}"
  StrCpy $1 1
  ${IfThen} ${Errors} ${|} StrCpy $1 0 ${|}
  SetRegView 64
  ${If} $StaleFolder != ""
    ${If} $EarlierState S== "${STATE_INSTALLING}"
    ${OrIf} $EarlierState S== "${STATE_UNINSTALLING}"
      StrCpy $EarlierFolder $StaleFolder
    ${ElseIf} $1 = 1
      StrCpy $0 "$StaleFolder\${PLAYER}"
      Call IsOurPlayer
      ${IfThen} $0 = 1 ${|} StrCpy $EarlierFolder $StaleFolder ${|}
    ${ElseIf} ${FileExists} "$StaleFolder\*.*"
      StrCpy $DamagedRecord $StaleFolder
    ${EndIf}
    ${IfThen} $EarlierFolder != "" ${|} StrCpy $StaleFolder "" ${|}
  ${EndIf}
  ${If} $EarlierFolder == ""
    StrCpy $EarlierVersion ""
    StrCpy $EarlierState ""
  ${EndIf}
  ClearErrors
  Pop $1
  Pop $0
FunctionEnd

; Setup's folder page: what makes a folder unfit to take the programs (FolderChecks.nsh) said on the page as the user
; types, and checked again, with a test write, before anything is written; the folders of Windows' own.

!define CLSID_KnownFolderManager "{4df0c730-df9d-4ae3-9153-aa6b82e9795a}"
!define IID_IKnownFolderManager "{8BE2D872-86AA-4d47-B776-32CCA40C7018}"

; $0 = 1 when the folder $0 (a full path) is one of Windows' own, else 0: every folder Windows names for the machine
; or the user (CSIDL and known folders, there or not), the temporary folder, and the Windows folder and all below it.
!macro DefineKnownFolder PREFIX
Function ${PREFIX}KnownFolderOfThisAccount
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  StrCpy $2 $0
  StrCpy $1 $WINDIR
  Call ${PREFIX}IsBelow
  ${If} $0 = 1
    Goto done
  ${EndIf}
  System::Call 'kernel32::GetTempPathW(i ${NSIS_MAX_STRLEN}, w .r1)'
  StrCpy $3 $1 1 -1
  ${IfThen} $3 == "\" ${|} StrCpy $1 $1 -1 ${|}
  ${If} $1 == $2
    StrCpy $0 1
    Goto done
  ${EndIf}
  ; CSIDL_FLAG_DONT_VERIFY: the folder's name whether it is there or not.
  ${ForEach} $3 0 0x3F + 1
    IntOp $4 $3 | 0x4000
    System::Call 'shell32::SHGetFolderPathW(p 0, i r4, p 0, i 0, w .r1) i .r4'
    ${If} $4 = 0
      StrCpy $4 $1 1 -1
      ${IfThen} $4 == "\" ${|} StrCpy $1 $1 -1 ${|}
      ${If} $1 == $2
        StrCpy $0 1
        Goto done
      ${EndIf}
    ${EndIf}
  ${Next}
  ; The known folders without a CSIDL (Downloads, Saved Games, Public...): all that Windows' manager lists.
  System::Call 'ole32::CoCreateInstance(g "${CLSID_KnownFolderManager}", p 0, i 1, g "${IID_IKnownFolderManager}", \
      *p .r5) i .r4'
  ${If} $4 = 0
    ; IKnownFolderManager::GetFolderIds
    System::Call '$5->5(*p .r6, *i .r7) i .r4'
    ${If} $4 = 0
      IntOp $7 $7 - 1
      ${ForEach} $3 0 $7 + 1
        IntOp $4 $3 * 16
        System::Int64Op $6 + $4
        Pop $4
        ; KF_FLAG_DONT_VERIFY
        System::Call 'shell32::SHGetKnownFolderPath(p r4, i 0x4000, p 0, *p .r1) i .r4'
        ${If} $4 = 0
          StrCpy $4 $1
          System::Call 'kernel32::lstrcpynW(w .r1, p r4, i ${NSIS_MAX_STRLEN})'
          System::Call 'ole32::CoTaskMemFree(p r4)'
          StrCpy $4 $1 1 -1
          ${IfThen} $4 == "\" ${|} StrCpy $1 $1 -1 ${|}
          ${If} $1 == $2
            StrCpy $0 1
            ${ExitFor}
          ${EndIf}
        ${EndIf}
      ${Next}
      System::Call 'ole32::CoTaskMemFree(p r6)'
    ${EndIf}
    System::Call '$5->2()'
  ${EndIf}
  done:
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0 = 1 when the folder $0 (a full path) is one of Windows' own for any account, else 0: below the profiles'
; folder, another account's folders are where the current account has its own (C:\Users\Other\...\Startup is
; that account's StartUp).
Function ${PREFIX}KnownFolder
  Push $1
  Push $2
  Push $3
  StrCpy $2 $0
  Call ${PREFIX}KnownFolderOfThisAccount
  ${GetParent} $PROFILE $1
  ${If} $0 = 0
  ${AndIf} $1 != ""
    StrCpy $0 $2
    Call ${PREFIX}IsBelow
    ${If} $0 = 1
      ; $2 = what follows the account's own folder in the path.
      StrLen $3 $1
      IntOp $3 $3 + 1
      StrCpy $2 $2 "" $3
      StrCpy $3 0
      ${Do}
        StrCpy $1 $2 1 $3
        ${IfThen} $1 == "\" ${|} ${ExitDo} ${|}
        ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
        IntOp $3 $3 + 1
      ${Loop}
      StrCpy $2 $2 "" $3
      StrCpy $0 "$PROFILE$2"
      Call ${PREFIX}KnownFolderOfThisAccount
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd
!macroend
!insertmacro DefineKnownFolder ""
!insertmacro DefineKnownFolder "un."

; $0 = the message that refuses $TypedFolder, or "": FolderProblem, then whether the folder can be made and written
; (what the test makes goes again). A folder that can take the programs is $INSTDIR, in full, from here on: NSIS
; cleans what goes into $INSTDIR (C:\What? becomes C:\What), so the checks look at the folder as typed.
Function CheckInstallFolder
  StrCpy $0 $TypedFolder
  Call FolderProblem
  ${If} $0 == ""
    Push $1
    Push $2
    StrCpy $0 $TypedFolder
    Call FullPath
    StrCpy $INSTDIR $0
    StrCpy $0 ""
    ; $1: the nearest folder that exists, below which the test's folders go again.
    StrCpy $1 $INSTDIR
    ${Do}
      ${IfThen} ${FileExists} "$1\*.*" ${|} ${ExitDo} ${|}
      ${GetParent} $1 $1
    ${LoopUntil} $1 == ""
    ClearErrors
    CreateDirectory $INSTDIR
    ${If} ${Errors}
      StrCpy $0 "$(FolderCantCreate)"
    ${Else}
      ; A new file under a name nobody can foresee (a link planted under a known one would take the write), gone
      ; when closed. GENERIC_WRITE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE.
      System::Call 'ole32::CoCreateGuid(g .r2)'
      StrCpy $0 $2 8 1
      StrCpy $2 $2 4 10
      System::Call 'kernel32::CreateFileW(w "$INSTDIR\${WRITE_PROBE}$0$2.tmp", i 0x40000000, i 0, p 0, i 1, \
          i 0x04000000, p 0) p .r2'
      StrCpy $0 ""
      ${If} $2 = -1
        StrCpy $0 "$(FolderNoWrite)"
      ${Else}
        System::Call 'kernel32::CloseHandle(p r2)'
      ${EndIf}
    ${EndIf}
    StrCpy $2 $INSTDIR
    ${Do}
      ${If} $2 == $1
      ${OrIf} $2 == ""
      ${OrIf} $1 == ""
        ${ExitDo}
      ${EndIf}
      RMDir $2
      ${GetParent} $2 $2
    ${Loop}
    Pop $2
    Pop $1
  ${EndIf}
  ${If} $0 != ""
    StrCpy $0 "$(FolderRefused)"
  ${EndIf}
FunctionEnd

; ---- The folder page ----

Function FolderPage
  !insertmacro MUI_HEADER_TEXT "$(MUI_TEXT_DIRECTORY_TITLE)" "$(MUI_TEXT_DIRECTORY_SUBTITLE)"
  ; The command line's folder as it was typed, the first time.
  ${If} $FolderGiven = 1
    StrCpy $TypedFolder $RequestedFolder
    StrCpy $FolderGiven 2
  ${ElseIf} $FolderGiven = 0
    StrCpy $TypedFolder $INSTDIR
  ${EndIf}
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 40u "$(FolderIntro)"
  Pop $FolderText
  ${NSD_CreateGroupBox} 0 70u 100% 34u "$(^DirSubText)"
  Pop $0
  ${NSD_CreateDirRequest} 8u 84u 215u 12u $TypedFolder
  Pop $FolderEdit
  ${NSD_CreateBrowseButton} 230u 82u 62u 15u "$(^BrowseBtn)"
  Pop $0
  ${NSD_OnClick} $0 BrowseForFolder
  ; The space the programs take (the section's, in KB) and the space left on the folder's drive.
  SectionGetSize 0 $0
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  ${NSD_CreateLabel} 0 112u 100% 10u "$(^SpaceRequired)$0$(^Mega)$(^Byte)"
  Pop $0
  ${NSD_CreateLabel} 0 124u 100% 10u ""
  Pop $SpaceText
  ${NSD_OnChange} $FolderEdit FolderChanged
  Call ShowFolderProblem
  nsDialogs::Show
FunctionEnd

; $0 = the space left where the folder $TypedFolder goes, as the page shows it ("" without a drive).
Function SpaceAvailable
  Push $1
  Push $2
  StrCpy $1 $TypedFolder
  ${WordReplace} $1 "/" "\" "+" $1
  ${Do}
    ${IfThen} ${FileExists} "$1\*.*" ${|} ${ExitDo} ${|}
    ${GetParent} $1 $1
  ${LoopUntil} $1 == ""
  StrCpy $0 ""
  ${If} $1 != ""
    StrCpy $1 "$1\"
    System::Call 'kernel32::GetDiskFreeSpaceExW(w r1, *l .r2, p 0, p 0) i .r1'
    ${If} $1 <> 0
      ; In MB below 10 GB, else in GB.
      System::Int64Op $2 / 1048576
      Pop $2
      System::Int64Op $2 < 10240
      Pop $1
      ${If} $1 = 1
        StrCpy $0 "$(^SpaceAvailable)$2$(^Mega)$(^Byte)"
      ${Else}
        System::Int64Op $2 / 1024
        Pop $2
        StrCpy $0 "$(^SpaceAvailable)$2$(^Giga)$(^Byte)"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; The page says why a folder is refused in place of its own text, and greys Next, as the user types.
Function ShowFolderProblem
  ${NSD_GetText} $FolderEdit $TypedFolder
  Call SpaceAvailable
  ${NSD_SetText} $SpaceText $0
  StrCpy $0 $TypedFolder
  Call FolderProblem
  GetDlgItem $1 $HWNDPARENT 1
  ${If} $0 == ""
    ${NSD_SetText} $FolderText "$(FolderIntro)"
    EnableWindow $1 1
  ${Else}
    ${NSD_SetText} $FolderText $0
    EnableWindow $1 0
  ${EndIf}
FunctionEnd

Function FolderChanged
  Pop $0
  Call ShowFolderProblem
FunctionEnd

Function BrowseForFolder
  Pop $0
  ${NSD_GetText} $FolderEdit $1
  nsDialogs::SelectFolderDialog "$(^DirBrowseText)" $1
  Pop $1
  ${If} $1 != "error"
    ; As installers do: the programs go into a folder of their own inside the one chosen.
    StrCpy $2 $1 1 -1
    ${IfThen} $2 == "\" ${|} StrCpy $1 $1 -1 ${|}
    ${NSD_SetText} $FolderEdit "$1\${APP}"
  ${EndIf}
FunctionEnd

Function FolderPageLeave
  ${NSD_GetText} $FolderEdit $TypedFolder
  Call CheckInstallFolder
  ${If} $0 != ""
    ; Not a stop box: Setup goes on, on this page, holding its lock.
    !insertmacro ProductMessage $0 ${BOX_WARN} $0 ${ANSWER_OK}
    Abort
  ${EndIf}
FunctionEnd

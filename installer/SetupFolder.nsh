; Setup's choice of the install folder: what makes a folder unfit, said on the folder page as the user types and
; before anything is written, and the earlier install in another folder, removed before this one goes in.

; $0 = why $INSTDIR can't take the programs, or "": the checks that write nothing, cheap enough to run at every
; keystroke on the folder page. Setup installs only into a new or empty folder, or over the earlier install the
; uninstall entry names: the files of a folder of other things are never replaced.
Function FolderProblem
  Push $1
  Push $2
  Push $3
  StrCpy $0 ""
  StrCpy $1 $INSTDIR
  StrCpy $2 $1 8
  StrCpy $3 $1 4
  ${If} $2 == "\\?\UNC\"
    StrCpy $1 $1 "" 8
    StrCpy $1 "\\$1"
  ${ElseIf} $3 == "\\?\"
    StrCpy $1 $1 "" 4
  ${EndIf}
  ; NSIS takes the last backslash off $INSTDIR: "C:" is the drive's root.
  StrLen $2 $1
  StrCpy $3 $1 1 1
  ${If} $2 = 2
  ${AndIf} $3 == ":"
    StrCpy $1 "$1\"
  ${EndIf}
  StrCpy $2 $1 2 1
  StrCpy $3 $1 2
  ${If} $2 != ":\"
  ${AndIf} $3 != "\\"
    StrCpy $0 "$(FolderNoDrive)"
    Goto done
  ${EndIf}
  StrCpy $0 $1
  Call FullPath
  StrCpy $1 $0
  StrCpy $0 ""
  StrLen $2 $1
  IntOp $2 $2 + ${LONGEST_NAME_LENGTH}
  System::Call 'shlwapi::PathIsRootW(w r1) i .r3'
  ${If} $2 > 259
    StrCpy $0 "$(FolderTooLong)"
    Goto done
  ${ElseIf} $3 <> 0
    StrCpy $0 "$(FolderRoot)"
    Goto done
  ${EndIf}
  ; The programs name their files in the ANSI code page: a letter it lacks would name no file.
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w r1, i -1, p 0, i 0, p 0, *i 0 r2) i .r3'
  ${If} $2 <> 0
    StrCpy $0 "$(FolderLetters)"
    Goto done
  ${EndIf}
  StrCpy $2 $1 2 1
  ${If} $2 == ":\"
    StrCpy $2 $1 3
    System::Call 'kernel32::GetDriveTypeW(w r2) i .r3'
    ; DRIVE_NO_ROOT_DIR
    ${If} $3 = 1
      StrCpy $1 $1 2
      StrCpy $0 "$(FolderMissingDrive)"
      Goto done
    ${EndIf}
  ${EndIf}
  ${If} ${FileExists} "$1\*.*"
    FindFirst $2 $3 "$1\*.*"
    ${DoWhile} $3 != ""
      ${If} $3 != "."
      ${AndIf} $3 != ".."
        ${ExitDo}
      ${EndIf}
      FindNext $2 $3
    ${Loop}
    FindClose $2
    ${If} $3 != ""
      StrCpy $0 $1
      StrCpy $1 $EarlierFolder
      Call SamePath
      ${If} $0 = 1
        StrCpy $0 ""
      ${Else}
        StrCpy $0 "$(FolderNotEmpty)"
      ${EndIf}
    ${EndIf}
    Goto done
  ${EndIf}
  ; The folder or the nearest of its parents that is there must be a folder.
  ${Do}
    ${IfThen} ${FileExists} $1 ${|} ${ExitDo} ${|}
    ${GetParent} $1 $1
  ${LoopUntil} $1 == ""
  ${If} $1 != ""
  ${AndIfNot} ${FileExists} "$1\*.*"
    StrCpy $0 "$(FolderFileInTheWay)"
  ${EndIf}
  done:
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; $0 = the message that refuses $INSTDIR, or "": FolderProblem, then whether the folder can be made and written
; (what the test makes goes again). A folder that can take the programs is written in full from here on.
Function CheckInstallFolder
  Call FolderProblem
  ${If} $0 == ""
    Push $1
    Push $2
    StrCpy $0 $INSTDIR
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
      ClearErrors
      FileOpen $2 "$INSTDIR\${WRITE_PROBE}" w
      ${If} ${Errors}
        StrCpy $0 "$(FolderNoWrite)"
      ${Else}
        FileClose $2
        Delete "$INSTDIR\${WRITE_PROBE}"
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

; An earlier install in another folder goes first, settings kept, by its own uninstaller run in place (its exit
; code is the uninstall's); Setup refuses to go on, naming that folder, when it can't be removed.
Function RemoveEarlierInstall
  ${If} $EarlierFolder == ""
    Return
  ${EndIf}
  StrCpy $0 $EarlierFolder
  StrCpy $1 $INSTDIR
  Call SamePath
  ${If} $0 = 1
    Return
  ${EndIf}
  StrCpy $0 -1
  ${If} ${FileExists} "$EarlierFolder\${UNINSTALLER}"
    ClearErrors
    ExecWait '"$EarlierFolder\${UNINSTALLER}" /S _?=$EarlierFolder' $0
    ${IfThen} ${Errors} ${|} StrCpy $0 -1 ${|}
  ${EndIf}
  ${If} $0 = ${EXIT_PROGRAMS_RUNNING}
    MessageBox MB_ICONSTOP "$(ProgramsRunning)" /SD IDOK
    SetErrorLevel ${EXIT_PROGRAMS_RUNNING}
    Quit
  ${ElseIf} $0 <> 0
    MessageBox MB_ICONSTOP "$(EarlierNotRemoved)" /SD IDOK
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  ; Run in place, an uninstaller can't delete its own file.
  Delete "$EarlierFolder\${UNINSTALLER}"
  RMDir $EarlierFolder
  StrCpy $EarlierFolder ""
FunctionEnd

; ---- The folder page ----

Function FolderPage
  !insertmacro MUI_HEADER_TEXT "$(MUI_TEXT_DIRECTORY_TITLE)" "$(MUI_TEXT_DIRECTORY_SUBTITLE)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 40u "$(FolderIntro)"
  Pop $FolderText
  ${NSD_CreateGroupBox} 0 70u 100% 34u "$(^DirSubText)"
  Pop $0
  ${NSD_CreateDirRequest} 8u 84u 215u 12u "$INSTDIR"
  Pop $FolderEdit
  ${NSD_CreateBrowseButton} 230u 82u 62u 15u "$(^BrowseBtn)"
  Pop $0
  ${NSD_OnClick} $0 BrowseForFolder
  ${NSD_OnChange} $FolderEdit FolderChanged
  Call ShowFolderProblem
  nsDialogs::Show
FunctionEnd

; The page says why a folder is refused in place of its own text, and greys Next, as the user types.
Function ShowFolderProblem
  ${NSD_GetText} $FolderEdit $INSTDIR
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
    ${NSD_SetText} $FolderEdit $1
  ${EndIf}
FunctionEnd

Function FolderPageLeave
  ${NSD_GetText} $FolderEdit $INSTDIR
  Call CheckInstallFolder
  ${If} $0 != ""
    MessageBox MB_ICONSTOP $0
    Abort
  ${EndIf}
FunctionEnd

; What makes a folder unfit to take the programs, each check a function of its own that gives one refusal: a name
; Windows won't take, a folder of Windows' own, a link on the way, a folder in a profile or one that another account
; than the administrators may swap (rename it or a folder above it), a folder holding other things. FolderProblem runs
; them in order; all write nothing, cheap enough for every keystroke on the folder page.

; $0 = why the name $1 of one folder in a path is refused, or "": Windows takes a device's name (CON, NUL,
; COM1...) for the device, whatever follows its dot, and drops the dots and blanks at a name's end.
Function FolderNameProblem
  Push $2
  Push $3
  StrCpy $0 ""
  ${If} $1 == ""
  ${OrIf} $1 == "."
  ${OrIf} $1 == ".."
    Goto done
  ${EndIf}
  StrCpy $2 $1 1 -1
  ${If} $2 == "."
  ${OrIf} $2 == " "
    StrCpy $0 "$(FolderNameEnd)"
    Goto done
  ${EndIf}
  ; The name before its first dot, without the blanks at its end.
  StrCpy $2 0
  ${Do}
    StrCpy $3 $1 1 $2
    ${IfThen} $3 == "." ${|} ${ExitDo} ${|}
    ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $2 $1 $2
  ${Do}
    StrCpy $3 $2 1 -1
    ${IfThen} $3 != " " ${|} ${ExitDo} ${|}
    StrCpy $2 $2 -1
  ${Loop}
  StrLen $3 $2
  ${If} $3 = 3
    ${If} $2 == "CON"
    ${OrIf} $2 == "PRN"
    ${OrIf} $2 == "AUX"
    ${OrIf} $2 == "NUL"
      StrCpy $0 "$(FolderReservedName)"
    ${EndIf}
  ${ElseIf} $3 = 4
    StrCpy $3 $2 3
    ${If} $3 == "COM"
    ${OrIf} $3 == "LPT"
      StrCpy $3 $2 1 3
      IntOp $2 $3 + 0
      ${If} $2 >= 1
      ${AndIf} $2 <= 9
        StrCpy $0 "$(FolderReservedName)"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  done:
  Pop $3
  Pop $2
FunctionEnd

; $1 = the folder $1 as typed, spelt as the checks read it: "\\?\" taken off, slashes as backslashes (Windows takes
; a slash for one), a drive's root with its backslash (NSIS takes the last backslash off $INSTDIR: "C:" is the root).
Function FolderSpelling
  Push $2
  Push $3
  StrCpy $2 $1 8
  StrCpy $3 $1 4
  ${If} $2 == "\\?\UNC\"
    StrCpy $1 $1 "" 8
    StrCpy $1 "\\$1"
  ${ElseIf} $3 == "\\?\"
    StrCpy $1 $1 "" 4
  ${EndIf}
  ${WordReplace} $1 "/" "\" "+" $1
  StrLen $2 $1
  StrCpy $3 $1 1 1
  ${If} $2 = 2
  ${AndIf} $3 == ":"
    StrCpy $1 "$1\"
  ${EndIf}
  Pop $3
  Pop $2
FunctionEnd

; Each check: $0 = why the folder $1 is refused, or "".

; A drive letter or a share first.
Function FolderDriveProblem
  Push $2
  Push $3
  StrCpy $0 ""
  StrCpy $2 $1 2 1
  StrCpy $3 $1 2
  ${If} $2 != ":\"
  ${AndIf} $3 != "\\"
    StrCpy $0 "$(FolderNoDrive)"
  ${EndIf}
  Pop $3
  Pop $2
FunctionEnd

; No character Windows forbids in a name after the drive.
Function FolderCharacterProblem
  Push $2
  Push $3
  Push $4
  StrCpy $0 ""
  StrCpy $2 $1 "" 2
  StrCpy $4 '<>:"|?*$\t$\r$\n'
  System::Call 'msvcrt::wcscspn(w r2, w r4) i .r3'
  StrLen $4 $2
  ${If} $3 < $4
    StrCpy $4 $2 1 $3
    ${IfThen} $4 == "$\t" ${|} StrCpy $4 "Tab" ${|}
    StrCpy $0 "$(FolderForbiddenCharacter)"
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; Each name after the drive: no device's name, no dot or blank at its end (FolderNameProblem).
Function FolderNamesProblem
  Push $2
  Push $3
  Push $4
  StrCpy $2 $1 "" 2
  StrCpy $3 0
  StrCpy $4 0
  ${Do}
    StrCpy $0 $2 1 $3
    ${If} $0 == "\"
    ${OrIf} $0 == ""
      IntOp $0 $3 - $4
      Push $1
      StrCpy $1 $2 $0 $4
      Call FolderNameProblem
      Pop $1
      ${IfThen} $0 != "" ${|} ${ExitDo} ${|}
      IntOp $4 $3 + 1
      StrCpy $0 $2 1 $3
      ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${EndIf}
    IntOp $3 $3 + 1
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; The longest path of a file Setup puts within MAX_PATH.
Function FolderLengthProblem
  Push $2
  StrCpy $0 ""
  StrLen $2 $1
  IntOp $2 $2 + ${LONGEST_NAME_LENGTH}
  ${IfThen} $2 > 259 ${|} StrCpy $0 "$(FolderTooLong)" ${|}
  Pop $2
FunctionEnd

Function FolderRootProblem
  Push $2
  StrCpy $0 ""
  System::Call 'shlwapi::PathIsRootW(w r1) i .r2'
  ${IfThen} $2 <> 0 ${|} StrCpy $0 "$(FolderRoot)" ${|}
  Pop $2
FunctionEnd

; The programs name their files in the ANSI code page: a letter it lacks would name no file.
Function FolderLettersProblem
  Push $2
  Push $3
  StrCpy $0 ""
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w r1, i -1, p 0, i 0, p 0, *i 0 r2) i .r3'
  ${IfThen} $2 <> 0 ${|} StrCpy $0 "$(FolderLetters)" ${|}
  Pop $3
  Pop $2
FunctionEnd

; A drive letter that names no drive (the message names the drive, $1).
Function FolderMissingDriveProblem
  Push $1
  Push $2
  Push $3
  StrCpy $0 ""
  StrCpy $2 $1 2 1
  ${If} $2 == ":\"
    StrCpy $2 $1 3
    System::Call 'kernel32::GetDriveTypeW(w r2) i .r3'
    ; DRIVE_NO_ROOT_DIR
    ${If} $3 = 1
      StrCpy $1 $1 2
      StrCpy $0 "$(FolderMissingDrive)"
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; What the folder really is: no link on its way (a junction, a folder link; the message names it, $2).
Function FolderLinkProblem
  Push $2
  StrCpy $0 $1
  Call LinkOnPath
  ${If} $0 != ""
    StrCpy $2 $0
    StrCpy $0 "$(FolderLinked)"
  ${EndIf}
  Pop $2
FunctionEnd

; No folder of Windows' in any spelling, through a substituted drive either.
Function FolderWindowsProblem
  StrCpy $0 $1
  Call KnownFolder
  ${If} $0 = 0
    StrCpy $0 $1
    Call RealPath
    ${If} $0 == $1
      StrCpy $0 0
    ${Else}
      Call KnownFolder
    ${EndIf}
  ${EndIf}
  ${If} $0 = 1
    StrCpy $0 "$(FolderWindows)"
  ${Else}
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

; The folder Windows' list of programs names, when it holds no install of ours, is left alone.
Function FolderRegisteredProblem
  StrCpy $0 ""
  ${If} $StaleFolder != ""
    StrCpy $0 $1
    Push $1
    StrCpy $1 $StaleFolder
    Call SamePath
    Pop $1
    ${If} $0 = 1
    ${AndIf} ${FileExists} "$1\*.*"
      StrCpy $0 "$(FolderRegisteredOther)"
    ${Else}
      StrCpy $0 ""
    ${EndIf}
  ${EndIf}
FunctionEnd

; A folder that is there holds nothing, or is the earlier install's. Empty but for our own uninstaller (or its
; launcher) waiting for the next restart to delete it, a folder is as good as empty.
Function FolderContentsProblem
  StrCpy $0 ""
  ${IfNot} ${FileExists} "$1\*.*"
    Return
  ${EndIf}
  Push $1
  Push $2
  Push $3
  FindFirst $2 $3 "$1\*.*"
  ${DoWhile} $3 != ""
    ${If} $3 != "."
    ${AndIf} $3 != ".."
      ${If} $3 != "${UNINSTALLER}"
      ${AndIf} $3 != "${UNINSTALLER_PROGRAM}"
        ${ExitDo}
      ${EndIf}
      StrCpy $0 "$1\$3"
      Push $1
      StrCpy $1 0
      Call PendingDeletion
      Pop $1
      ${IfThen} $0 = 0 ${|} ${ExitDo} ${|}
      StrCpy $0 ""
    ${EndIf}
    FindNext $2 $3
  ${Loop}
  FindClose $2
  StrCpy $0 ""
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
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; The folder or the nearest of its parents that is there must be a folder (the message names what is there, $1).
Function FolderInTheWayProblem
  Push $1
  StrCpy $0 ""
  ${Do}
    ${IfThen} ${FileExists} $1 ${|} ${ExitDo} ${|}
    ${GetParent} $1 $1
  ${LoopUntil} $1 == ""
  ${If} $1 != ""
  ${AndIfNot} ${FileExists} "$1\*.*"
    StrCpy $0 "$(FolderFileInTheWay)"
  ${EndIf}
  Pop $1
FunctionEnd

; Below the profiles folder: every account's own folders and Public's, which their users may change whatever their
; lists say (the message names the profiles folder, $2). The folder as given and as it really is (RealPath).
Function FolderProfilesProblem
  Push $1
  Push $2
  Push $3
  StrCpy $3 0
  ${GetParent} $PROFILE $2
  ${If} $2 != ""
    StrCpy $0 $1
    Push $1
    StrCpy $1 $2
    Call IsBelow
    Pop $1
    StrCpy $3 $0
    ${If} $3 = 0
      StrCpy $0 $1
      Call RealPath
      Push $0
      StrCpy $0 $2
      Call RealPath
      StrCpy $1 $0
      Pop $0
      Call IsBelow
      StrCpy $3 $0
    ${EndIf}
  ${EndIf}
  StrCpy $0 ""
  ${IfThen} $3 = 1 ${|} StrCpy $0 "$(FolderInProfiles) $(FolderAdministratorsOnly)" ${|}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Who besides the administrators could swap the folder or one above it, by renaming it or by giving themselves the
; right to (FolderRights.cpp, a DLL of ours Setup puts into its plug-in folder on first use): the message names the
; folder whose entries let it ($2) and the account ($3). The folder as it really is (RealPath).
!define FOLDER_RIGHTS_DLL "FolderRights.dll"
Function FolderRightsProblem
  Push $2
  Push $3
  Push $4
  ${IfNot} ${FileExists} "$PLUGINSDIR\${FOLDER_RIGHTS_DLL}"
    File "/oname=$PLUGINSDIR\${FOLDER_RIGHTS_DLL}" "${FOLDER_RIGHTS}"
  ${EndIf}
  StrCpy $0 $1
  Call RealPath
  ; Unloaded after the call: a DLL still loaded as Setup ends keeps the plug-in folder until the next restart.
  System::Call '$PLUGINSDIR\${FOLDER_RIGHTS_DLL}::JudgeInstallFolder(w r0, w .r2, i ${NSIS_MAX_STRLEN}, w .r3, \
      i ${NSIS_MAX_STRLEN}) i .r4 ?u'
  StrCpy $0 ""
  ${If} $4 == "error"
    ; Nothing can be judged without it: refused as a folder whose rights can't be read.
    StrCpy $2 $1
    StrCpy $4 5
  ${EndIf}
  ${If} $4 = 1
    StrCpy $0 "$(FolderSwapOwner)"
  ${ElseIf} $4 = 2
    StrCpy $0 "$(FolderSwapDelete)"
  ${ElseIf} $4 = 3
    StrCpy $0 "$(FolderSwapDeleteChild)"
  ${ElseIf} $4 = 4
    StrCpy $0 "$(FolderSwapChangeRights)"
  ${ElseIf} $4 = 5
    StrCpy $0 "$(FolderSwapUnreadable)"
  ${EndIf}
  ${IfThen} $0 != "" ${|} StrCpy $0 "$0 $(FolderAdministratorsOnly)" ${|}
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; The next check, while none has refused the folder.
!macro FolderCheck CHECK
  ${IfThen} $0 == "" ${|} Call ${CHECK} ${|}
!macroend

; $0 = why the folder $0 (as typed) can't take the programs, or "": the first check that refuses it. Setup installs
; only into a new folder, an empty one that isn't Windows' own, or over its earlier install: the files of a folder of
; other things are never replaced. The spelling is checked as typed, the rest on the full path.
Function FolderProblem
  Push $1
  StrCpy $1 $0
  Call FolderSpelling
  StrCpy $0 ""
  !insertmacro FolderCheck FolderDriveProblem
  !insertmacro FolderCheck FolderCharacterProblem
  !insertmacro FolderCheck FolderNamesProblem
  ${If} $0 == ""
    StrCpy $0 $1
    Call FullPath
    StrCpy $1 $0
    StrCpy $0 ""
  ${EndIf}
  !insertmacro FolderCheck FolderLengthProblem
  !insertmacro FolderCheck FolderRootProblem
  !insertmacro FolderCheck FolderLettersProblem
  !insertmacro FolderCheck FolderMissingDriveProblem
  !insertmacro FolderCheck FolderLinkProblem
  !insertmacro FolderCheck FolderWindowsProblem
  !insertmacro FolderCheck FolderProfilesProblem
  !insertmacro FolderCheck FolderRightsProblem
  !insertmacro FolderCheck FolderRegisteredProblem
  !insertmacro FolderCheck FolderContentsProblem
  !insertmacro FolderCheck FolderInTheWayProblem
  Pop $1
FunctionEnd

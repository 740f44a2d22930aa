; NSIS's plug-in folder ($PLUGINSDIR), from which Setup and the uninstaller load System.dll and the other plug-ins,
; made before the first plug-in call in Program Files, where only administrators may make, rename or change entries:
; NSIS makes it in the account's %TEMP%, where any program of that account could rename it aside and put a folder of
; its own, holding its own DLLs, under its name. NSIS deletes it as the program ends, but for a plug-in still loaded
; then (left to the restart): Setup removes what earlier runs left (RemoveLeftPluginsFolders).

!define PLUGINS_FOLDER_PREFIX "~nsp-${APP}-"

!macro DefinePluginsFolder PREFIX
  Function ${PREFIX}MakePluginsFolder
    Push $0
    ; A program without administrative rights can't write there (it refuses to go on soon after, saying why): NSIS
    ; makes its own folder for it, there being nothing to take from a program run with the user's own rights.
    ClearErrors
    GetTempFileName $0 $PROGRAMFILES64
    ${IfNot} ${Errors}
      Delete $0
      StrCpy $0 $TEMP
      ; InitPluginsDir makes a new folder of $TEMP under a name of its own, "ns....tmp"; a plain folder of Program
      ; Files inherits Program Files' list (users read and run). Ours by its name, for the removal of what a run left.
      UnsafeStrCpy $TEMP $PROGRAMFILES64
      InitPluginsDir
      UnsafeStrCpy $TEMP $0
      ${GetFileName} $PLUGINSDIR $0
      StrCpy $0 "$PROGRAMFILES64\${PLUGINS_FOLDER_PREFIX}$0"
      ClearErrors
      Rename $PLUGINSDIR $0
      ${IfNot} ${Errors}
        UnsafeStrCpy $PLUGINSDIR $0
      ${EndIf}
    ${EndIf}
    ClearErrors
    Pop $0
  FunctionEnd
!macroend
!insertmacro DefinePluginsFolder ""
!insertmacro DefinePluginsFolder "un."

; The plug-in folders earlier runs left (a plug-in loaded at the end, a run killed) go, or at the next restart: only
; administrators can have made anything in Program Files.
Function RemoveLeftPluginsFolders
  Push $0
  Push $1
  FindFirst $0 $1 "$PROGRAMFILES64\${PLUGINS_FOLDER_PREFIX}*"
  ${DoWhile} $1 != ""
    ${If} "$PROGRAMFILES64\$1" != $PLUGINSDIR
      RMDir /r /REBOOTOK "$PROGRAMFILES64\$1"
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  ClearErrors
  Pop $1
  Pop $0
FunctionEnd

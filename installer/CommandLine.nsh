; The command line's switches, read as Windows passes them, for Setup and the uninstaller. NSIS itself takes only
; an unquoted /D= (and drops it when it dislikes the folder), and matches switches by their start: Setup reads
; the whole line itself, so that a switch is taken exactly or refused.

; ${If} ${IsBlank} $2: $2 is a character that parts switches (a blank, a tab, a line's end), as Windows' own
; command-line parsing takes it.
!macro _IsBlank _a _b _t _f
  !insertmacro _LOGICLIB_TEMP
  StrCpy $_LOGICLIB_TEMP 0
  StrCmp `${_b}` " " 0 +2
  StrCpy $_LOGICLIB_TEMP 1
  StrCmp `${_b}` "$\t" 0 +2
  StrCpy $_LOGICLIB_TEMP 1
  StrCmp `${_b}` "$\r" 0 +2
  StrCpy $_LOGICLIB_TEMP 1
  StrCmp `${_b}` "$\n" 0 +2
  StrCpy $_LOGICLIB_TEMP 1
  IntCmp $_LOGICLIB_TEMP 1 `${_t}` `${_f}` `${_f}`
!macroend
!define IsBlank `"" IsBlank`

; The longest command line read whole: NSIS's strings hold NSIS_MAX_STRLEN characters with their end.
!define /math LONGEST_COMMAND_LINE ${NSIS_MAX_STRLEN} - 1

!macro DefineCommandLineFunctions PREFIX
  ; Calls the function whose address is on the stack (GetFunctionAddress) with each switch in $0, switches parted
  ; by blanks or tabs. A quoted switch ("/D=C:\Some Folder", as launchers pass an argument with blanks) is one
  ; switch without its quotes; an unquoted /D= (the uninstaller's _?=) takes the rest of the line, blanks and all,
  ; as NSIS does.
  Function ${PREFIX}ReadSwitches
    Exch $R6
    Push $1
    Push $2
    Push $3
    Push $R7
    Push $R8
    Push $R9
    System::Call 'kernel32::GetCommandLineW() w .R8'
    StrLen $R7 $R8
    ; The program's own name comes first.
    StrCpy $R9 0
    StrCpy $3 " "
    StrCpy $2 $R8 1
    ${If} $2 == '"'
      StrCpy $3 '"'
      StrCpy $R9 1
    ${EndIf}
    ${Do}
      ${IfThen} $R9 >= $R7 ${|} ${ExitDo} ${|}
      StrCpy $2 $R8 1 $R9
      IntOp $R9 $R9 + 1
      ${If} $3 == " "
      ${AndIf} ${IsBlank} $2
        ${ExitDo}
      ${EndIf}
    ${LoopUntil} $2 == $3
    ${Do}
      ${Do}
        StrCpy $2 $R8 1 $R9
        ${IfNot} ${IsBlank} $2
          ${ExitDo}
        ${EndIf}
        IntOp $R9 $R9 + 1
      ${Loop}
      ${IfThen} $R9 >= $R7 ${|} ${ExitDo} ${|}
      StrCpy $3 " "
      StrCpy $2 $R8 1 $R9
      ${If} $2 == '"'
        StrCpy $3 '"'
        IntOp $R9 $R9 + 1
      ${Else}
        StrCpy $2 $R8 3 $R9
        ${If} $2 S== "/D="
        ${OrIf} $2 S== "_?="
          StrCpy $3 ""
        ${EndIf}
      ${EndIf}
      StrCpy $0 ""
      ${Do}
        ${IfThen} $R9 >= $R7 ${|} ${ExitDo} ${|}
        StrCpy $2 $R8 1 $R9
        IntOp $R9 $R9 + 1
        ${If} $3 == " "
        ${AndIf} ${IsBlank} $2
          ${ExitDo}
        ${ElseIf} $3 == '"'
        ${AndIf} $2 == $3
          ${ExitDo}
        ${EndIf}
        StrCpy $0 "$0$2"
      ${Loop}
      Call $R6
    ${Loop}
    Pop $R9
    Pop $R8
    Pop $R7
    Pop $3
    Pop $2
    Pop $1
    Pop $R6
  FunctionEnd

  ; $0 = the length of the command line as Windows passes it.
  Function ${PREFIX}CommandLineLength
    System::Call 'kernel32::GetCommandLineW() p .r0'
    System::Call 'kernel32::lstrlenW(p r0) i .r0'
  FunctionEnd

  ; A silent run is silent from the start, whatever whitespace parts its switches and wherever the silent switch
  ; stands: NSIS takes only "/S" between blanks and before an unquoted /D=, and a run it took for a shown one would
  ; wait at a page or a box that nobody answers. First in .onInit, before any box can show. A line too long to read
  ; whole may hold a silent switch past what can be read: that run is silent too, and refused (TakeSwitches).
  Function ${PREFIX}ReadSilentSwitch
    Push $0
    Call ${PREFIX}CommandLineLength
    ${If} $0 > ${LONGEST_COMMAND_LINE}
      SetSilent silent
    ${Else}
      GetFunctionAddress $0 ${PREFIX}TakeSilentSwitch
      Push $0
      Call ${PREFIX}ReadSwitches
    ${EndIf}
    Pop $0
  FunctionEnd

  ; $1 = 1 when the switch $0 is a silent one: /S or /SILENT in any letter case, bare or with a value (TakeSwitch
  ; judges the value), else 0. Deployment tools pass each of these spellings.
  Function ${PREFIX}IsSilentSwitch
    Push $3
    Push $4
    Push $5
    Call ${PREFIX}SplitSwitch
    StrCpy $1 0
    ${If} $3 == "/S"
    ${OrIf} $3 == "/SILENT"
      StrCpy $1 1
    ${EndIf}
    Pop $5
    Pop $4
    Pop $3
  FunctionEnd

  ; An unquoted /D= (or _?=) takes the rest of the line: a silent switch typed after it is in its value, and makes
  ; the run silent all the same (the folder is refused then, without a box).
  Function ${PREFIX}TakeSilentSwitch
    Push $1
    Push $2
    Push $3
    Push $4
    StrCpy $2 $0 3
    ${If} $2 S== "/D="
    ${OrIf} $2 S== "_?="
      ; $2: the word being read, $3: the place in the line, $4: its length.
      Push $0
      Push $R0
      StrCpy $R0 $0
      StrCpy $2 ""
      StrCpy $3 0
      StrLen $4 $R0
      ${DoWhile} $3 <= $4
        StrCpy $0 $R0 1 $3
        ${If} $0 == ""
        ${OrIf} ${IsBlank} $0
          StrCpy $0 $2
          Call ${PREFIX}IsSilentSwitch
          ${IfThen} $1 = 1 ${|} SetSilent silent ${|}
          StrCpy $2 ""
        ${Else}
          StrCpy $2 "$2$0"
        ${EndIf}
        IntOp $3 $3 + 1
      ${Loop}
      Pop $R0
      Pop $0
    ${Else}
      Call ${PREFIX}IsSilentSwitch
      ${IfThen} $1 = 1 ${|} SetSilent silent ${|}
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd

  ; A silent switch as TakeSwitch takes it: bare or turned on (=1, =on, =true, =yes) it stands; any other value
  ; can't be honoured (the run is silent already) and ends Setup with exit code 2. $1 = 1 when $0 is one.
  Function ${PREFIX}TakeSilentChoice
    Call ${PREFIX}IsSilentSwitch
    ${If} $1 = 1
      Push $3
      Push $4
      Push $5
      Push $6
      Call ${PREFIX}SplitSwitch
      ${If} $5 = 1
        Call ${PREFIX}ChoiceValue
        ${IfThen} $6 <> 1 ${|} Call ${PREFIX}RefuseSwitch ${|}
      ${EndIf}
      Pop $6
      Pop $5
      Pop $4
      Pop $3
    ${EndIf}
  FunctionEnd

  ; Each switch to ${PREFIX}TakeSwitch. A line too long to read whole ends the run with exit code 2: a switch past what
  ; can be read (a folder, a choice) would be lost, and the run go on without it.
  Function ${PREFIX}TakeSwitches
    Push $0
    Call ${PREFIX}CommandLineLength
    ${If} $0 > ${LONGEST_COMMAND_LINE}
      !insertmacro EarlyText $1 LongCommandLine
      !insertmacro ProductMessage $1 ${BOX_STOP} $1 ${ANSWER_OK}
      SetErrorLevel ${EXIT_BAD_SWITCH}
      Quit
    ${EndIf}
    GetFunctionAddress $0 ${PREFIX}TakeSwitch
    Push $0
    Call ${PREFIX}ReadSwitches
    Pop $0
  FunctionEnd

  ; $3 = the name of the switch $0 (before "="), $4 = its value, $5 = 1 when it has "=".
  Function ${PREFIX}SplitSwitch
    Push $1
    Push $2
    Push $7
    StrCpy $3 $0
    StrCpy $4 ""
    StrCpy $5 0
    StrLen $2 $0
    StrCpy $1 0
    ${DoWhile} $1 < $2
      StrCpy $7 $0 1 $1
      ${If} $7 == "="
        StrCpy $3 $0 $1
        IntOp $1 $1 + 1
        StrCpy $4 $0 "" $1
        StrCpy $5 1
        ${ExitDo}
      ${EndIf}
      IntOp $1 $1 + 1
    ${Loop}
    Pop $7
    Pop $2
    Pop $1
  FunctionEnd

  ; $6 = the choice the switch $0 makes (split by SplitSwitch): a bare switch turns it on, =1/=on/=true/=yes too
  ; (in any letter case), =0/=off/=false/=no turn it off; anything else ends Setup with exit code 2.
  Function ${PREFIX}ChoiceValue
    ${If} $5 = 0
      StrCpy $6 1
    ${ElseIf} $4 == "1"
    ${OrIf} $4 == "on"
    ${OrIf} $4 == "true"
    ${OrIf} $4 == "yes"
      StrCpy $6 1
    ${ElseIf} $4 == "0"
    ${OrIf} $4 == "off"
    ${OrIf} $4 == "false"
    ${OrIf} $4 == "no"
      StrCpy $6 0
    ${Else}
      !insertmacro EarlyText $6 BadChoice
      !insertmacro ProductMessage $6 ${BOX_STOP} $6 ${ANSWER_OK}
      SetErrorLevel ${EXIT_BAD_SWITCH}
      Quit
    ${EndIf}
  FunctionEnd

  Function ${PREFIX}RefuseSwitch
    !insertmacro EarlyText $1 UnknownSwitch
    !insertmacro ProductMessage $1 ${BOX_STOP} $1 ${ANSWER_OK}
    SetErrorLevel ${EXIT_BAD_SWITCH}
    Quit
  FunctionEnd
!macroend

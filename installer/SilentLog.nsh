; The log of a silent run that ends on a refusal: deployment tools see only the exit code, so the text a box would
; have shown goes into a log of its own in the temporary folder, "<app> Setup <date> #<n>.log" (the uninstaller's
; "<app> Uninstall <date> #<n>.log"), with the command line.

!macro DefineSilentLog PREFIX KIND
  ; The text $0 into a new log. Setup runs with administrative rights in a folder the user's other programs may
  ; change: the log is always a new file (CREATE_NEW, never what a link planted under its name leads to), and is
  ; kept only where its name says (a link on the temporary folder's path that led elsewhere deletes it again).
  Function ${PREFIX}LogSilentEnd
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    ${GetTime} "" "L" $1 $2 $3 $4 $5 $5 $5
    StrCpy $5 "$3-$2-$1"
    StrCpy $4 1
    ${Do}
      StrCpy $2 "$TEMP\${APP} ${KIND} $5 #$4.log"
      ; GENERIC_WRITE and DELETE, no sharing, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT.
      System::Call 'kernel32::CreateFileW(w r2, i 0x40010000, i 0, p 0, i 1, i 0x00200080, p 0) p .r1 ?e'
      Pop $3
      ${IfThen} $1 <> -1 ${|} ${ExitDo} ${|}
      ; ERROR_FILE_EXISTS takes the next number; any other error leaves no log.
      ${If} $3 <> 80
      ${OrIf} $4 >= 99
        Goto done
      ${EndIf}
      IntOp $4 $4 + 1
    ${Loop}
    System::Call 'kernel32::GetFinalPathNameByHandleW(p r1, w .r3, i ${NSIS_MAX_STRLEN}, i 0) i .r4'
    StrCpy $5 0
    ${If} $4 > 0
    ${AndIf} $4 < ${NSIS_MAX_STRLEN}
      Push $0
      Push $1
      StrCpy $0 $3
      StrCpy $1 $2
      Call ${PREFIX}SamePath
      StrCpy $5 $0
      Pop $1
      Pop $0
    ${EndIf}
    ${If} $5 = 1
      ; Written apart: a command line may fill a whole string of NSIS's (its first characters then).
      System::Call 'kernel32::GetCommandLineW() w .r3'
      FileWriteUTF16LE /BOM $1 $3
      FileWriteUTF16LE $1 "$\r$\n$0$\r$\n"
    ${Else}
      ; FileDispositionInfo: the file goes as the handle closes.
      System::Call 'kernel32::SetFileInformationByHandle(p r1, i 4, *i 1, i 4)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
    done:
    ClearErrors
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend

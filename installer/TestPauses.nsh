; The tests' pausing build of Setup (TEST_PAUSES, installer/CMakeLists.txt): at the two moments a program racing Setup
; aims at when Setup runs an earlier install's uninstaller, it stops for the test to act as such a program would. No
; Setup that ships has them.

; The named events a test shares with it (tests/Installer/PrivateFoldersTests.cpp).
!define TEST_COPY_JUDGED "Velmora test: the copy is judged"
!define TEST_START_COPY "Velmora test: start the copy"
; The longest a pause for the test lasts; the time a started program is given before it is judged, in which one let
; run ends on its own.
!define TEST_PAUSE_BOUND 60000
!define TEST_TIME_TO_RUN 10000

; The copy judged, before its start: says so, and waits until the test lets it go on (what a racing program would do to
; the copy's folder meanwhile, the test does).
Function TestPauseAfterJudging
  Push $0
  Push $1
  System::Call 'kernel32::CreateEventW(p 0, i 1, i 0, w "${TEST_COPY_JUDGED}") p .r0'
  System::Call 'kernel32::SetEvent(p r0)'
  System::Call 'kernel32::CreateEventW(p 0, i 1, i 0, w "${TEST_START_COPY}") p .r1'
  System::Call 'kernel32::WaitForSingleObject(p r1, i ${TEST_PAUSE_BOUND})'
  System::Call 'kernel32::CloseHandle(p r1)'
  System::Call 'kernel32::CloseHandle(p r0)'
  Pop $1
  Pop $0
FunctionEnd

; The program started (the process $0), before it is judged: time for it to run, were it let.
Function TestPauseAfterStart
  System::Call 'kernel32::WaitForSingleObject(p r0, i ${TEST_TIME_TO_RUN})'
FunctionEnd

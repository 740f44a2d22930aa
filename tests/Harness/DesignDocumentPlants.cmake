# The design page's check against drifts planted in a small tree of its own: the tree as written passes (every file
# the page names is there, each file that runs code on another thread has its row, each row's file starts one, each
# column of the settings contract is read, each test and name it quotes is there), and each plant, a name of a file
# that is gone, a thread without its row (an Ogg decoder's, a timer queue's, a detached one of ours), a row whose threads moved to another
# file, a contract column nobody reads, a quoted test renamed or only in a comment, a quoted identifier removed or
# only in a comment, a file marked as never run by the player without its row in the page's table, a row whose file
# lacks the mark, a mark worded otherwise, must fail the check with a line naming the file, the column, the test or
# the name. The table of what the player never runs stands between the thread table and a later section: none of its
# rows is a thread's.
#   cmake -DCHECK=<cmake/CheckDesign.cmake> -DWORK=<scratch folder> -P tests/Harness/DesignDocumentPlants.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "Usage: cmake -DCHECK=<CheckDesign.cmake> -DWORK=<scratch folder> -P DesignDocumentPlants.cmake")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PlantedBreak.cmake")
tree_file("docs/design.md" [=[
# Design

The player is `Velmora 3D/WinMain.cpp`; the settings are read where `src/Utils/SettingsContract.h` says.

## Threads and their locks

| thread | started by | does | shares, under |
|---|---|---|---|
| main | the process | everything else | everything below |
| log writer | `LogWriter.cpp` | writes the log's file | its queue; every thread logs through the log's lock |
| ring watchdog | `Sound/Stream.*` (`CThreadT`) | stops a ring | the ring's own lock |
| statistics | `Statistics/HttpClient.cpp`: WinINet's thread | the hits' status callbacks | the requests' lock |
| crash path | `Utils/CrashHandOff.cpp` | the crash thread | nothing |

## What the player never runs

| name | place | what the player runs instead | why it is kept | the test that holds it |
|---|---|---|---|---|
| a drawing apart | `App/DrawnApart.cpp` | the scene's own | another scene | none |

## Settings

Each setting is a row of the contract. `CLiveSettingsWatch::Own` takes a live row (`SettingsWatch.EveryRowIsTaken`, the
test `ThreadStarts`); the code reads `values.live.IsOn()` (`TuningControl::CSwitch live {this, "Live"};`), never a
`<Folder>Values.h`, `"2: 1"`, `Velmora Settings.log` or `/w` (`Uninstall.Removes...`).
]=])
tree_file("tests/CMakeLists.txt" [=[
# Not add_test(NAME Layering ...): that one is gone.
add_test(NAME ThreadStarts COMMAND "${CMAKE_COMMAND}" -P "${CMAKE_SOURCE_DIR}/cmake/CheckThreadStarts.cmake")
]=])
tree_file("tests/Storage/SettingsWatchTests.cpp" [=[
TEST(SettingsWatch, EveryRowIsTaken) { }
// TEST(SettingsWatch, AGoneCase) { }
TEST_F(Uninstall,
       RemovesWhatSetupPut) { }
]=])
tree_file("src/Utils/LiveSettingsWatch.cpp" [=[
// CLiveSettingsWatch::Take was here.
void CLiveSettingsWatch::Own(const IntSetting& row) { if (values.live.IsOn()) m_Owned.insert(row.name); }
TuningControl::CSwitch live {this, "Live"};
]=])
tree_file("Velmora 3D/WinMain.cpp" [=[
int WinMain() { return 0; }
]=])
tree_file("Velmora 3D/App/DrawnApart.cpp" [=[
// Not run by the player: see "What the player never runs" in the design notes.
void DrawApart() { }
]=])
tree_file("src/Utils/OurThread.h" [=[
HANDLE StartOurThread(std::function<void()> work);
]=])
tree_file("src/Utils/OurThread.cpp" [=[
HANDLE StartOurThread(std::function<void()> work) { return CreateThread(nullptr, 0, RunWork, &work, 0, nullptr); }
]=])
tree_file("src/Sound/Thread.h" [=[
template <class T> class CThreadImpl { void Start() { StartOurThread(&CThreadImpl::StartRoutine, this); } };
class CThreadT;
]=])
tree_file("src/Sound/Stream.h" [=[
class Stream final : public CThreadImpl<Stream> { };
]=])
tree_file("src/Sound/OggStream.h" [=[
class COggStream final { };
]=])
tree_file("src/Utils/LogWriter.cpp" [=[
CLogWriter::CLogWriter() { m_thread = StartOurThread([this] { Run(); }); }
]=])
tree_file("src/Utils/Timers.cpp" [=[
void Later() { }
]=])
tree_file("src/Utils/CrashFilters.cpp" [=[
void InstallCrashFilter() { SetUnhandledExceptionFilter(Filter); }
]=])
tree_file("src/Utils/CrashHandOff.cpp" [=[
void StartCrashThread() { thread = CreateThread(nullptr, 0, CrashThread, nullptr, 0, &threadId); }
]=])
tree_file("src/D3DApplication/Statistics/HttpClient.cpp" [=[
bool CHttpClient::Open() { InternetSetStatusCallbackA(m_hInternet, StatusCallback); return true; }
]=])
tree_file("src/Utils/SettingsContract.h" [=[
struct SettingDefault { int kind; int value; };
struct IntSetting {
    const char* name;
    SettingDefault framework;
    bool live;
};
struct TextSetting {
    const char* name;
    bool live;
};
]=])
tree_file("src/D3DApplication/SettingsWatch.cpp" [=[
#include "Utils/SettingsContract.h"
void Reread(const IntSetting& setting) { if (setting.live) Read(setting.name, setting.framework.value); }
]=])

set(failures 0)
write_tree("${WORK}/clean")
run_check("${WORK}/clean" result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "4 files that start threads in its thread table, 3 contract columns read, 3 quoted tests and 8 quoted names in the code, 1 marked files of what the player never runs")
  message("clean tree: the check failed it or read less than the tree holds:\n${output}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE "${WORK}/clean")

plant(NamedFileGone "docs/design.md" APPEND "The tuning values come from `Velmora 3D/Resources/VALUES.TXT`."
  EXPECT "docs/design.md names `Velmora 3D/Resources/VALUES.TXT`, which the repository does not hold")
plant(DecoderThreadWithoutItsRow "src/Sound/OggStream.h" REPLACE "class COggStream final {"
  WITH "class COggStream final : public CThreadImpl<COggStream> {"
  EXPECT "src/Sound/OggStream.h:1 runs code on another thread (`CThreadImpl<COggStream>`), but no row of the thread table")
plant(TimerQueueWithoutItsRow "src/Utils/Timers.cpp" REPLACE "void Later() { }"
  WITH "void Later() { CreateTimerQueueTimer(&m_timer, nullptr, Tick, this, 10, 0, WT_EXECUTEONLYONCE) }"
  EXPECT "src/Utils/Timers.cpp:1 runs code on another thread (`CreateTimerQueueTimer(&m_timer, nullptr, Tick, this, 10, 0, WT_EXECUTEONLYONCE)`), but no row")
plant(DetachedThreadWithoutItsRow "src/Utils/Timers.cpp" REPLACE "void Later() { }"
  WITH "void Later() { StartOurDetachedThread(Tick) }"
  EXPECT "src/Utils/Timers.cpp:1 runs code on another thread (`StartOurDetachedThread(Tick)`), but no row")
plant(CountedWorkWithoutItsRow "src/Utils/Timers.cpp" REPLACE "void Later() { }"
  WITH "void Later() { StartCountedWork(\"a tick\", Tick) }"
  EXPECT "src/Utils/Timers.cpp:1 runs code on another thread (`StartCountedWork(\"a tick\", Tick)`), but no row")
plant(RowOfAFileThatStartsNone "docs/design.md" REPLACE "`Utils/CrashHandOff.cpp`" WITH "`Utils/CrashFilters.*`"
  EXPECT "the thread table in docs/design.md says `Utils/CrashFilters.*` starts a thread, but no such file")
plant(ContractColumnUnread "src/D3DApplication/SettingsWatch.cpp" REPLACE "if (setting.live) " WITH ""
  EXPECT "src/Utils/SettingsContract.h: the settings contract's column `live` (IntSetting, TextSetting) has no reader")
plant(QuotedTestRenamed "tests/Storage/SettingsWatchTests.cpp" REPLACE "EveryRowIsTaken" WITH "EveryRowIsOwned"
  EXPECT "docs/design.md quotes the test `SettingsWatch.EveryRowIsTaken`, which no TEST of tests/ defines")
plant(QuotedTestPrefixGone "tests/Storage/SettingsWatchTests.cpp" REPLACE "RemovesWhatSetupPut" WITH "LeavesNothing"
  EXPECT "docs/design.md quotes the test `Uninstall.Removes...`, which no TEST")
plant(QuotedTestOnlyInAComment "docs/design.md" REPLACE "`SettingsWatch.EveryRowIsTaken`" WITH "`SettingsWatch.AGoneCase`"
  EXPECT "docs/design.md quotes the test `SettingsWatch.AGoneCase`, which no TEST")
plant(QuotedCtestTestRenamed "tests/CMakeLists.txt" REPLACE "NAME ThreadStarts" WITH "NAME ThreadStartChecks"
  EXPECT "docs/design.md quotes the test `ThreadStarts`, which no add_test or velmora_add_test defines")
plant(QuotedIdentifierRemoved "src/Utils/LiveSettingsWatch.cpp" REPLACE "CLiveSettingsWatch::Own" WITH "CLiveSettingsWatch::Keep"
  EXPECT "docs/design.md quotes `CLiveSettingsWatch::Own`, but `CLiveSettingsWatch::Own` is in no code of the repository")
plant(QuotedIdentifierOnlyInAComment "docs/design.md" REPLACE "`CLiveSettingsWatch::Own`" WITH "`CLiveSettingsWatch::Take`"
  EXPECT "docs/design.md quotes `CLiveSettingsWatch::Take`, but `CLiveSettingsWatch::Take` is in no code")
plant(QuotedCodeNameGone "src/Utils/LiveSettingsWatch.cpp" REPLACE "values.live.IsOn()" WITH "values.live.Get()"
  EXPECT "docs/design.md quotes `values.live.IsOn()`, but `IsOn` is in no code")
plant(MarkedFileWithoutItsRow "Velmora 3D/WinMain.cpp" APPEND
  "// Not run by the player: see \"What the player never runs\" in the design notes."
  EXPECT "Velmora 3D/WinMain.cpp carries the mark of code the player never runs, but no row")
plant(RowWhosePlaceHasNoMark "Velmora 3D/App/DrawnApart.cpp" REPLACE "// Not run by the player: see" WITH "// See"
  EXPECT "names `App/DrawnApart.cpp`, but no file of the product there carries its mark")
plant(MarkWordedOtherwise "Velmora 3D/App/DrawnApart.cpp" APPEND "// Not run by the player either."
  EXPECT "Velmora 3D/App/DrawnApart.cpp says what the player does not run otherwise than the mark")

if(failures GREATER 0)
  message(FATAL_ERROR "DesignDocumentPlants: ${failures} case(s) failed")
endif()
message(STATUS "DesignDocumentPlants: every plant caught, the clean tree passes")

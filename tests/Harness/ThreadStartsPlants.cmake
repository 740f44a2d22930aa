# The thread-start check against starts planted in a small tree of its own: the tree as written passes (its starts go
# through the helper, the crash path's and WinINet's listed ones stay, comments, the standard thread's parts and a
# callback taken away start nothing), and each plant, a bare start or a callback of ours handed to a thread of the
# system's, must fail the check with a line naming the file, the line and the call.
#   cmake -DCHECK=<cmake/CheckThreadStarts.cmake> -DWORK=<scratch folder> -P tests/Harness/ThreadStartsPlants.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "Usage: cmake -DCHECK=<CheckThreadStarts.cmake> -DWORK=<scratch folder> -P ThreadStartsPlants.cmake")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PlantedBreak.cmake")
tree_file("src/Utils/OurThread.cpp" [=[
HANDLE StartOurThread(LPTHREAD_START_ROUTINE routine, void* parameter)
{ return CreateThread(nullptr, 0, RunRoutine, new RoutineStart {routine, parameter}, 0, nullptr); }
HANDLE StartOurThread(std::function<void()> work)
{ return ::CreateThread(nullptr, 0, RunWork, new std::function<void()>(work), 0, nullptr); }
]=])
tree_file("src/Utils/CrashHandOff.cpp" [=[
void StartCrashThread()
{
    const HANDLE probe = CreateThread(nullptr, 64 * 1024, LockProbeThread, nullptr,
            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    thread = CreateThread(nullptr, 0, CrashThread, nullptr, 0, &threadId);
    if (const HANDLE setUp = CreateThread(nullptr, 0, DumpWriterSetUpThread, nullptr, 0, nullptr)) {
        CloseHandle(setUp);
    }
}
]=])
tree_file("src/Utils/LogWriter.cpp" [=[
// Not CreateThread(nullptr, 0, Run, this, 0, nullptr): the helper keeps the crash stack back.
/* std::thread writer([this] { Run(); });
   _beginthreadex(nullptr, 0, Run, this, 0, nullptr); */
CLogWriter::CLogWriter() { m_thread = StartOurThread([this] { Run(); }); }
unsigned Cores() { return std::thread::hardware_concurrency(); }
std::thread::id Owner();
]=])
tree_file("Velmora 3D/App/MusicChoice.cpp" [=[
void Choose() { StartOurDetachedThread([] { Look(); }); }
]=])
tree_file("Velmora 3D Settings/Dialog.cpp" [=[
void Fill() { StartOurDetachedThread([] { Read(); }); }
]=])
tree_file("src/D3DApplication/Statistics/HttpClient.cpp" [=[
bool CHttpClient::Open() { InternetSetStatusCallbackA(m_hInternet, StatusCallback); return true; }
void CHttpClient::Close() { InternetSetStatusCallbackA(m_hInternet, nullptr); }
]=])
tree_file("include/Engine/Worker.h" [=[
#pragma once
struct Worker { HANDLE thread; };
]=])

set(failures 0)
write_tree("${WORK}/clean")
run_check("${WORK}/clean" result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "every thread started through StartOurThread but the 6 listed")
  message("clean tree: the check failed it or did not find the listed starts:\n${output}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE "${WORK}/clean")

plant(BareCreateThread "src/Utils/LogWriter.cpp" REPLACE "StartOurThread([this] { Run(); })"
  WITH "CreateThread(nullptr, 0, RunWriter, this, 0, nullptr)"
  EXPECT "src/Utils/LogWriter.cpp:4: `CreateThread(nullptr, 0, RunWriter, this, 0, nullptr)` starts a thread without")
plant(QualifiedOverLines "Velmora 3D/App/MusicChoice.cpp" APPEND "void Again()\n{\n    ::CreateThread(\n        nullptr, 0, Look, nullptr, 0, nullptr);\n}"
  EXPECT "Velmora 3D/App/MusicChoice.cpp:4: `CreateThread( nullptr, 0, Look, nullptr, 0, nullptr)` starts")
plant(BeginThreadEx "Velmora 3D Settings/Dialog.cpp" APPEND "void Refill() { _beginthreadex(nullptr, 0, Read, nullptr, 0, nullptr); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `_beginthreadex(nullptr, 0, Read, nullptr, 0, nullptr)` starts")
plant(BeginThread "Velmora 3D Settings/Dialog.cpp" APPEND "void Refill() { _beginthread(Read, 0, nullptr); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `_beginthread(Read, 0, nullptr)` starts")
plant(StandardThreadMember "include/Engine/Worker.h" REPLACE "HANDLE thread" WITH "std::thread thread"
  EXPECT "include/Engine/Worker.h:2: `std::thread thread` starts")
plant(StandardAsync "Velmora 3D/App/MusicChoice.cpp" APPEND "auto later = std::async(std::launch::async, Look);"
  EXPECT "Velmora 3D/App/MusicChoice.cpp:2: `std::async(std::launch::async, Look)` starts")
plant(ThreadPool "src/Utils/LogWriter.cpp" APPEND "void Flush() { QueueUserWorkItem(FlushWork, this, 0); }"
  EXPECT "src/Utils/LogWriter.cpp:7: `QueueUserWorkItem(FlushWork, this, 0)` starts")
plant(TimerQueueCallback "src/Utils/LogWriter.cpp" REPLACE "StartOurThread([this] { Run(); })"
  WITH "CreateTimerQueueTimer(&m_timer, nullptr, RunWriter, this, 0, 0, WT_EXECUTELONGFUNCTION)"
  EXPECT "src/Utils/LogWriter.cpp:4: `CreateTimerQueueTimer(&m_timer, nullptr, RunWriter, this, 0, 0, WT_EXECUTELONGFUNCTION)` starts RunWriter on a thread the system runs")
plant(WaitCallback "Velmora 3D/App/MusicChoice.cpp" APPEND "void Later(HANDLE done) { RegisterWaitForSingleObject(&m_wait, done, &Look, nullptr, INFINITE, WT_EXECUTEONLYONCE); }"
  EXPECT "Velmora 3D/App/MusicChoice.cpp:2: `RegisterWaitForSingleObject(&m_wait, done, &Look, nullptr, INFINITE, WT_EXECUTEONLYONCE)` starts Look on a thread the system runs")
plant(ThreadPoolTimer "Velmora 3D Settings/Dialog.cpp" APPEND "void Tick() { m_timer = CreateThreadpoolTimer(TickWork, this, nullptr); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `CreateThreadpoolTimer(TickWork, this, nullptr)` starts TickWork on a thread the system runs")
plant(ThreadPoolCallback "Velmora 3D Settings/Dialog.cpp" APPEND "void Tick() { TrySubmitThreadpoolCallback(TickWork, this, nullptr); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `TrySubmitThreadpoolCallback(TickWork, this, nullptr)` starts TickWork")
plant(StatusCallbackElsewhere "Velmora 3D Settings/Dialog.cpp" APPEND "void Ask() { InternetSetStatusCallbackW(m_session, StatusCallback); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `InternetSetStatusCallbackW(m_session, StatusCallback)` starts StatusCallback")
# The rest of Windows' list (docs/testing.md), one plant each: the thread pool's other objects, the I/O completion
# callback, the older timer queue call, WinHTTP's status callback, and the shell's threads, whose second routine (run
# on the new thread before the first) is a start of its own.
plant(ThreadPoolWork "Velmora 3D Settings/Dialog.cpp" APPEND "void Tick() { m_work = CreateThreadpoolWork(TickWork, this, nullptr); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `CreateThreadpoolWork(TickWork, this, nullptr)` starts TickWork on a thread the system runs")
plant(ThreadPoolWait "Velmora 3D Settings/Dialog.cpp" APPEND "void Tick() { m_wait = CreateThreadpoolWait(Signalled, this, nullptr); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `CreateThreadpoolWait(Signalled, this, nullptr)` starts Signalled")
plant(ThreadPoolIo "Velmora 3D Settings/Dialog.cpp" APPEND "void Read() { m_io = CreateThreadpoolIo(m_file, ReadDone, this, nullptr); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `CreateThreadpoolIo(m_file, ReadDone, this, nullptr)` starts ReadDone")
plant(IoCompletionCallback "src/Utils/LogWriter.cpp" APPEND "void Bind() { BindIoCompletionCallback(m_file, Written, 0); }"
  EXPECT "src/Utils/LogWriter.cpp:7: `BindIoCompletionCallback(m_file, Written, 0)` starts Written")
plant(OlderTimerQueueCall "src/Utils/LogWriter.cpp" APPEND "void Later() { m_timer = SetTimerQueueTimer(nullptr, Flush, this, 10, 0, FALSE); }"
  EXPECT "src/Utils/LogWriter.cpp:7: `SetTimerQueueTimer(nullptr, Flush, this, 10, 0, FALSE)` starts Flush")
plant(WinHttpStatusCallback "Velmora 3D Settings/Dialog.cpp" APPEND "void Ask() { WinHttpSetStatusCallback(m_session, Answered, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `WinHttpSetStatusCallback(m_session, Answered, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0)` starts Answered")
plant(RemoteThread "src/Utils/LogWriter.cpp" APPEND "void Inject(HANDLE process) { CreateRemoteThread(process, nullptr, 0, Remote, nullptr, 0, nullptr); }"
  EXPECT "src/Utils/LogWriter.cpp:7: `CreateRemoteThread(process, nullptr, 0, Remote, nullptr, 0, nullptr)` starts a thread without")
plant(ShellThread "Velmora 3D/App/MusicChoice.cpp" APPEND "void Look() { SHCreateThread(LookThread, this, CTF_COINIT, nullptr); }"
  EXPECT "Velmora 3D/App/MusicChoice.cpp:2: `SHCreateThread(LookThread, this, CTF_COINIT, nullptr)` starts a thread without")
plant(ShellThreadsFirstRoutine "Velmora 3D/App/MusicChoice.cpp" APPEND "void Look() { SHCreateThreadWithHandle(LookThread, this, CTF_COINIT, SetUpLook, &m_look); }"
  EXPECT "Velmora 3D/App/MusicChoice.cpp:2: `SHCreateThreadWithHandle(LookThread, this, CTF_COINIT, SetUpLook, &m_look)` starts a thread without")
plant(ShellThreadsSecondRoutine "src/Utils/CrashHandOff.cpp" APPEND "void Probe() { SHCreateThread(LockProbeThread, nullptr, 0, SetUpProbe); }"
  EXPECT "src/Utils/CrashHandOff.cpp:10: `SHCreateThread(LockProbeThread, nullptr, 0, SetUpProbe)` starts a thread without")
# The calls no plant above names, one each: a thread started in another process with its attribute list, the
# multimedia timer's callback, the console's control handler (run on a thread the system starts for the signal),
# WinINet's status callback under its plain name, and the standard library's joining thread.
plant(RemoteThreadWithAttributes "src/Utils/LogWriter.cpp" APPEND "void Inject(HANDLE process) { CreateRemoteThreadEx(process, nullptr, 0, Remote, nullptr, 0, m_attributes, nullptr); }"
  EXPECT "src/Utils/LogWriter.cpp:7: `CreateRemoteThreadEx(process, nullptr, 0, Remote, nullptr, 0, m_attributes, nullptr)` starts a thread without")
plant(MultimediaTimer "Velmora 3D/App/MusicChoice.cpp" APPEND "void Fade() { m_timer = timeSetEvent(20, 1, FadeStep, DWORD_PTR(this), TIME_PERIODIC); }"
  EXPECT "Velmora 3D/App/MusicChoice.cpp:2: `timeSetEvent(20, 1, FadeStep, DWORD_PTR(this), TIME_PERIODIC)` starts FadeStep on a thread the system runs")
plant(ConsoleControlHandler "Velmora 3D Settings/Dialog.cpp" APPEND "void Watch() { SetConsoleCtrlHandler(Interrupted, TRUE); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `SetConsoleCtrlHandler(Interrupted, TRUE)` starts Interrupted on a thread the system runs")
plant(StatusCallbackPlainName "Velmora 3D Settings/Dialog.cpp" APPEND "void Ask() { InternetSetStatusCallback(m_session, Answered); }"
  EXPECT "Velmora 3D Settings/Dialog.cpp:2: `InternetSetStatusCallback(m_session, Answered)` starts Answered on a thread the system runs")
plant(StandardJoiningThread "include/Engine/Worker.h" REPLACE "HANDLE thread" WITH "std::jthread thread"
  EXPECT "include/Engine/Worker.h:2: `std::jthread thread` starts")
plant(StandardThreadMadeWithItsRoutine "src/Utils/LogWriter.cpp" REPLACE "m_thread = StartOurThread([this] { Run(); })"
  WITH "m_thread = std::thread([this] { Run(); })"
  EXPECT "src/Utils/LogWriter.cpp:4: `std::thread([this] { Run(); })` starts a thread without")
plant(UnlistedRoutineInTheCrashPath "src/Utils/CrashHandOff.cpp" REPLACE "CrashThread, nullptr" WITH "ReportThread, nullptr"
  EXPECT "src/Utils/CrashHandOff.cpp:5: `CreateThread(nullptr, 0, ReportThread, nullptr, 0, &threadId)` starts")
plant(ListedStartGone "src/Utils/CrashHandOff.cpp" REPLACE "CreateThread(nullptr, 0, DumpWriterSetUpThread"
  WITH "StartOurThread(DumpWriterSetUpThread"
  EXPECT "the listed start (src/Utils/CrashHandOff.cpp, routine DumpWriterSetUpThread) is no longer there")

if(failures GREATER 0)
  message(FATAL_ERROR "ThreadStartsPlants: ${failures} case(s) failed")
endif()
message(STATUS "ThreadStartsPlants: every plant caught, the clean tree passes")

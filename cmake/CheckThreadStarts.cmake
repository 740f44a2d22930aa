# Every thread of ours starts through StartOurThread or StartOurDetachedThread (src/Utils/OurThread.h), which keep
# back the stack the crash handling needs before the thread's work runs: a thread started otherwise that overflows its
# stack has none left for the unhandled-exception filter, and the process ends without a dump or a restart. A callback
# of ours that the system runs on a thread of its own (a timer queue's, a wait's, the thread pool's, WinINet's) has no
# such stack either.
# The check reads the product's sources without their comments (SourceScan.cmake) and fails on every bare start and
# every callback handed to a thread of the system's (ThreadStartScan.cmake: CreateThread, _beginthread(ex),
# std::thread, std::jthread, std::async, timer queues, waits, the thread pool, WinINet's status callback...), naming
# file, line and call, but for the few listed below by file and routine with their reasons. A listed one no longer
# there fails too, so the list stays as short as the code needs.
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckThreadStarts.cmake
# ctest runs it as the test ThreadStarts, and ThreadStartsPlants (tests/Harness) plants a start of each kind.
cmake_minimum_required(VERSION 3.20)
cmake_policy(SET CMP0057 NEW)
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/SourceScan.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/ThreadStartScan.cmake")

# FILE|ROUTINE|WHY: what runs without the crash handling's stack, each for its reason.
set(listed
  "src/Utils/OurThread.cpp|RunRoutine|the helper itself: the routine reserves the stack first"
  "src/Utils/OurThread.cpp|RunWork|the helper itself: the work reserves the stack first"
  "src/Utils/CrashHandOff.cpp|LockProbeThread|the crash handling's lock probe: a stack of 64 KB reserved, not committed (it only takes the heap's lock when the crash thread asks), a size StartOurThread does not take"
  "src/Utils/CrashHandOff.cpp|CrashThread|the crash thread: a fault on it has no other thread to be handed to, so the reservation would serve nothing"
  "src/Utils/CrashHandOff.cpp|DumpWriterSetUpThread|the dump writer's set-up: it loads DbgHelp and nothing else, and the crash thread waits for it within a bound"
  "src/D3DApplication/Statistics/HttpClient.cpp|StatusCallback|WinINet calls the hits' status callback on its own thread, however the client starts: it takes a lock and closes a handle")

source_scan_product_files(sources)
list(LENGTH sources source_count)
set(failures 0)
set(listed_found 0)
foreach(path IN LISTS sources)
  thread_scan_file("${path}" start)
  if(start_count EQUAL 0)
    continue()
  endif()
  foreach(index RANGE 1 ${start_count})
    if(start_${index}_kind STREQUAL "ours")
      continue()
    endif()
    source_scan_exception(listed "${path}" "${start_${index}_routine}" reason)
    if(reason)
      math(EXPR listed_found "${listed_found} + 1")
    elseif(start_${index}_kind STREQUAL "bare")
      message("ThreadStarts: ${path}:${start_${index}_line}: `${start_${index}_text}` starts a thread without "
        "StartOurThread or StartOurDetachedThread (src/Utils/OurThread.h), so it runs without the crash handling's stack")
      math(EXPR failures "${failures} + 1")
    else()
      message("ThreadStarts: ${path}:${start_${index}_line}: `${start_${index}_text}` starts "
        "${start_${index}_routine} on a thread the system runs, without the crash handling's stack: run it on a "
        "thread of StartOurThread (src/Utils/OurThread.h), or list it in cmake/CheckThreadStarts.cmake with the reason it may not")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

source_scan_stale_exceptions(listed stale)
foreach(entry IN LISTS stale)
  string(REPLACE ": " ", routine " shown "${entry}")
  message("ThreadStarts: the listed start (${shown}) is no longer there: take it off the list")
  math(EXPR failures "${failures} + 1")
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "ThreadStarts: ${failures} break(s) of the rule")
endif()
list(LENGTH listed listed_count)
message(STATUS "ThreadStarts: ${source_count} files read, every thread started through StartOurThread but the "
  "${listed_count} listed")

# Every thread of ours starts through StartOurThread or StartOurDetachedThread (src/Utils/OurThread.h), which keep
# back the stack the crash handling needs before the thread's work runs: a thread started otherwise that overflows its
# stack has none left for the unhandled-exception filter, and the process ends without a dump or a restart.
# The check reads the product's sources (src/, include/, the player's and the module's folders; the tests and tools
# start threads of their own) with their comments taken out, and fails on every call that starts a thread
# (CreateThread, _beginthread, _beginthreadex, std::thread, std::jthread, std::async, the system thread pool's
# submissions) outside src/Utils/OurThread.cpp, but for the few starts listed below by file and start routine. A
# listed start no longer in its file fails too, so the list stays as short as the code needs.
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckThreadStarts.cmake
# ctest runs it as the test ThreadStarts, and ThreadStartsPlants (tests/Harness) plants a bare start of each kind.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# FILE|ROUTINE: the starts that stay bare, each for its reason.
set(allowed
  # The helper itself.
  "src/Utils/OurThread.cpp|RunRoutine"
  "src/Utils/OurThread.cpp|RunWork"
  # The crash handling's lock probe: a stack of 64 KB reserved, not committed (it only takes the heap's lock when
  # the crash thread asks), a size StartOurThread does not take.
  "src/Utils/CrashHandOff.cpp|LockProbeThread"
  # The crash thread: a fault on it has no other thread to be handed to, so the reservation would serve nothing.
  "src/Utils/CrashHandOff.cpp|CrashThread"
  # The dump writer's set-up: it loads DbgHelp and nothing else, and the crash thread waits for it within a bound.
  "src/Utils/CrashHandOff.cpp|DumpWriterSetUpThread")

set(starts "CreateThread|_beginthreadex|_beginthread|QueueUserWorkItem|TrySubmitThreadpoolCallback|CreateThreadpoolWork")
set(start_call "(^|[^A-Za-z0-9_])(${starts})[ \t\r\n]*\\([^;{]*")
set(standard_start "std::(thread|jthread|async)([^A-Za-z0-9_][^;{]*|$)")

set(failures 0)
set(found_allowed)
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.inl" "${SOURCE_DIR}/src/*.c"
  "${SOURCE_DIR}/include/*.h" "${SOURCE_DIR}/include/*.inl"
  "${SOURCE_DIR}/Velmora 3D/*.cpp" "${SOURCE_DIR}/Velmora 3D/*.h"
  "${SOURCE_DIR}/Velmora 3D Settings/*.cpp" "${SOURCE_DIR}/Velmora 3D Settings/*.h")
list(LENGTH sources source_count)
if(source_count EQUAL 0)
  message(FATAL_ERROR "ThreadStarts: no sources under ${SOURCE_DIR}")
endif()

# The text of a file without its comments, each comment's lines kept as empty lines so that line numbers hold.
function(read_code path out)
  file(READ "${SOURCE_DIR}/${path}" text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(code "")
  while(TRUE)
    string(FIND "${text}" "/*" open)
    if(open EQUAL -1)
      string(APPEND code "${text}")
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${open} before)
    string(APPEND code "${before}")
    string(SUBSTRING "${text}" ${open} -1 text)
    string(FIND "${text}" "*/" close)
    if(close EQUAL -1)
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${close} comment)
      string(REGEX REPLACE "[^\n]" "" comment "${comment}")
      string(APPEND code "${comment}")
      math(EXPR close "${close} + 2")
      string(SUBSTRING "${text}" ${close} -1 text)
    endif()
  endwhile()
  # What names the standard thread's parts without starting one.
  string(REGEX REPLACE "std::thread::(id|hardware_concurrency)" "std_thread_part" code "${code}")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

foreach(path IN LISTS sources)
  read_code("${path}" code)
  if(NOT code MATCHES "${start_call}" AND NOT code MATCHES "${standard_start}")
    continue()
  endif()
  # Each start in turn, with its line.
  set(rest "${code}")
  set(line 1)
  while(TRUE)
    set(call "")
    if(rest MATCHES "${start_call}")
      set(call "${CMAKE_MATCH_0}")
      string(LENGTH "${CMAKE_MATCH_1}" lead)
      string(SUBSTRING "${call}" ${lead} -1 call)
    endif()
    set(standard "")
    if(rest MATCHES "${standard_start}")
      set(standard "${CMAKE_MATCH_0}")
    endif()
    # The earlier of the two.
    set(at -1)
    foreach(candidate IN ITEMS call standard)
      if(NOT "${${candidate}}" STREQUAL "")
        string(FIND "${rest}" "${${candidate}}" position)
        if(at EQUAL -1 OR position LESS at)
          set(at ${position})
          set(found "${${candidate}}")
        endif()
      endif()
    endforeach()
    if(at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines skipped)
    math(EXPR line "${line} + ${skipped}")
    string(LENGTH "${found}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)

    string(REGEX REPLACE "[ \t\r\n]+" " " shown "${found}")
    set(listed "")
    foreach(entry IN LISTS allowed)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 allowed_path)
      list(GET entry 1 routine)
      if(path STREQUAL allowed_path AND found MATCHES "^(${starts})[ \t\r\n]*\\(.*[^A-Za-z0-9_]${routine}([^A-Za-z0-9_]|$)")
        set(listed "${allowed_path}|${routine}")
      endif()
    endforeach()
    if(listed)
      list(APPEND found_allowed "${listed}")
    else()
      message("ThreadStarts: ${path}:${line}: `${shown}` starts a thread without StartOurThread or "
        "StartOurDetachedThread (src/Utils/OurThread.h), so it runs without the crash handling's stack")
      math(EXPR failures "${failures} + 1")
    endif()
    string(REGEX MATCHALL "\n" newlines "${found}")
    list(LENGTH newlines spanned)
    math(EXPR line "${line} + ${spanned}")
  endwhile()
endforeach()

foreach(entry IN LISTS allowed)
  if(NOT entry IN_LIST found_allowed)
    string(REPLACE "|" ", start routine " shown "${entry}")
    message("ThreadStarts: the listed bare start (${shown}) is no longer there: take it off the list")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "ThreadStarts: ${failures} break(s) of the rule")
endif()
list(LENGTH found_allowed allowed_count)
message(STATUS "ThreadStarts: ${source_count} files read, every thread started through StartOurThread but the "
  "${allowed_count} listed")

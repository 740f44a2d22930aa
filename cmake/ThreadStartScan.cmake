# Where a file of ours has code run on another thread, as the source checks find it in the file's code without
# comments (SourceScan.cmake): a thread started bare, a callback of ours handed to a thread the system runs (a
# timer queue, a wait, the thread pool, WinINet), or a thread started through the crash stack's helpers.
# ThreadStarts judges each one; DesignDocument wants every file with one in the design's thread table.

# Windows' calls that run code of ours on a thread we did not start through the helpers (docs/testing.md, "Where
# code runs on a thread we did not start", says where the list comes from and what it leaves out).
# The calls that start a thread bare, each with the places (from 1, "+" between two) of the routines it runs there:
# the shell's two run a second one, pfnCallback, on the new thread before the first.
set(THREAD_SCAN_BARE_CALLS
  CreateThread=3 CreateRemoteThread=4 CreateRemoteThreadEx=4 _beginthreadex=3 _beginthread=1
  SHCreateThread=1+4 SHCreateThreadWithHandle=1+4)
# The calls that run a callback of ours on a thread the system starts or owns, with the callback's place.
set(THREAD_SCAN_FOREIGN_CALLS
  CreateTimerQueueTimer=3 SetTimerQueueTimer=2 RegisterWaitForSingleObject=3 QueueUserWorkItem=1
  TrySubmitThreadpoolCallback=1 CreateThreadpoolWork=1 CreateThreadpoolTimer=1 CreateThreadpoolWait=1
  CreateThreadpoolIo=2 BindIoCompletionCallback=2 timeSetEvent=3 SetConsoleCtrlHandler=1
  InternetSetStatusCallback=2 InternetSetStatusCallbackA=2 InternetSetStatusCallbackW=2 WinHttpSetStatusCallback=2)
# The helpers that start a thread of ours behind the crash stack (src/Utils/OurThread.h), with the routine's place,
# the counted and the bounded runs of work that may be left running (src/Utils/WorkLeftRunning.h), and the sound's
# worker base, whose thread a class deriving from it starts through them.
set(THREAD_SCAN_OUR_CALLS StartOurThread=1 StartOurDetachedThread=1 StartCountedWork=2 RunOrLeaveAfter=3)
set(THREAD_SCAN_OUR_BASE CThreadImpl)
# The files of those helpers: what they start, their callers start.
set(THREAD_SCAN_HELPER_FILES "src/Utils/OurThread.h" "src/Utils/OurThread.cpp" "src/Sound/Thread.h"
  "src/Utils/WorkLeftRunning.h" "src/Utils/WorkLeftRunning.cpp")

set(thread_scan_calls)
foreach(call IN LISTS THREAD_SCAN_BARE_CALLS THREAD_SCAN_FOREIGN_CALLS THREAD_SCAN_OUR_CALLS)
  string(REGEX REPLACE "=.*" "" call "${call}")
  list(APPEND thread_scan_calls "${call}")
endforeach()
list(JOIN thread_scan_calls "|" thread_scan_call_names)
set(thread_scan_pattern
  "(^|[^A-Za-z0-9_])((${thread_scan_call_names})[ \t\r\n]*\\(|std::(thread|jthread|async)([^A-Za-z0-9_]|$)|${THREAD_SCAN_OUR_BASE}[ \t\r\n]*<)")

# thread_scan_starts(CODE PREFIX): each place in the code that runs code of ours on another thread, in order:
# PREFIX_count of them, and for each N from 1 PREFIX_N_line, PREFIX_N_kind: bare (a thread without the crash stack),
# foreign (a callback of ours on a thread of the system's) or ours (through the helpers), PREFIX_N_routine: what runs
# there (the routine or callback argument, a lambda's text, the standard thread's first argument or name), and
# PREFIX_N_text: the call as written, blanks folded; a call that hands over two routines is two places. A call that
# hands over no callback (nullptr, NULL, 0: taking one away) runs nothing.
function(thread_scan_starts code prefix)
  # A lambda's semicolons stand in as a control character in the list of what a call runs.
  string(ASCII 1 thread_scan_semicolon)
  # What names the standard thread's parts without starting one.
  string(REGEX REPLACE "std::thread::(id|hardware_concurrency)" "std_thread_part" code "${code}")
  source_scan_matches("${code}" "${thread_scan_pattern}" found)
  set(count 0)
  foreach(index RANGE 1 ${found_count})
    if(index GREATER found_count)
      break()
    endif()
    set(match "${found_${index}_match}")
    set(call "${found_${index}_after}")
    set(routine "")
    if(match MATCHES "^${THREAD_SCAN_OUR_BASE}")
      set(kind ours)
      string(REGEX MATCH "^${THREAD_SCAN_OUR_BASE}[ \t\r\n]*<[^>]*>" text "${call}")
      string(REGEX REPLACE ".*<[ \t]*([^>]*[^ \t>])[ \t]*>$" "\\1" routine "${text}")
    elseif(match MATCHES "^std::")
      set(kind bare)
      # A thread made with its routine, or declared (a member, a list's element type).
      string(REGEX MATCH "^std::(thread|jthread|async)[^;{(]*[({]?" head "${call}")
      if(head MATCHES "[({]$")
        string(LENGTH "${head}" head_length)
        string(SUBSTRING "${call}" ${head_length} -1 rest)
        source_scan_argument("${rest}" 1 routine arguments length)
        math(EXPR length "${head_length} + ${length} + 1")
        string(SUBSTRING "${call}" 0 ${length} text)
      else()
        string(STRIP "${head}" text)
        string(REGEX REPLACE "^std::[a-z]+[ \t\r\n]*" "" routine "${text}")
      endif()
    else()
      string(REGEX REPLACE "[ \t\r\n]*\\($" "" name "${match}")
      foreach(list IN ITEMS BARE FOREIGN OUR)
        foreach(entry IN LISTS THREAD_SCAN_${list}_CALLS)
          if(entry MATCHES "^${name}=([0-9+]+)$")
            string(REPLACE "+" ";" places "${CMAKE_MATCH_1}")
            set(kind ${list})
          endif()
        endforeach()
      endforeach()
      string(LENGTH "${match}" head_length)
      string(SUBSTRING "${call}" ${head_length} -1 rest)
      string(TOLOWER "${kind}" kind)
      if(kind STREQUAL "our")
        set(kind ours)
      endif()
      # Each routine the call hands over; one taken away or left out (nullptr, NULL, 0, too few arguments) runs
      # nothing.
      set(routines)
      foreach(place IN LISTS places)
        source_scan_argument("${rest}" ${place} routine arguments length)
        if(kind STREQUAL "ours" OR NOT (routine MATCHES "^(nullptr|NULL|0)$" OR arguments LESS place))
          string(REPLACE ";" "${thread_scan_semicolon}" routine "${routine}")
          list(APPEND routines "${routine}")
        endif()
      endforeach()
      math(EXPR length "${head_length} + ${length} + 1")
      string(SUBSTRING "${call}" 0 ${length} text)
    endif()
    if(NOT match MATCHES "^(${THREAD_SCAN_OUR_BASE}|std::)")
      if(NOT routines)
        continue()
      endif()
    else()
      string(REPLACE ";" "${thread_scan_semicolon}" routines "${routine}")
    endif()
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    foreach(routine IN LISTS routines)
      string(REPLACE "${thread_scan_semicolon}" ";" routine "${routine}")
      string(REGEX REPLACE "[ \t\r\n]+" " " routine "${routine}")
      string(REGEX REPLACE "^&" "" routine "${routine}")
      string(REGEX REPLACE "^[A-Za-z0-9_]+::" "" routine "${routine}")
      math(EXPR count "${count} + 1")
      set("${prefix}_${count}_line" "${found_${index}_line}" PARENT_SCOPE)
      foreach(field IN ITEMS kind routine text)
        set("${prefix}_${count}_${field}" "${${field}}" PARENT_SCOPE)
      endforeach()
    endforeach()
  endforeach()
  set("${prefix}_count" ${count} PARENT_SCOPE)
endfunction()

# thread_scan_file(PATH PREFIX): thread_scan_starts over one file of the tree, read without its comments; a file that
# names none of the calls gives PREFIX_count 0 without the slower walk.
macro(thread_scan_file path prefix)
  source_scan_code("${path}" thread_scan_code)
  set("${prefix}_count" 0)
  if(thread_scan_code MATCHES "${thread_scan_pattern}")
    thread_scan_starts("${thread_scan_code}" "${prefix}")
  endif()
endmacro()

# Writes the build identifier resource: the commit the sources are at, marked
# "-dirty" when tracked files differ from it, or "unknown" without git or a
# repository. Rewrites OUTPUT only when the identifier changed, so a build
# whose sources stayed at one commit rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../BuildHash.rc -P WriteBuildHash.cmake
set(hash unknown)
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" rev-parse --verify HEAD
    OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND commit MATCHES "^[0-9a-f]+$")
    set(hash "${commit}")
    # No optional locks: a build must never hold up (or fail) a git command run beside it.
    execute_process(COMMAND "${GIT_PROGRAM}" --no-optional-locks -C "${SOURCE_DIR}" status --porcelain
        --untracked-files=no
      OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT changes STREQUAL "")
      string(APPEND hash "-dirty")
    endif()
  endif()
endif()
set(text "// Made by cmake/WriteBuildHash.cmake at build time: the build identifier the player logs at start and\n// reports with crashes.\nBUILDHASH RCDATA\nBEGIN\n    \"${hash}\\0\"\nEND\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()

# The checks' own tests: a small tree of files laid in a scratch folder, the check (CHECK) run over it, and one planted
# break of it at a time, what was not caught counted in `failures`.
#
# tree_file(PATH CONTENT): a file of the tree, its text one bracket argument (a C++ line's semicolons would split a
# CMake list). write_tree(ROOT) lays the tree; run_check(ROOT RESULT OUTPUT) runs the check there.
set(tree_files)
function(tree_file path content)
  set(tree_files ${tree_files} "${path}" PARENT_SCOPE)
  string(MAKE_C_IDENTIFIER "${path}" key)
  set("content_${key}" "${content}" PARENT_SCOPE)
endfunction()

function(write_tree root)
  file(REMOVE_RECURSE "${root}")
  foreach(path IN LISTS tree_files)
    string(MAKE_C_IDENTIFIER "${path}" key)
    file(WRITE "${root}/${path}" "${content_${key}}")
  endforeach()
endfunction()

function(run_check root out_result out_output)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${root}" -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

#
# plant(NAME FILE APPEND|REPLACE TEXT [WITH TEXT] EXPECT TEXT): the plant, and the words the check's line must hold (WITH
# passes through a CMake list: no semicolon in it).
function(plant name path mode text)
  cmake_parse_arguments(ARG "" "WITH;EXPECT" "" ${ARGN})
  set(root "${WORK}/${name}")
  write_tree("${root}")
  file(READ "${root}/${path}" content)
  if(mode STREQUAL "APPEND")
    string(APPEND content "${text}\n")
  else()
    string(FIND "${content}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: the tree's ${path} holds no \"${text}\" to replace")
    endif()
    string(REPLACE "${text}" "${ARG_WITH}" content "${content}")
  endif()
  file(WRITE "${root}/${path}" "${content}")
  run_check("${root}" result output)
  string(FIND "${output}" "${ARG_EXPECT}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    message("${name}: not caught (expected a line with \"${ARG_EXPECT}\"); the check said:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures "${failures}" PARENT_SCOPE)
  else()
    message(STATUS "${name}: caught")
  endif()
  file(REMOVE_RECURSE "${root}")
endfunction()
